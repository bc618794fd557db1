#pragma once

#include "store/Schema.h"
#include "store/Value.h"

#include <QChar>
#include <QString>

// How field values read and are typed, with the user's decimal separator.
namespace fieldtext {

// The first character of the user's decimal symbol; the full stop when unknown.
QChar decimalSeparator();

// A money field shows its amount as the estimate counts it: in ten-thousandths
// of a rouble, two to four decimals (52,40; 52,405).
QString display(const Value& value, FieldType type, QChar decimal);
QString editText(const Value& value, FieldType type, QChar decimal);
// Typed text to a value; empty text is null. Throws on text the type cannot hold.
Value parse(const QString& text, FieldType type, QChar decimal);
// Whether a typed key is a decimal separator: the user's, the full stop or the
// comma. In a number field each of them enters the user's separator.
bool isSeparatorKey(QChar c, QChar decimal);
// Where a number's text first holds a character that cannot stand there, or
// -1: a letter, a blank inside the number, a sign past its start, a decimal
// separator in a whole number, a second separator. Blanks at the ends are
// read past, as parse() reads them. Text that stops short of a number ("-",
// "1e") has none: parse() says what is wrong with it. Always -1 for text.
int refusedAt(const QString& text, FieldType type, QChar decimal);
// Whether a text is longer than a field of `size` characters takes (blanks
// at the ends left out: a name loses them); never when the size is 0.
bool tooLong(const QString& text, int size);

// Of a cell's text that its field cannot take as it stands (a character
// refusedAt() finds, or a text tooLong()), in the column titled `title`:
// the note beside the cell, and the reason a store is refused, said in a
// box. Both empty when the text can go into the field.
QString cellNote(const QString& title, const QString& text, FieldType type, int size,
                 QChar decimal);
QString cellRefusal(const QString& title, const QString& text, FieldType type, int size,
                    QChar decimal);

} // namespace fieldtext
