// Names that differ only in letter case, and changes of the rows that hold
// one exact value.
#include "store/Table.h"

#include "errors/DatabaseError.h"

namespace {

// The fields that must differ from every other row's in more than letter
// case: those of the unique case-insensitive index definitions of one field.
QStringList caseUniqueFields(const std::vector<IndexDef>& indexes) {
    const int wanted = int(IndexOption::Unique) | int(IndexOption::CaseInsensitive);
    QStringList out;
    for (const IndexDef& ix : indexes)
        if ((ix.options & wanted) == wanted && !(ix.options & int(IndexOption::Primary)) &&
            !ix.fields.contains(u';'))
            out << ix.fields;
    return out;
}

} // namespace

void Table::refuseCaseTwins(const Row& row, const Row& read) const {
    for (const QString& name : caseUniqueFields(indexDefs_)) {
        const int f = fieldIndex(name);
        if (f < 0 || fields_[size_t(f)].type != FieldType::String)
            continue;
        const Value& v = row.at(size_t(f));
        const Value stored = read.empty() ? Value() : read.at(size_t(f));
        if (v.isNull() || v == stored)
            continue; // unchanged: a pair the file already holds stays as it is
        std::optional<QString> twin;
        try {
            twin = store().caseTwin(f, v.asString(), stored);
        } catch (const DatabaseError& e) {
            raise(e);
        }
        if (twin && *twin != v.asString()) // the very same name is the key's to refuse
            raise(DatabaseError(DatabaseError::Kind::CaseTwin,
                                QStringLiteral("«%1» уже есть в таблице; «%2» отличается от "
                                               "него только регистром букв, а такие названия "
                                               "программа не различает. Выберите другое название")
                                    .arg(*twin, v.asString()),
                                name));
    }
}

std::optional<QString> Table::caseTwin(const QString& field, const QString& value,
                                       const Value& except) {
    checkActive();
    const Field f = fieldByName(field);
    try {
        return store().caseTwin(f.index(), value, except);
    } catch (const DatabaseError& e) {
        raise(e);
    }
}

bool Table::holds(const QString& field, const Value& value) {
    checkActive();
    const Field f = fieldByName(field);
    try {
        return store().find(f.index(), value, false, std::nullopt).has_value();
    } catch (const DatabaseError& e) {
        raise(e);
    }
}

bool Table::holdMatching(const QString& field, const Value& value, bool caseInsensitive) {
    checkActive();
    const Field f = fieldByName(field);
    try {
        return store().holdMatching(f.index(), value, caseInsensitive);
    } catch (const DatabaseError& e) {
        raise(e);
    }
}

int Table::removeExactly(const QString& field, const Value& value) {
    return removeRows(field, value, RowMatch::Exact);
}

int Table::updateExactly(const QString& field, const Value& value, const QString& setField,
                         const Value& newValue) {
    return updateRows(field, value, RowMatch::Exact, setField, newValue);
}
