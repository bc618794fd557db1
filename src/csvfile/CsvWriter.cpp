#include "csvfile/CsvWriter.h"

#include <QLocale>
#include <QRegularExpression>

namespace csvfile {

QChar listSeparatorFor(QChar decimal) {
    return decimal == u',' ? u';' : u',';
}

namespace {

bool startsFormula(QChar c) {
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// Digits with a sign and one decimal separator (either), as a number is written.
bool plainNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    return number.match(text).hasMatch();
}

} // namespace

QString markedText(const QString& text) {
    if (text.isEmpty())
        return text;
    if (text.front() == u'\'' || (startsFormula(text.front()) && !plainNumber(text)))
        return u'\'' + text;
    return text;
}

QString csvField(const QString& cell, QChar separator) {
    const QString text = markedText(cell);
    if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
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
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    return text.replace(u'.', decimal);
}

QString writtenNumber(double value, QChar decimal) {
    // Fifteen digits are what a double holds for certain; the ones past them
    // are the traces of binary fractions.
    return exactNumber(QString::number(value, 'g', 15).toDouble(), decimal);
}

} // namespace csvfile
