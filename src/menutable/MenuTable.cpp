#include "menutable/MenuTable.h"

#include "errors/DatabaseError.h"

namespace menu {

void defineTable(Table& table, const QString& tablesDir) {
    table.setTablePath(tablesDir + QStringLiteral("/Menu"));
    table.fieldDefs() = {{line::Dish, FieldType::String, 32, true},
                         {line::Persons, FieldType::Integer, 0, true}};
    table.indexDefs().clear(); // no key: the menu keeps the order it was listed in
}

void prepareTable(Table& table, const QString& tablesDir) {
    defineTable(table, tablesDir);
    table.openOrCreate();
}

} // namespace menu
