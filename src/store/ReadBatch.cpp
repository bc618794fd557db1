/*
 * Holds a table's read scope, when there is one, until destruction.
 */
#include "store/ReadBatch.h"

#include "store/Table.h"

ReadBatch::ReadBatch(const Table* table) {
    if (table && table->isOpen() && table->file_)
        scope_ = table->store().readScope();
}

ReadBatch::~ReadBatch() = default;
