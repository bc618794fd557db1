#pragma once

#include "store/Schema.h"
#include "store/Value.h"

// What a field keeps of a value set on it: a string cut to the field's size,
// a number read from text by the one set of number rules. Throws a
// DatabaseError (no component named) for a value the field cannot hold.
namespace fieldvalue {

Value coerce(const FieldDef& def, const Value& value);

// The text cut to `size` characters, counted as whole code points: a pair of
// surrogates is one character and never split; a lone surrogate (no character
// at all) is dropped, so what is stored is exactly what the view keeps.
QString cutToSize(const QString& text, int size);
// How many characters the text holds, counted as cutToSize counts them.
int characterCount(const QString& text);

} // namespace fieldvalue
