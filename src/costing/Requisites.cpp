/*
 * Keeps the organisation's details as the first row of a one-row table and guards that row against
 * being overwritten unseen. defineRequisitesTable() has to run before the store opens the table.
 * read() returns the details together with the raw row, and store() takes that same result back,
 * so that the write can be matched against what the user saw. A bad default markup does not make
 * read() fail: it comes back as a text, which defaultMarkup() turns into a refusal.
 */
#include "costing/Requisites.h"

#include "costing/Figures.h"
#include "errors/DatabaseError.h"
#include "store/ReadBatch.h"

#include <cmath>

namespace costing {

namespace {

QString textOf(const Value& v) {
    return v.isNull() ? QString() : v.asString();
}

// The reverse of textOf(): an empty text is stored as null and read back as empty, so a blank name
// survives the round trip unchanged.
Value valueOf(const QString& text) {
    return text.isEmpty() ? Value() : Value(text);
}

} // namespace

QString requisitesTableName() {
    return QStringLiteral("Organisation");
}

QString requisitesTableTitle() {
    return QStringLiteral("реквизиты");
}

void defineRequisitesTable(Table& table, const QString& tablesDir) {
    using namespace organisation;
    table.setTablePath(tablesDir + u'/' + requisitesTableName());
    table.indexDefs().clear(); // one row: nothing to look up
    table.fieldDefs() = {{Organisation, FieldType::String, nameSize, false},
                         {Unit, FieldType::String, nameSize, false},
                         {ComposedBy, FieldType::String, signerSize, false},
                         {ProductionHead, FieldType::String, signerSize, false},
                         {Director, FieldType::String, signerSize, false},
                         {DefaultMarkup, FieldType::Float, 0, true}};
    // A table without one of these fields is not this one: left as it is.
    table.setDefinedFieldsRequired(true);
}

void RequisitesStore::open() {
    if (!table_->isOpen())
        table_->openOrCreate();
}

// The first row in the table's order is the details; a second one (two
// workstations that stored the first details in the very same moment) is
// never read.
StoredRequisites RequisitesStore::read() {
    open();
    Table& t = *table_;
    std::vector<std::vector<Value>> columns;
    {
        const ReadBatch batch(&t); // one state of the table
        for (int f = 0; f < t.fieldCount(); ++f)
            columns.push_back(t.readColumn(t.fieldDef(f).name));
    }
    StoredRequisites out;
    // No columns or no rows: the result keeps stored false, which store() later takes as leave to
    // add the first row.
    if (columns.empty() || columns.front().empty())
        return out;
    out.stored = true;
    // Values go in by field position, so fieldIndex() finds them below, and the row can serve as
    // the old row in store().
    for (const std::vector<Value>& column : columns)
        out.row.push_back(column.empty() ? Value() : column.front());
    const auto at = [&](const QString& field) {
        const int i = t.fieldIndex(field);
        return i < 0 ? Value() : out.row.at(size_t(i));
    };
    using namespace organisation;
    Requisites& r = out.requisites;
    r.organisation = textOf(at(Organisation));
    r.unit = textOf(at(Unit));
    r.composedBy = textOf(at(ComposedBy));
    r.productionHead = textOf(at(ProductionHead));
    r.director = textOf(at(Director));
    const Value markup = at(DefaultMarkup);
    // Null or text becomes NaN, which fails both comparisons below, so it ends in markupProblem
    // just as 1500 does.
    const double percent = markup.isInt() || markup.isDouble() ? markup.asDouble() : std::nan("");
    if (percent >= minMarkup && percent <= maxMarkup)
        r.defaultMarkup = percent;
    else
        out.markupProblem =
            QStringLiteral("Наценка по умолчанию в реквизитах («%1») не число процентов от 0 до "
                           "1000: исправьте её в «Файл → Реквизиты...»")
                .arg(markup.isNull() ? QStringLiteral("пусто") : markup.asString());
    return out;
}

double RequisitesStore::defaultMarkup() {
    const StoredRequisites stored = read();
    if (!stored.markupProblem.isEmpty())
        throw DatabaseError(DatabaseError::Kind::General, stored.markupProblem);
    return stored.requisites.defaultMarkup;
}

// Lays the details out in the table's own field order; a field the table lacks is skipped.
Row RequisitesStore::rowOf(const Requisites& r) const {
    using namespace organisation;
    const Table& t = *table_;
    Row row(size_t(t.fieldCount()));
    const auto set = [&](const QString& field, const Value& value) {
        const int i = t.fieldIndex(field);
        if (i >= 0)
            row[size_t(i)] = value;
    };
    set(Organisation, valueOf(r.organisation));
    set(Unit, valueOf(r.unit));
    set(ComposedBy, valueOf(r.composedBy));
    set(ProductionHead, valueOf(r.productionHead));
    set(Director, valueOf(r.director));
    set(DefaultMarkup, Value(r.defaultMarkup));
    return row;
}

void RequisitesStore::store(const Requisites& requisites, const StoredRequisites& read) {
    open();
    Table& t = *table_;
    t.checkBrowseMode();
    t.refresh(); // the view as stored now: its first row is the details
    const Row values = rowOf(requisites);
    // Nothing was there when the details were read, so a row found now was added by someone else
    // since.
    if (!read.stored) {
        if (!t.isEmpty())
            throw DatabaseError(DatabaseError::Kind::Conflict,
                                QStringLiteral("Реквизиты тем временем сохранили на другом "
                                               "рабочем месте"));
        t.storeRows({values}, {});
        return;
    }
    // Changes row 0, handing over the row as it was read beside the new values, so that the two
    // states can be compared.
    t.storeRows({}, {{0, read.row, values}});
}

bool RequisitesStore::adopt(const Requisites& requisites) {
    if (read().stored)
        return false;
    open();
    Table& t = *table_;
    // The table is looked at again after a refresh, since a row may have appeared after read()
    // returned.
    t.checkBrowseMode();
    t.refresh();
    if (!t.isEmpty())
        return false;
    t.storeRows({rowOf(requisites)}, {});
    return true;
}

} // namespace costing
