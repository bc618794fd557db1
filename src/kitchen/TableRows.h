#pragma once

#include "kitchen/DishLines.h"
#include "store/Table.h"

#include <optional>

namespace kitchen {

// The current dish of the dishes table, its ingredient view and the products
// table, walked without moving any of them: the ingredient view's displayed
// rows by index, each product found by its row. Pending rows of the
// ingredient view and of the products table are stored first (or dropped
// when nothing in them was set), as the report's walk stores them.
class ViewRows : public DishRows {
public:
    ViewRows(Table& dishes, Table& recipes, Table& products);

    std::int32_t portions() override;
    QString dishName() override;
    void start() override;
    bool next(Ingredient& row) override;
    std::optional<Product> product(const Value& name) override;

protected:
    // The ingredient view's fields (an error when one is missing), and the
    // products' fields the lines need when `products`.
    void findFields(bool products);
    int productField() const { return product_; }
    int countField() const { return count_; }

private:
    Table& dishes_;
    Table& recipes_;
    Table& products_;
    int row_ = 0;
    int product_ = -1, count_ = -1;
};

// The same walk as the report's box shows it: the ingredient view moved to
// its first row and on to its end, each product located and made the
// products table's current row (its AfterScroll runs, which clears the unit
// selector). It leaves the ingredient view at its last row and the products
// table at the last product found. The grids and selectors bound to the two
// tables follow once, when the walk is over.
class ReportRows : public ViewRows {
public:
    ReportRows(Table& dishes, Table& recipes, Table& products);

    void start() override;
    bool next(Ingredient& row) override;
    std::optional<Product> product(const Value& name) override;

private:
    Table& recipes_;
    Table& products_;
    ControlsDisabled recipesQuiet_;
    ControlsDisabled productsQuiet_;
    bool started_ = false;
};

} // namespace kitchen
