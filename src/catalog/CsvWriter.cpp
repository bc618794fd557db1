/*
 * Turns the product list into CSV bytes and writes bytes to a file whole or not at all.
 * productsCsv picks the list separator, builds each row through csvLine and csvField, and has
 * csvBytes join and encode the lines. writeWhole takes finished bytes and knows nothing of CSV.
 */
#include "catalog/CsvWriter.h"

#include "catalog/HeaderMap.h"

#include <QDir>
#include <QLocale>
#include <QSaveFile>

namespace catalog {

// A decimal comma takes the semicolon, so a price such as 12,5 stays one cell without quotes.
QChar listSeparatorFor(QChar decimal) {
    return decimal == u',' ? u';' : u',';
}

QString csvField(const QString& text, QChar separator) {
    if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    // Inner quotes are doubled before the outer pair is added: 5" plate becomes "5"" plate".
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString csvLine(const QStringList& cells, QChar separator) {
    QStringList out;
    out.reserve(cells.size());
    for (const QString& cell : cells)
        out << csvField(cell, separator);
    return out.join(separator);
}

QByteArray csvBytes(const QStringList& lines) {
    return QByteArray("\xEF\xBB\xBF") + (lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8();
}

QString exactNumber(double value, QChar decimal) {
    if (value == 0)
        value = 0; // no minus before a zero
    // The fewest digits that read back as the same double, without an exponent: 0.1 becomes 0,1
    // for a decimal comma.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    return text.replace(u'.', decimal);
}

QByteArray productsCsv(const std::vector<Product>& products, QChar decimal) {
    const QChar sep = listSeparatorFor(decimal);
    QStringList lines;
    lines.reserve(qsizetype(products.size()) + 1);
    lines << csvLine(exportTitles(), sep);
    for (const Product& p : products)
        lines << csvLine({p.name, p.unit, exactNumber(p.price, decimal),
                          p.energy ? QString::number(*p.energy) : QString()},
                         sep);
    return csvBytes(lines);
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    const auto fail = [&] {
        if (error)
            *error = QStringLiteral("Не удалось записать файл %1: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return fail();
    }
    // The target gets the new content only at commit, so a failure before it leaves an existing
    // file as it was.
    return file.commit() || fail();
}

} // namespace catalog
