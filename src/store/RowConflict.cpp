/*
 * Two nulls are alike; a null never equals empty text or zero, nor text a number.
 */
#include "store/RowConflict.h"

bool RowConflict::same(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.isText() || b.isText())
        return a.isText() && b.isText() && a.asString() == b.asString();
    return a.asDouble() == b.asDouble();
}
