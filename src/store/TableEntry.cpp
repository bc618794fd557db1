// Values entered by the user or an import: each field's entry rule first.
#include "store/Table.h"

#include "errors/DatabaseError.h"

void Table::enterValue(int field, const Value& value) {
    checkActive();
    if (state_ == State::Browse)
        raise(QString::fromLatin1(errors::notEditing));
    const FieldDef& def = fields_.at(size_t(field));
    const EntryRule* rule = entryRules_.find(def.name);
    setValue(field, rule ? rule->take(def, value) : value);
}
