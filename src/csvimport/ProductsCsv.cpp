/*
 * Writes products as CSV under the titles that mapHeader recognizes, with a list separator chosen
 * to suit the decimal mark.
 */
#include "csvimport/ProductsCsv.h"

#include "csvfile/CsvWriter.h"
#include "csvimport/HeaderMap.h"

namespace catalog {

QByteArray productsCsv(const std::vector<Product>& products, QChar decimal) {
    const QChar sep = csvfile::listSeparatorFor(decimal);
    QStringList lines;
    lines.reserve(qsizetype(products.size()) + 1);
    lines << csvfile::csvLine(exportTitles(), sep);
    // Absent calories become an empty cell, which the import reads as not given; 0 would be a
    // value.
    for (const Product& p : products)
        lines << csvfile::csvLine({p.name, p.unit, csvfile::exactNumber(p.price, decimal),
                                   p.energy ? QString::number(*p.energy) : QString()},
                                  sep);
    return csvfile::csvBytes(lines);
}

} // namespace catalog
