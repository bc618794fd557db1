/*
 * Gives the engines one shared definition of row order and filter match. The order goes from the
 * sort key or the primary key down to the id, so two different rows never tie.
 */
#include "store/RowStore.h"

#include "text/CaseFold.h"
#include "text/SortKey.h"

#include <algorithm>
#include <cstring>

namespace {

// Nulls come first. If either side is text both compare as UTF-8 bytes, and a text that begins
// another precedes it; otherwise they compare as doubles.
int compareValues(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull())
        return int(b.isNull()) - int(a.isNull());
    if (a.isText() || b.isText()) {
        const QByteArray x = a.asString().toUtf8(), y = b.asString().toUtf8();
        const int c =
            std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
        return c != 0 ? c : int(x.size() > y.size()) - int(x.size() < y.size());
    }
    const double x = a.asDouble(), y = b.asDouble();
    return int(x > y) - int(x < y);
}

} // namespace

RowStore::RowStore(TableSchema schema) : schema_(std::move(schema)) {
    // Looping over the key names first keeps the indexes in the key's order, not the order of the
    // fields.
    for (const QString& key : schema_.keyFields)
        for (size_t i = 0; i < schema_.fields.size(); ++i)
            if (schema_.fields[i].name == key)
                keyIndexes_.push_back(int(i));
}

RowStore::~RowStore() = default;

bool RowStore::before(RowId a, const Row& ra, RowId b, const Row& rb) const {
    if (const int s = schema_.sortedField(); s >= 0) {
        const Value& x = ra[size_t(s)];
        const Value& y = rb[size_t(s)];
        // A null stays null instead of becoming an empty key.
        const auto key = [](const Value& v) {
            return v.isNull() ? v : Value(sortKey(v.asString()));
        };
        if (const int c = compareValues(key(x), key(y)); c != 0)
            return c < 0;
        // Equal keys can hide different texts: "еж" and "ёж" share one, and the raw bytes then put
        // "еж" first.
        if (const int c = compareValues(x, y); c != 0)
            return c < 0;
        return a < b;
    }
    for (int k : keyIndexes_) {
        if (const int c = compareValues(ra[size_t(k)], rb[size_t(k)]); c != 0)
            return c < 0;
    }
    return a < b;
}

bool RowStore::matches(const Row& row, const std::optional<RowFilter>& filter) const {
    if (!filter)
        return true;
    // A null matches no filter, not even one for empty text.
    const Value& v = row[size_t(filter->field)];
    return !v.isNull() && caseFold(v.asString()) == caseFold(filter->value);
}
