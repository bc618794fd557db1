#pragma once

#include "estimate/Money.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace estimate {

// One line of an estimate: a product found in the catalogue, how much of it
// the batches need (full precision), its price and cost in ticks.
struct Line {
    QString product; // as the catalogue spells it
    double quantity = 0;
    QString unit;
    Ticks price = 0;
    Ticks cost = 0;
};

// Draws up the estimate of one dish for a number of persons, step by step,
// as the caller walks the dish's ingredient rows. The report's lines grow
// with each step, so an estimate that stops half-way keeps the lines it had.
// Every figure of the estimate, on screen or exported, comes from here.
class Builder {
public:
    // The batch count; "Division by zero" for no portions, before anything else.
    Builder(std::int32_t portions, std::int32_t persons, QChar decimal);

    std::int32_t persons() const { return persons_; }
    std::int32_t batches() const { return batches_; }

    // The heading: the dish and the portions line.
    void begin(const QString& dishName);
    // The empty line before the ingredients.
    void openList();
    // An ingredient row whose product was found: count is per batch.
    const Line& add(const QString& product, double count, double price, const QString& unit);
    // An ingredient row whose product is not in the catalogue: the estimate stops.
    void missing(const QString& product);
    // The empty line and the total.
    void finish();

    const QString& dish() const { return dish_; }
    const std::vector<Line>& lines() const { return lines_; }
    Ticks total() const { return total_; }
    // Whether the estimate reached its total, and the product that stopped it if one did.
    bool finished() const { return finished_; }
    const QString& missingProduct() const { return missing_; }
    const QStringList& report() const { return report_; }

private:
    std::int32_t persons_;
    std::int32_t batches_;
    QChar decimal_;
    QString dish_;
    std::vector<Line> lines_;
    Ticks total_ = 0;
    bool finished_ = false;
    QString missing_;
    QStringList report_;
};

} // namespace estimate
