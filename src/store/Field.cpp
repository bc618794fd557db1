/*
 * Passes each call on to the table with the field's index, keeping no value of its own.
 */
#include "store/Field.h"

#include "store/Table.h"

const FieldDef& Field::def() const {
    return table_->fieldDef(index_);
}
Value Field::value() const {
    return table_->value(index_);
}
void Field::setValue(const Value& value) {
    table_->setValue(index_, value);
}
void Field::enterValue(const Value& value) {
    table_->enterValue(index_, value);
}
