#pragma once

class Table;

// While one of these lives, no table reads what other programs changed: a
// table's events and controls run code of others (which may open a question
// and run the event loop inside an operation), and a question about the
// current row (delete it?) must find it where it was. The changes wait and
// are read once the last hold goes and the event loop is back.
class OutsideChangesHeld {
public:
    OutsideChangesHeld();
    ~OutsideChangesHeld();
    OutsideChangesHeld(const OutsideChangesHeld&) = delete;
    OutsideChangesHeld& operator=(const OutsideChangesHeld&) = delete;

    static bool holding();
    // Reads the waiting table's changes once nothing holds them.
    static void wait(Table* table);
    static void stopWaiting(Table* table);

private:
    static void readWaiting();
};
