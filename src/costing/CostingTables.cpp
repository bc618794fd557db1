/*
 * Gives each of the three costing tables its file name, its title for messages and its fields, all
 * chosen by one index: 0 for the dish cards, 1 for the approved calculations, 2 for their lines.
 * CardStore picks its tables by the same order, so the positions must change together. A table is
 * defined here before it is opened.
 */
#include "costing/CostingTables.h"

#include <array>

namespace costing {

QString tableName(int i) {
    static const std::array<QString, tableCount> names{QStringLiteral("Costing"),
                                                       QStringLiteral("Calculations"),
                                                       QStringLiteral("CalculationLines")};
    // An index outside the array throws std::out_of_range.
    return names.at(size_t(i));
}

QString tableTitle(int i) {
    static const std::array<QString, tableCount> titles{QStringLiteral("карточки блюд"),
                                                        QStringLiteral("утверждённые калькуляции"),
                                                        QStringLiteral("строки калькуляций")};
    return titles.at(size_t(i));
}

void defineTable(int i, Table& table, const QString& tablesDir) {
    table.setTablePath(tablesDir + u'/' + tableName(i));
    // With no key, the definition itself does not keep a dish to one card; storeDishCard does so
    // by looking for its row first.
    table.indexDefs().clear(); // no key: rows are found by the dish's exact name
    // A further table needs its own case, or it would get the fields of the calculation lines.
    switch (i) {
    case 0:
        table.fieldDefs() = {{dishcard::Dish, FieldType::String, 32, true},
                             {dishcard::Markup, FieldType::Float, 0, true},
                             {dishcard::Yield, FieldType::Integer, 0, false},
                             {dishcard::Number, FieldType::String, 16, false}};
        break;
    case 1:
        // Yield is the one field of a header that approve may store as null.
        table.fieldDefs() = {{calc::Dish, FieldType::String, 32, true},
                             {calc::Number, FieldType::Integer, 0, true},
                             {calc::Date, FieldType::String, 10, true},
                             {calc::Markup, FieldType::Float, 0, true},
                             {calc::Yield, FieldType::Integer, 0, false},
                             {calc::SetCost, FieldType::Currency, 0, true},
                             {calc::MarkupSum, FieldType::Currency, 0, true},
                             {calc::SalePrice, FieldType::Currency, 0, true}};
        break;
    default:
        // Dish and Number together tie a line to its header. Product and unit are copied as text,
        // so a later change in the catalogue leaves approved lines as they were.
        table.fieldDefs() = {{calcline::Dish, FieldType::String, 32, true},
                             {calcline::Number, FieldType::Integer, 0, true},
                             {calcline::Product, FieldType::String, 16, true},
                             {calcline::Unit, FieldType::String, 2, true},
                             {calcline::Norm, FieldType::Float, 0, true},
                             {calcline::Price, FieldType::Currency, 0, true},
                             {calcline::Sum, FieldType::Currency, 0, true}};
        break;
    }
}

} // namespace costing
