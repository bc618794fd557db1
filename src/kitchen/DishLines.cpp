/*
 * Turns the rows of one dish into an estimate by feeding them, in order, to a builder. walkDish is
 * the entry that keeps errors as text: it reads the portions, creates the lines and walks them,
 * while walk itself lets errors through.
 */
#include "kitchen/DishLines.h"

#include "errors/DatabaseError.h"
#include "estimate/ArithmeticError.h"
#include "estimate/Report.h"

namespace kitchen {

DishLines::DishLines(std::int32_t portions, std::int32_t persons, QChar decimal)
    : portions_(portions), builder_(portions, persons, decimal) {}

void DishLines::walk(DishRows& rows) {
    builder_.begin(rows.dishName());
    rows.start();
    builder_.openList();
    Ingredient row;
    while (rows.next(row)) {
        const std::optional<Product> product = rows.product(row.product);
        if (!product) {
            builder_.missing(row.product.asString());
            return;
        }
        builder_.add(product->name, row.count.asDouble(), product->price, product->unit);
        // Comes after add, so a row whose add throws leaves no calories behind.
        energy_.push_back(product->energy);
    }
    builder_.finish();
}

QString DishLines::stopReason() const {
    // A walk broken off by an exception also gives an empty text here; walkDish takes the reason
    // from the exception instead.
    if (builder_.finished() || builder_.missingProduct().isEmpty())
        return {};
    return estimate::report::missingProductLines(builder_.missingProduct()).last();
}

WalkedDish walkDish(DishRows& rows, std::int32_t persons, QChar decimal) {
    WalkedDish out;
    try {
        // Built inside the result, so the lines gathered before an exception are still returned.
        DishLines& lines = out.lines.emplace(rows.portions(), persons, decimal);
        lines.walk(rows);
        out.error = lines.stopReason();
    } catch (const DatabaseError& e) {
        out.error = e.message();
    } catch (const estimate::ArithmeticError& e) {
        out.error = e.message();
    }
    return out;
}

} // namespace kitchen
