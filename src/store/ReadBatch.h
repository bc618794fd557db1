#pragma once

#include <memory>

class ReadScope;
class Table;

// Many reads of one table as one read transaction: a view that paints a
// screen of rows reads them under one lock of the stored table instead of
// taking and dropping it for each row. Nothing is begun when the table is
// closed or its store is inside a transaction already (a change being
// stored). The reads see one state of the table; nothing may be written
// meanwhile.
class ReadBatch {
public:
    explicit ReadBatch(const Table* table);
    ~ReadBatch();
    ReadBatch(const ReadBatch&) = delete;
    ReadBatch& operator=(const ReadBatch&) = delete;

    bool active() const { return scope_ != nullptr; }

private:
    std::unique_ptr<ReadScope> scope_;
};
