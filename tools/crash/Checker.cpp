// The checking half of the crash harness: after a kill, is every acknowledged
// change there, is each file sound, does the program start without a word,
// and are the dishes and their ingredient rows in step?
#include "Harness.h"

#include "catalogue/Catalogue.h"
#include "errors/DatabaseError.h"
#include "sqlite/Connection.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace crash {

namespace {

// An empty field is noted in problems and read as an empty string, so the reading goes on and one
// verdict can name several bad rows.
QString text(Table& t, int row, const char* field, QStringList& problems) {
    const Value v = t.rowValue(row, t.fieldIndex(field));
    if (v.isNull())
        problems << QStringLiteral("%1 row %2: %3 is empty").arg(t.name()).arg(row).arg(field);
    return v.isNull() ? QString() : v.asString();
}

double real(Table& t, int row, const char* field, QStringList& problems) {
    const Value v = t.rowValue(row, t.fieldIndex(field));
    if (v.isNull())
        problems << QStringLiteral("%1 row %2: %3 is empty").arg(t.name()).arg(row).arg(field);
    return v.isNull() ? 0.0 : v.asDouble();
}

// PRAGMA integrity_check through the program's own connection (which knows
// the functions its indexes use); empty when the file is sound or absent.
QString integrity(const QString& file) {
    if (!QFile::exists(file))
        return {};
    // A file too damaged to open or query throws, and the error's message then serves as the
    // finding.
    try {
        sql::Connection conn(file, sql::Connection::Mode::OpenExisting);
        sql::Statement st(conn, QStringLiteral("PRAGMA integrity_check"));
        QStringList out;
        while (st.step())
            out << st.text(0);
        // SQLite answers a sound file with the single row "ok"; other output describes damage and
        // is joined into one line.
        return out == QStringList{QStringLiteral("ok")} ? QString() : out.join(u' ');
    } catch (const DatabaseError& e) {
        return e.message();
    }
}

void verdict(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The catalogue opened as the program opens it; none when the server cannot
// be reached, and the verdict says so.
std::unique_ptr<Catalogue> openOrSay(const QString& dir, QStringList& said) {
    QString refused;
    std::unique_ptr<Catalogue> opened = openCatalogue(dir, refused, said);
    if (!opened)
        verdict(QStringLiteral("FAIL open: the server refused: %1").arg(refused.simplified()));
    return opened;
}

// The catalogue's three tables that did not open.
QStringList closedTables(Catalogue& c) {
    QStringList closed;
    for (Table* t : {&c.ProductsTbl, &c.DishesTbl, &c.RecipesTbl})
        if (!t->isOpen())
            closed << t->name();
    return closed;
}

} // namespace

// Copies the three tables into plain maps that can be compared with the journal's. Bad values go
// into problems and do not stop the reading, so the result counts only while problems stays empty.
Contents contentsOf(Catalogue& form, QStringList& problems) {
    Contents c;
    Table& p = form.ProductsTbl;
    for (int r = 0; r < p.rowCount(); ++r) {
        const QString name = text(p, r, "Name", problems);
        Product v;
        v.unit = text(p, r, "Unit", problems);
        const double price = real(p, r, "Price", problems);
        // The driver stores double(kopecks) / 100.0, so repeating that division must give the very
        // same double. For 12.34 the rounding finds 1234, and 1234 / 100.0 is 12.34 again; a
        // stored 12.345 could not pass.
        v.kopecks = std::llround(price * 100.0);
        if (double(v.kopecks) / 100.0 != price)
            problems << QStringLiteral("product %1: price %2 is no whole kopeck")
                            .arg(name)
                            .arg(price, 0, 'g', 17);
        // An empty energy is a legal value, which the driver writes on purpose, so it is no
        // problem here.
        const Value energy = p.rowValue(r, p.fieldIndex("Energy"));
        if (!energy.isNull())
            v.energy = energy.asInt();
        c.products[name] = v;
    }
    Table& d = form.DishesTbl;
    for (int r = 0; r < d.rowCount(); ++r) {
        const QString name = text(d, r, "Name", problems);
        const Value portions = d.rowValue(r, d.fieldIndex("Portions"));
        if (portions.isNull())
            problems << QStringLiteral("dish %1: no portions").arg(name);
        c.dishes[name] =
            Dish{portions.isNull() ? 0 : portions.asInt(), text(d, r, "Category", problems)};
    }
    Table& i = form.RecipesTbl;
    // With the filter on, rows of other dishes could stay hidden and would look lost. The former
    // setting is put back after the loop.
    const bool filtered = i.filtered();
    i.setFiltered(false);
    for (int r = 0; r < i.rowCount(); ++r) {
        const double count = real(i, r, "Count", problems);
        // Count doubles as the row's identity. Rounding yields a candidate, 3000017.25 giving
        // 3000017, and countOf must turn it back into exactly the stored number. An id seen twice
        // is reported as well.
        const long long id = std::llround(count - 0.25);
        if (countOf(id) != count || c.ingredients.count(id))
            problems << QStringLiteral("ingredient row with Count %1 was never written")
                            .arg(count, 0, 'g', 17);
        c.ingredients[id] =
            Ingredient{text(i, r, "Dish", problems), text(i, r, "Product", problems)};
    }
    i.setFiltered(filtered);
    return c;
}

// Returns 0 when the tables match the journal with the unfinished change either wholly in or
// wholly out, and 1 for a failure. States that are tolerated for now give 2, or 1 too once
// expectFix is set. The stages run from journal to files to start to values to contents, and the
// first that fails decides the verdict.
int check(const QString& dir, const QString& journalFile, bool expectFix) {
    Journal journal;
    try {
        journal = Journal::read(journalFile);
    } catch (const std::exception& e) {
        verdict(QStringLiteral("FAIL journal: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    // What atomic table creation and atomic dish changes will fix is told
    // apart, so that it can be tolerated until they are in.
    const int expected = expectFix ? 1 : 2;
    const QString expectedTag = expectFix ? QStringLiteral("FAIL") : QStringLiteral("KNOWN");

    // Each file, before the program touches it.
    QStringList damaged;
    for (const char* name : {"Products", "Dishes", "Recipes"}) {
        if (onServer())
            break; // no table files: the server keeps its own
        const QString file = QDir(dir).filePath(QStringLiteral("Tables/%1.db").arg(name));
        const QString why = integrity(file);
        if (!why.isEmpty())
            damaged << QStringLiteral("%1: %2").arg(name, why);
    }

    // The program's own start.
    QStringList said;
    const std::unique_ptr<Catalogue> opened = openOrSay(dir, said);
    if (!opened)
        return 1;
    Catalogue& form = *opened;
    // Messages raised during opening count against the start just as a closed table does, even if
    // the three tables did open.
    QStringList unopened = said;
    for (const QString& name : closedTables(form))
        unopened << QStringLiteral("%1 closed").arg(name);

    if (!damaged.isEmpty() || !unopened.isEmpty()) {
        const QString why = (damaged + unopened).join(QStringLiteral("; ")).simplified();
        // Killed before any run had its tables: a table made by halves.
        if (!journal.everStarted) {
            verdict(QStringLiteral("%1 first-start: %2").arg(expectedTag, why));
            return expected;
        }
        verdict(QStringLiteral("FAIL open: %1").arg(why));
        return 1;
    }

    QStringList problems;
    const Contents actual = contentsOf(form, problems);
    if (!problems.isEmpty()) {
        verdict(QStringLiteral("FAIL values: %1").arg(problems.join(QStringLiteral("; "))));
        return 1;
    }

    // A change begun but not acknowledged may rightly be stored or not. So two states are
    // acceptable: the acknowledged contents, and the same with that change applied.
    Contents after = journal.stored;
    bool settled = false, applied = false;
    if (journal.inFlight) {
        try {
            apply(after, *journal.inFlight);
        } catch (const std::exception& e) {
            verdict(QStringLiteral("FAIL journal: %1").arg(QString::fromUtf8(e.what())));
            return 1;
        }
    }
    // The applied state is tried first. If the change altered nothing, such as a row given the
    // product it already had, both states are equal and it is settled as new, which leaves the
    // same contents.
    if (actual == after && journal.inFlight) {
        settled = applied = true;
    } else if (actual == journal.stored) {
        settled = true;
    }
    if (settled) {
        if (journal.inFlight) {
            // Appends the outcome, for example "settle 3.17 new". Without this line the journal
            // would still end in a change whose fate is known only here. If it cannot be written
            // the check fails, though the data matched.
            QFile out(journalFile);
            if (!out.open(QIODevice::Append)) {
                verdict(QStringLiteral("FAIL journal: cannot write %1").arg(journalFile));
                return 1;
            }
            out.write(QStringLiteral("settle %1 %2\n")
                          .arg(journal.inFlight->seq, applied ? "new" : "old")
                          .toUtf8());
        }
        verdict(QStringLiteral("ok %1 acknowledged, in flight: %2")
                    .arg(journal.acknowledged)
                    .arg(!journal.inFlight ? QStringLiteral("none")
                         : applied         ? QStringLiteral("stored")
                                           : QStringLiteral("not stored")));
        return 0;
    }

    // A rename or deletion of a dish that reached the dish and not its rows,
    // or the rows and not the dish.
    const QStringList strays = actual.strays();
    if (journal.inFlight && hasHalves(*journal.inFlight)) {
        // Part 1 is the dish alone and part 2 its rows alone. For a rename, part 1 expects the new
        // name among the dishes and the old one still in the ingredient rows. The whole contents
        // must equal such a half, so any further difference falls through to the lost verdict.
        for (int part : {1, 2}) {
            Contents half = journal.stored;
            apply(half, *journal.inFlight, part);
            if (actual == half) {
                verdict(QStringLiteral("%1 half-step: %2 %3 stored for the %4 only%5")
                            .arg(expectedTag, journal.inFlight->seq,
                                 journal.inFlight->words.join(u' '),
                                 part == 1 ? QStringLiteral("dish") : QStringLiteral("rows"),
                                 strays.isEmpty() ? QString()
                                                  : QStringLiteral("; ") + strays.join(u' ')));
                return expected;
            }
        }
    }
    // The differences are taken against the acknowledged state, without the change in flight,
    // which is therefore named in front of them.
    QStringList why = journal.stored.differences(actual);
    if (journal.inFlight)
        why = QStringList{QStringLiteral("in flight %1 %2; before it: ")
                              .arg(journal.inFlight->seq, journal.inFlight->words.join(u' ')) +
                          why.join(QStringLiteral(", "))};
    verdict(QStringLiteral("FAIL lost: %1%2")
                .arg(why.join(QStringLiteral(", ")),
                     strays.isEmpty() ? QString() : QStringLiteral("; ") + strays.join(u' ')));
    return 1;
}

// Judges an attempt to open a further copy: 0 when a message was raised or a table stayed closed,
// 2 when all three opened in silence, 1 when no catalogue came back at all.
int second(const QString& dir) {
    QStringList said;
    const std::unique_ptr<Catalogue> opened = openOrSay(dir, said);
    if (!opened)
        return 1;
    const QStringList closed = closedTables(*opened);
    if (said.isEmpty() && closed.isEmpty()) {
        verdict(QStringLiteral("not refused: a second copy opened all three tables"));
        return 2;
    }
    verdict(QStringLiteral("refused: %1%2")
                .arg(said.join(u' ').simplified(),
                     closed.isEmpty() ? QString()
                                      : QStringLiteral(" (closed: %1)").arg(closed.join(u' '))));
    return 0;
}

} // namespace crash
