#pragma once

#include "estimate/Builder.h"
#include "store/Value.h"

#include <optional>
#include <vector>

namespace kitchen {

// One ingredient row as stored: the product it names, and how much of it one batch needs.
struct Ingredient {
    Value product;
    Value count;
};

// A product as the catalogue keeps it.
struct Product {
    QString name; // as the catalogue spells it
    QString unit;
    double price = 0;
    std::optional<std::int32_t> energy; // calories of one unit, if known
};

// Where the lines of one dish are read from: the dish, its ingredient rows in
// their order, and the product each row names (found by the product matching
// rule, ProductMatch.h). Reads may throw; the walk lets the error through.
class DishRows {
public:
    virtual ~DishRows() = default;
    virtual std::int32_t portions() = 0; // of one batch
    virtual QString dishName() = 0;
    // Before the first ingredient row is read.
    virtual void start() = 0;
    // The next ingredient row into `row`; false past the last.
    virtual bool next(Ingredient& row) = 0;
    virtual std::optional<Product> product(const Value& name) = 0;
};

// The lines of one dish for a number of persons: the heading, one line per
// ingredient row with its product found, and the total; or, at the first row
// whose product is not in the catalogue, the lines so far and the two lines
// saying which product is missing. Every estimate (the report, the figures
// of one portion, the exports, the menu of dishes) is this walk.
class DishLines {
public:
    // The batch count: "Division by zero" for no portions, before anything is read.
    DishLines(std::int32_t portions, std::int32_t persons, QChar decimal);

    // Reads the dish's name, starts the rows, walks them. An error of a
    // read stops the walk and goes on to the caller; the lines so far stay.
    void walk(DishRows& rows);

    const estimate::Builder& estimate() const { return builder_; }
    std::int32_t portions() const { return portions_; }
    // The calories of one unit of each line's product, line by line.
    const std::vector<std::optional<std::int32_t>>& energy() const { return energy_; }
    // Whether the walk reached the total; else why not, in the report's words.
    bool complete() const { return builder_.finished(); }
    QString stopReason() const;

private:
    std::int32_t portions_;
    estimate::Builder builder_;
    std::vector<std::optional<std::int32_t>> energy_;
};

// The walk with its errors kept: the portions read from `rows`, then the walk.
struct WalkedDish {
    std::optional<DishLines> lines; // none when it failed before the heading
    QString error;                  // why it did not reach its total; empty when it did

    bool complete() const { return error.isEmpty() && lines && lines->complete(); }
};
WalkedDish walkDish(DishRows& rows, std::int32_t persons, QChar decimal);

} // namespace kitchen
