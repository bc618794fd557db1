#pragma once

#include "store/Table.h"

#include <QString>

// The organisation's details for the costing card's heading and signatures,
// and the markup a dish without one of its own gets (Файл → Реквизиты...).
// They belong to the kitchen, not to one computer: they are kept in a table
// beside the others, Tables/Organisation, one row, so that every workstation
// of a server shows and approves with the same.
namespace costing {

struct Requisites {
    QString organisation;
    QString unit;             // the structural unit
    QString composedBy;       // who drew up the calculation
    QString productionHead;   // the head of production
    QString director;         // the head who approves
    double defaultMarkup = 0; // per cent
};

namespace organisation {
inline const QString Organisation = QStringLiteral("Organisation");
inline const QString Unit = QStringLiteral("Unit");
inline const QString ComposedBy = QStringLiteral("ComposedBy");
inline const QString ProductionHead = QStringLiteral("ProductionHead");
inline const QString Director = QStringLiteral("Director");
inline const QString DefaultMarkup = QStringLiteral("DefaultMarkup"); // per cent
// The longest texts the fields keep.
inline constexpr int nameSize = 255;  // the organisation, its structural unit
inline constexpr int signerSize = 64; // the names that sign
} // namespace organisation

// The table's name beside the others ("Organisation"), and what it holds in
// the user's words, for counts.
QString requisitesTableName();
QString requisitesTableTitle();
// Defines the table at tablesDir/Organisation.
void defineRequisitesTable(Table& table, const QString& tablesDir);

// The details as read from the table: what they say, and the row they were
// read from, so that a change is stored only over what was read.
struct StoredRequisites {
    Requisites requisites;
    bool stored = false; // whether the table holds any; else empty names and 0 %
    Row row;             // the row as stored, when there is one
    // Why the stored default markup cannot be taken (another tool wrote a
    // value outside 0..1000 %); empty when it can. The markup is then 0.
    QString markupProblem;
};

// The organisation's details in their table. Every read reads the table
// anew, so that what another workstation stored is what is shown and used;
// every change is one committed transaction. Refusals are DatabaseErrors
// with the reason.
class RequisitesStore {
public:
    explicit RequisitesStore(Table& table) : table_(&table) {}

    // Opens the table, making it when it is not there yet (defined first
    // with defineRequisitesTable).
    void open();
    StoredRequisites read();
    // The markup of a dish without its own, as stored now; refused with
    // the reason when it is no number of per cent from 0 to 1000.
    double defaultMarkup();
    // Stores the details over what `read` found: refused (kind Conflict),
    // nothing stored, when another workstation changed or added them since.
    void store(const Requisites& requisites, const StoredRequisites& read);
    // Stores the details when the table holds none yet; whether it did.
    bool adopt(const Requisites& requisites);

private:
    Row rowOf(const Requisites& requisites) const;

    Table* table_;
};

} // namespace costing
