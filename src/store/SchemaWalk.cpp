/*
 * Collects a table's columns as the engine reports them and builds the schema at the end. Derived
 * key columns are only noted on the way, since their field may not have been read yet; finish()
 * pairs them. Names are checked only by checkName(), which the caller must call itself.
 */
#include "store/SchemaWalk.h"

#include "store/DerivedKeys.h"
#include "text/Identifier.h"

#include <algorithm>

SchemaWalk::SchemaWalk(qsizetype maxName, Foreign foreign)
    : maxName_(maxName), foreign_(std::move(foreign)) {}

void SchemaWalk::refuse(const QString& why) const {
    throw foreign_(why);
}

void SchemaWalk::checkName(const QString& column) const {
    if (!isPlainIdentifier(column, maxName_))
        refuse(QStringLiteral("столбец '%1'").arg(column));
}

bool SchemaWalk::derivedKey(const QString& column, bool unboundedText) {
    // A text column with a size limit stays an ordinary field even when its name ends in _key or
    // _sort.
    if (!unboundedText || !(column.endsWith(u"_key") || column.endsWith(u"_sort")))
        return false;
    derived_ << column;
    return true;
}

void SchemaWalk::field(const FieldDef& def, std::optional<int> keyPosition) {
    if (def.type == FieldType::String && (def.size < 1 || def.size > 255))
        refuse(QStringLiteral("столбец '%1'").arg(def.name));
    if (keyPosition)
        keys_.emplace_back(*keyPosition, def.name);
    schema_.fields.push_back(def);
}

void SchemaWalk::foreignType(const QString& column, const QString& type) const {
    refuse(QStringLiteral("столбец '%1' типа '%2'").arg(column, type));
}

// Works on copies, so the collected columns stay as they were.
TableSchema SchemaWalk::finish(Unmatched unmatched) {
    TableSchema result = schema_;
    // Both lists run parallel to the fields; an empty entry means the field has no such key.
    result.foldedKeys.resize(result.fields.size());
    result.sortKeys.resize(result.fields.size());
    for (const QString& column : derived_) {
        const bool sort = column.endsWith(u"_sort");
        // Only a text field can own a derived key, and the name built from the field must equal
        // the column's exactly.
        const auto field = std::find_if(result.fields.begin(), result.fields.end(), [&](auto& f) {
            return f.type == FieldType::String && (sort ? derivedkeys::sortColumn(f.name)
                                                        : derivedkeys::keyColumn(f.name)) == column;
        });
        if (field == result.fields.end()) {
            if (unmatched == Unmatched::Refused)
                refuse(QStringLiteral("столбец '%1' типа 'TEXT'").arg(column));
            continue;
        }
        const size_t i = size_t(field - result.fields.begin());
        (sort ? result.sortKeys : result.foldedKeys)[i] = column;
    }
    std::vector<std::pair<int, QString>> keys = keys_;
    // Pairs sort by position first, so key columns reported as 2 and 1 come out in key order
    // whatever their order in the table.
    std::sort(keys.begin(), keys.end());
    for (const auto& k : keys)
        result.keyFields << k.second;
    return result;
}
