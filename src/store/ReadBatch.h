#pragma once

class Table;
struct sqlite3;

// Many reads of one table as one read transaction: a view that paints a
// screen of rows reads them under one lock of the file instead of taking and
// dropping it for each row. Nothing is begun when the table is closed or
// its connection is inside a transaction already (a change being stored).
// The reads see one state of the file; nothing may be written meanwhile.
class ReadBatch {
public:
    explicit ReadBatch(const Table* table);
    // The same over a connection's handle (the row store's own reads).
    explicit ReadBatch(sqlite3* db);
    ~ReadBatch();
    ReadBatch(const ReadBatch&) = delete;
    ReadBatch& operator=(const ReadBatch&) = delete;

    bool active() const { return db_ != nullptr; }

private:
    sqlite3* db_ = nullptr;
};
