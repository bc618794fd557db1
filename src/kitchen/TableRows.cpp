/*
 * Feeds the dish walk from open tables in two ways. ViewRows reads displayed rows by index and
 * leaves the current rows alone; ReportRows moves the tables' current rows along and takes the
 * values from there. Both build the product with productAt, so a line comes out the same whichever
 * way it was reached. start must run before next.
 */
#include "kitchen/TableRows.h"

#include "kitchen/Definitions.h"
#include "kitchen/ProductMatch.h"

namespace kitchen {

namespace {

QString textOf(const Value& v) {
    return v.isNull() ? QString() : v.asString();
}

// The product at a displayed row of the products table.
Product productAt(Table& products, int row) {
    // The calories field may be absent from the table, so it is asked for by index; the other
    // fields are required.
    const int energy = products.fieldIndex(product::Energy);
    const Value e = energy < 0 ? Value() : products.rowValue(row, energy);
    Product p;
    p.name = products.rowValue(row, products.fieldByName(product::Name).index()).asString();
    p.unit = textOf(products.rowValue(row, products.fieldByName(product::Unit).index()));
    p.price = products.rowValue(row, products.fieldByName(product::Price).index()).asDouble();
    p.energy = e.isNull() ? std::nullopt : std::optional(e.asInt());
    return p;
}

} // namespace

ViewRows::ViewRows(Table& dishes, Table& recipes, Table& products)
    : dishes_(dishes), recipes_(recipes), products_(products) {}

std::int32_t ViewRows::portions() {
    return dishes_.fieldByName(dish::Portions).asInt();
}

QString ViewRows::dishName() {
    return dishes_.fieldByName(dish::Name).asString();
}

void ViewRows::start() {
    // Pending rows are settled first, since storing or dropping one can change which rows are
    // displayed and the walk goes by their index.
    recipes_.checkBrowseMode();
    products_.checkBrowseMode();
    // A view that could not be read is read now, or the walk stops.
    recipes_.readAgain();
    products_.readAgain();
    row_ = 0;
}

void ViewRows::findFields(bool products) {
    product_ = recipes_.fieldByName(recipe::Product).index();
    count_ = recipes_.fieldByName(recipe::Count).index();
    if (products)
        for (const QString& field : {product::Name, product::Unit, product::Price})
            products_.fieldByName(field);
}

bool ViewRows::next(Ingredient& row) {
    if (product_ < 0) // the fields are looked for before the first row, as a list of none too
        findFields(true);
    // Counted anew at each call, so the end follows the view as it is now.
    if (row_ >= recipes_.rowCount())
        return false;
    row.product = recipes_.rowValue(row_, product_);
    row.count = recipes_.rowValue(row_, count_);
    ++row_;
    return true;
}

std::optional<Product> ViewRows::product(const Value& name) {
    // The index is used at once, before anything can reorder the rows.
    const int found = findProduct(products_, name);
    if (found < 0)
        return std::nullopt;
    return productAt(products_, found);
}

// The two guards keep bound controls quiet from here until this object is destroyed, not just
// during the walk.
ReportRows::ReportRows(Table& dishes, Table& recipes, Table& products)
    : ViewRows(dishes, recipes, products), recipes_(recipes), products_(products),
      recipesQuiet_(recipes), productsQuiet_(products) {}

void ReportRows::start() {
    recipes_.first();
}

bool ReportRows::next(Ingredient& row) {
    // The first call takes the row that start moved to; only later calls advance. Advancing first
    // would lose the first ingredient. Since started_ is not reset, an object serves one walk.
    if (started_)
        recipes_.next();
    else
        findFields(false); // the products' fields are looked for at each look-up
    started_ = true;
    if (recipes_.eof())
        return false;
    row.product = recipes_.value(productField());
    row.count = recipes_.value(countField());
    return true;
}

std::optional<Product> ReportRows::product(const Value& name) {
    if (!locateProduct(products_, name))
        return std::nullopt;
    // A successful locate has made the product current, so its row is the one to read.
    return productAt(products_, products_.currentRow());
}

} // namespace kitchen
