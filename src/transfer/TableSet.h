#pragma once

#include "store/Table.h"

#include <QString>
#include <array>

// The program's tables as one set on one engine: products, dishes,
// ingredient rows, the lines of the menu of dishes, the costing cards' three
// tables and the organisation's details, each defined as the window defines
// it, none of them open yet.
namespace transfer {

// Where a set of tables is kept: an engine (without one the tables refuse to
// open) and the folder its tables are named under (a folder of table files;
// on a server it only names them).
struct Place {
    TableEngine* engine = nullptr;
    QString dir;
};

class TableSet {
public:
    static constexpr int size = 8;
    // The organisation's details (costing/Requisites.h), the last of them:
    // the kitchen's settings rather than its catalogue.
    static constexpr int requisites = size - 1;

    // `prefix` goes in front of each table's component name ("Из", "В").
    TableSet(const Place& place, const QString& prefix);

    Table& table(int i) { return *tables_.at(size_t(i)); }
    // The table's contents in the user's words, for counts ("продукты").
    static QString title(int i);

private:
    std::array<std::unique_ptr<Table>, size> tables_;
};

} // namespace transfer
