/*
 * Lays out an estimate as a printable Document: facts on top, one table of lines with a total, and
 * the figures of a portion when there are any. Amounts are read from the Builder and PerPortion in
 * ticks and only formatted here, so nothing is counted a second time except the number of
 * portions.
 */
#include "export/EstimateDocument.h"

#include "csvfile/CsvWriter.h"
#include "estimate/Formats.h"
#include "export/Naming.h"

namespace doc {

QStringList shoppingHeaders() {
    return {QStringLiteral("Продукт"), QStringLiteral("Количество"), QStringLiteral("Ед."),
            QStringLiteral("Цена, руб"), QStringLiteral("Стоимость, руб")};
}

Document estimateDocument(const estimate::Builder& estimate, std::int32_t portionsPerBatch,
                          QChar decimal, const std::optional<estimate::PerPortion>& portion) {
    Document d;
    d.title = estimateHeading(estimate.dish(), estimate.persons());
    d.fileName = estimateFileName(estimate.dish(), estimate.persons());
    d.facts << std::pair(QStringLiteral("Блюдо"), estimate.dish())
            << std::pair(QStringLiteral("Персон"), QString::number(estimate.persons()))
            << std::pair(QStringLiteral("Порций в партии"), QString::number(portionsPerBatch))
            << std::pair(QStringLiteral("Партий"), QString::number(estimate.batches()))
            << std::pair(QStringLiteral("Порций получится"),
                         QString::number(std::int64_t(estimate.batches()) * portionsPerBatch));
    Grid grid;
    grid.headers = shoppingHeaders();
    // Quantity, price and cost, by their places in shoppingHeaders; a change of the column order
    // there has to be repeated here, in the rows and in the footer.
    grid.numericColumns = {1, 3, 4};
    for (const estimate::Line& line : estimate.lines())
        grid.rows << QStringList{line.product, csvfile::writtenNumber(line.quantity, decimal),
                                 line.unit, price(line.price, decimal), money(line.cost, decimal)};
    // Empty cells keep the total under the cost column. It is rounded from the tick sum, not added
    // up from the shown costs: two lines of 50 ticks each show 0.00, yet their total shows 0.01.
    grid.footer = {QStringLiteral("Итого"), QString(), QString(), QString(),
                   money(estimate.total(), decimal)};
    d.grids << grid;
    // A portion without a positive count has no figures, so its zeros stay out of the facts.
    if (portion && portion->portions > 0) {
        d.facts << std::pair(QStringLiteral("Одна порция стоит, руб"),
                             money(portion->cost, decimal))
                << std::pair(QStringLiteral("Калорий в одной порции"),
                             estimate::formatQuantity(portion->calories, 0, decimal));
        if (!portion->leftOut.isEmpty())
            d.notes << QStringLiteral("Без калорий, не учтены: ") +
                           portion->leftOut.join(QStringLiteral(", "));
    }
    return d;
}

} // namespace doc
