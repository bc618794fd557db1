#pragma once

#include <vector>

class Table;

// The unread views of tables whose engine does not tell when it can be read
// again (table files, whose reads never wait), tried once a second from the
// event loop while there are any.
class UnreadViews {
public:
    static void add(Table* table);
    static void remove(Table* table);

private:
    static constexpr int retryMs = 1000;

    static std::vector<Table*>& tables();
    static void schedule();
    static void tryAll();
};
