/*
 * Works out from the index definitions which text fields need derived keys, and what those keys
 * hold for a value. The choice of fields goes by the definitions, but columnsOf goes by the stored
 * table's schema, so a key the table lacks is not written.
 */
#include "store/DerivedKeys.h"

#include "text/CaseFold.h"
#include "text/SortKey.h"

namespace derivedkeys {

namespace {

QStringList fieldsWith(IndexOption option, const std::vector<FieldDef>& fields,
                       const std::vector<IndexDef>& indexes) {
    QStringList out;
    for (const IndexDef& ix : indexes) {
        if (!(ix.options & int(option)))
            continue;
        // A definition over A;B yields A and B separately; names that match no String field
        // exactly, and repeats, are passed over.
        for (const QString& name : ix.fields.split(u';', Qt::SkipEmptyParts))
            for (const FieldDef& f : fields)
                if (f.name == name && f.type == FieldType::String && !out.contains(name))
                    out << name;
    }
    return out;
}

} // namespace

QString keyColumn(const QString& field) {
    return field + QStringLiteral("_key");
}

QString sortColumn(const QString& field) {
    return field + QStringLiteral("_sort");
}

QStringList wanted(const std::vector<FieldDef>& fields, const std::vector<IndexDef>& indexes) {
    return fieldsWith(IndexOption::CaseInsensitive, fields, indexes);
}

QStringList sorted(const std::vector<FieldDef>& fields, const std::vector<IndexDef>& indexes) {
    // Only the first field found is kept; mid on an empty list gives an empty list.
    return fieldsWith(IndexOption::Alphabetical, fields, indexes).mid(0, 1);
}

DerivedKeys derivedKeys(const std::vector<FieldDef>& fields, const std::vector<IndexDef>& indexes) {
    return {wanted(fields, indexes), sorted(fields, indexes)};
}

Value foldedValue(const Value& value) {
    // Null is answered before the folding, so a missing text gets a null key.
    return value.isNull() ? Value() : Value(caseFold(value.asString()));
}

Value sortValue(const Value& value) {
    return value.isNull() ? Value() : Value(sortKey(value.asString()));
}

std::vector<std::pair<QString, Value>> columnsOf(const TableSchema& schema, size_t field,
                                                 const Value& value) {
    // The checked at calls throw for a bad index, so the plain subscripts after them are in range.
    // An empty key name means the table has no such column.
    std::vector<std::pair<QString, Value>> out{{schema.fields.at(field).name, value}};
    if (!schema.foldedKeys.at(field).isEmpty())
        out.emplace_back(schema.foldedKeys[field], foldedValue(value));
    if (!schema.sortKeys.at(field).isEmpty())
        out.emplace_back(schema.sortKeys[field], sortValue(value));
    return out;
}

} // namespace derivedkeys
