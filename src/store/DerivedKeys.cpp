#include "store/DerivedKeys.h"

namespace derivedkeys {

namespace {

QStringList fieldsWith(IndexOption option, const std::vector<FieldDef>& fields,
                       const std::vector<IndexDef>& indexes) {
    QStringList out;
    for (const IndexDef& ix : indexes) {
        if (!(ix.options & int(option)))
            continue;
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
    return fieldsWith(IndexOption::Alphabetical, fields, indexes).mid(0, 1);
}

DerivedKeys derivedKeys(const std::vector<FieldDef>& fields, const std::vector<IndexDef>& indexes) {
    return {wanted(fields, indexes), sorted(fields, indexes)};
}

} // namespace derivedkeys
