#pragma once

#include "store/Schema.h"
#include "store/Value.h"

class Table;

// A handle on one field of a table's current row.
class Field {
public:
    Field(Table& table, int index) : table_(&table), index_(index) {}

    int index() const { return index_; }
    const FieldDef& def() const;
    const QString& name() const { return def().name; }

    Value value() const;
    bool isNull() const { return value().isNull(); }
    QString asString() const { return value().asString(); }
    std::int32_t asInt() const { return value().asInt(); }
    double asDouble() const { return value().asDouble(); }

    void setValue(const Value& value);
    void enterValue(const Value& value); // the field's entry rule first (Table::enterValue)

private:
    Table* table_;
    int index_;
};
