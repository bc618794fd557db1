#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

// CSV out, as the program writes every CSV file: UTF-8 with a byte order
// mark, CR LF line ends, the list separator that goes with the user's decimal
// separator (';' after ',', else ','), a field quoted only when it must be.
namespace csvfile {

QChar listSeparatorFor(QChar decimal);
// A cell as written: a text a spreadsheet would take for a formula (one that
// begins with =, +, -, @, a tab or a carriage return, and is not a plain
// number such as -12,5) gets an apostrophe in front, as does a text that
// begins with an apostrophe, so that the products import can take exactly
// that mark off again; then quoted where it must be.
QString csvField(const QString& text, QChar separator);
// The text of a cell as csvField marks it, unquoted.
QString markedText(const QString& text);
QString csvLine(const QStringList& cells, QChar separator);
// The lines as a file's bytes.
QByteArray csvBytes(const QStringList& lines);

// A number with every digit of the double it is: the shortest text that
// reads back to the same value, with the given decimal separator.
QString exactNumber(double value, QChar decimal);
// A number as a person writes it: at most 15 significant digits (0.9, not
// the 0.8999999999999999 that three times 0.3 gives), the shortest text that
// reads back to that value, in fixed notation, with the given separator.
QString writtenNumber(double value, QChar decimal);

} // namespace csvfile
