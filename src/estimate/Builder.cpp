/*
 * Scales per-batch counts by the batch count and grows the report text, the lines and the total
 * side by side. The text comes out in call order, so the steps go begin, openList, add for each
 * row, then finish or missing.
 */
#include "estimate/Builder.h"

#include "estimate/Report.h"

namespace estimate {

Builder::Builder(std::int32_t portions, std::int32_t persons, QChar decimal)
    : persons_(persons), batches_(batchCount(portions, persons)), decimal_(decimal) {}

void Builder::begin(const QString& dishName) {
    dish_ = dishName;
    report_ << report::dishLine(dishName) << report::portionsLine(persons_, batches_);
}

void Builder::openList() {
    report_ << QString();
}

const Line& Builder::add(const QString& product, double count, double price, const QString& unit) {
    Line line;
    line.product = product;
    line.quantity = count * batches_;
    line.unit = unit;
    line.price = priceTicks(price);
    line.cost = costTicks(line.price, line.quantity);
    // May throw, as may the two tick conversions above; it runs before the report and lines_ grow,
    // so a refused row leaves all three untouched.
    total_ = addTicks(total_, line.cost);
    report_ << report::ingredientLine(product, line.quantity, unit, line.cost, decimal_);
    lines_.push_back(line);
    // The reference holds only until the next add, which may move the vector's elements.
    return lines_.back();
}

void Builder::missing(const QString& product) {
    missing_ = product;
    report_ << report::missingProductLines(product);
}

void Builder::finish() {
    report_ << QString() << report::totalLine(total_, decimal_);
    finished_ = true;
}

} // namespace estimate
