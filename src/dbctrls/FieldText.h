#pragma once

#include "store/Schema.h"
#include "store/Value.h"

#include <QChar>
#include <QString>

// How field values read and are typed, with the user's decimal separator.
namespace fieldtext {

// The first character of the user's decimal symbol; the full stop when unknown.
QChar decimalSeparator();

QString display(const Value& value, FieldType type, QChar decimal);
QString editText(const Value& value, FieldType type, QChar decimal);
// Typed text to a value; empty text is null. Throws on text the type cannot hold.
Value parse(const QString& text, FieldType type, QChar decimal);
// Whether a typed key is a decimal separator: the user's, the full stop or the
// comma. In a number field each of them enters the user's separator.
bool isSeparatorKey(QChar c, QChar decimal);
// Whether a typed character can stand in a field of this type.
bool acceptsChar(QChar c, FieldType type, QChar decimal);
// What the cook is told of a character a number field refused, in the field
// whose column is titled `title`.
QString refusedChar(const QString& title, FieldType type, QChar c);

} // namespace fieldtext
