#include "ReadBatch.h"

#include "Table.h"

#include <sqlite3.h>

ReadBatch::ReadBatch(const Table* table)
    : ReadBatch(table && table->isOpen() && table->file_.store
                    ? table->store().connection().handle()
                    : nullptr) {}

ReadBatch::ReadBatch(sqlite3* db) {
    // A deferred BEGIN: the first read takes the file's shared lock, and a
    // read never waits for another program's lock (the busy timeout is 0
    // outside a write). Should it fail, the reads go one by one as before.
    if (!db || sqlite3_get_autocommit(db) == 0 ||
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    db_ = db;
}

ReadBatch::~ReadBatch() {
    // A transaction that only read: COMMIT ends it and cannot lose anything;
    // should it fail, ROLLBACK ends it all the same.
    if (db_ && sqlite3_get_autocommit(db_) == 0 &&
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}
