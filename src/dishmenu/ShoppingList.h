#pragma once

#include "estimate/Builder.h"
#include "export/Document.h"
#include "store/Table.h"

#include <vector>

// One shopping list over a menu of dishes: each dish drawn up by the estimate's
// own builder, in its own whole batches; the lines of the dishes that reached
// their total summed per product.
namespace menu {

struct Entry {
    QString dish;
    std::int32_t persons = 0;
};

struct DishResult {
    QString dish;
    std::int32_t persons = 0;
    std::int32_t batches = 0;
    estimate::Ticks cost = 0;
    QString error; // the estimate's own text; the dish is then left out of the list
};

struct Item {
    QString product; // as the catalogue spells it
    double quantity = 0;
    QString unit;
    estimate::Ticks price = 0;
    estimate::Ticks cost = 0; // the exact sum of the dishes' line costs
};

struct Result {
    std::vector<DishResult> dishes;
    std::vector<Item> items; // in the order the products first appear
    estimate::Ticks total = 0;
};

// The tables the menu keeps and reads: its lines, and the catalogue's three
// as their owner opened them (the main window's).
struct Tables {
    Table& lines;
    Table& products;
    Table& dishes;
    Table& recipes;
};

// Reads the catalogue through the owner's open tables, each read at once
// (Table::readMatching), so their views never move and the menu reads only
// what is stored, never what is pending in them.
class Catalogue {
public:
    Catalogue(Table& products, Table& dishes, Table& recipes);

    // Throws when one of the tables is not open.
    void open();
    QStringList dishNames();
    // Inside the transaction of a menu line's post: whether a dish has
    // exactly this name, held until the line is stored (DishMenuWindow.cpp).
    bool holdDish(const QString& dish);
    Result compute(const std::vector<Entry>& menu, QChar decimal);

private:
    Table& products_;
    Table& dishes_;
    Table& recipes_;
};

// The menu as a document: the dishes with their batches and costs, the
// shopping list and its total, the dishes left out and why.
doc::Document document(const Result& result, QChar decimal);
// The menu as text in the report's own formats.
QString text(const Result& result, QChar decimal);

} // namespace menu
