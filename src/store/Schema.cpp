/*
 * Derives the table's order from its schema; the first field with a sort key wins over the primary
 * key.
 */
#include "store/Schema.h"

int TableSchema::sortedField() const {
    for (size_t i = 0; i < sortKeys.size(); ++i)
        if (!sortKeys[i].isEmpty())
            return int(i);
    return -1;
}

QStringList TableSchema::orderFields() const {
    if (const int f = sortedField(); f >= 0)
        return {sortKeys[size_t(f)], fields[size_t(f)].name};
    return keyFields;
}
