// Rows changed by another program (another workstation on a server): two
// tables open on one file, the second changes rows, and the first is told as
// its engine would tell it. The current row, a row being edited or inserted,
// and the rows' count and order come out as a user expects.
#include "StoreFixture.h"
#include "sqlite/SqliteEngine.h"
#include "store/RowSteps.h"

namespace {

// The other workstation: the same table file, opened once more.
std::unique_ptr<Table> openThere(const QString& path) {
    auto t = std::make_unique<Table>("There");
    t->setEngine(fileEngine());
    t->setTablePath(path);
    t->open();
    return t;
}

// "insert x", "delete x", "rename x=y", "cat x=c": done and stored there.
void change(Table& there, const QString& op) {
    const QString verb = op.section(' ', 0, 0);
    const QString arg = op.section(' ', 1);
    if (verb == "insert") {
        there.append();
        there.fieldByName("Name").setValue(arg);
        there.post();
        return;
    }
    const QString name = arg.section('=', 0, 0);
    QVERIFY2(there.locate("Name", name, false), qPrintable(op));
    if (verb == "delete") {
        there.remove();
        return;
    }
    there.edit();
    there.fieldByName(verb == "rename" ? "Name" : "Cat").setValue(arg.section('=', 1));
    there.post();
}

// The rows the steps make of `from`, taken as they say.
std::vector<RowId> applied(std::vector<RowId> rows, const std::vector<RowId>& to,
                           const std::vector<RowStep>& steps) {
    for (const RowStep& s : steps) {
        if (s.kind == RowStep::Kind::Remove)
            rows.erase(rows.begin() + s.index, rows.begin() + s.index + s.count);
        else
            rows.insert(rows.begin() + s.index, to.begin() + s.index,
                        to.begin() + s.index + s.count);
    }
    return rows;
}

} // namespace

class TestOutside : public StoreFixture {
    Q_OBJECT

private slots:
    void init() { initFixture(); }

    void steps_data() {
        QTest::addColumn<std::vector<RowId>>("from");
        QTest::addColumn<std::vector<RowId>>("to");
        QTest::addColumn<int>("moved"); // rows that go and come again
        using V = std::vector<RowId>;
        QTest::newRow("same") << V{1, 2, 3} << V{1, 2, 3} << 0;
        QTest::newRow("from nothing") << V{} << V{1, 2} << 0;
        QTest::newRow("to nothing") << V{1, 2} << V{} << 0;
        QTest::newRow("some go") << V{1, 2, 3, 4, 5} << V{1, 3, 5} << 0;
        QTest::newRow("some come") << V{2, 4} << V{1, 2, 3, 4, 5} << 0;
        QTest::newRow("both") << V{1, 2, 3, 4} << V{0, 2, 5, 4, 6} << 0;
        QTest::newRow("one moves down") << V{1, 2, 3, 4} << V{2, 3, 4, 1} << 1;
        QTest::newRow("one moves up") << V{1, 2, 3, 4} << V{4, 1, 2, 3} << 1;
        QTest::newRow("reversed") << V{1, 2, 3} << V{3, 2, 1} << 2;
    }

    void steps() {
        QFETCH(std::vector<RowId>, from);
        QFETCH(std::vector<RowId>, to);
        QFETCH(int, moved);
        const std::vector<RowStep> steps = rowSteps(from, to);
        QCOMPARE(applied(from, to, steps), to);
        int removed = 0;
        for (const RowStep& s : steps)
            if (s.kind == RowStep::Kind::Remove)
                removed += s.count;
        // Only what goes for good, and the fewest rows that must move.
        int gone = 0;
        for (RowId id : from)
            gone += std::find(to.begin(), to.end(), id) == to.end() ? 1 : 0;
        QCOMPARE(removed, gone + moved);
    }

    void refreshed_data() {
        QTest::addColumn<QString>("start");     // the row current here
        QTest::addColumn<QString>("state");     // browse, edit (Cat set), insert, append
        QTest::addColumn<QStringList>("there"); // what the other table stores
        QTest::addColumn<QStringList>("rows");  // shown here after
        QTest::addColumn<QString>("current");   // Name of the current row
        QTest::addColumn<QString>("cat");       // Cat of the current row
        QTest::addColumn<QString>("events");    // what ran here
        QTest::addColumn<bool>("postRefused");  // a pending row's post then

        QTest::newRow("current kept, rows around it come and go")
            << "d"
            << "browse" << QStringList{"insert a", "insert e", "delete h"}
            << QStringList{"a", "b", "d", "e", "f"} << "d"
            << "<>"
            << "" << false;
        QTest::newRow("current row's values changed: read anew, no event")
            << "d"
            << "browse" << QStringList{"cat d=soup"} << QStringList{"b", "d", "f", "h"} << "d"
            << "soup"
            << "" << false;
        QTest::newRow("current renamed: kept at its new place")
            << "b"
            << "browse" << QStringList{"rename b=z"} << QStringList{"d", "f", "h", "z"} << "z"
            << "<>"
            << "" << false;
        QTest::newRow("current deleted: its place is current")
            << "d"
            << "browse" << QStringList{"delete d"} << QStringList{"b", "f", "h"} << "f"
            << "<>"
            << "scroll" << false;
        QTest::newRow("last deleted: the row before it")
            << "h"
            << "browse" << QStringList{"delete h", "delete f"} << QStringList{"b", "d"} << "d"
            << "<>"
            << "scroll" << false;
        QTest::newRow("all deleted: none current")
            << "d"
            << "browse" << QStringList{"delete b", "delete d", "delete f", "delete h"}
            << QStringList{} << "<>"
            << "<>"
            << "scroll" << false;
        QTest::newRow("edit kept while rows come")
            << "d"
            << "edit" << QStringList{"insert c", "insert a"}
            << QStringList{"a", "b", "c", "d", "f", "h"} << "d"
            << "mine"
            << "" << false;
        QTest::newRow("edited row changed there: pending values kept, post refused")
            << "d"
            << "edit" << QStringList{"cat d=theirs", "insert c"}
            << QStringList{"b", "c", "d", "f", "h"} << "d"
            << "mine"
            << "" << true;
        QTest::newRow("edited row renamed there: stays where it stood")
            << "d"
            << "edit" << QStringList{"rename d=a"} << QStringList{"b", "d", "f", "h"} << "d"
            << "mine"
            << "" << true;
        QTest::newRow("edited row deleted there: stays pending, post refused")
            << "d"
            << "edit" << QStringList{"delete d", "delete b"} << QStringList{"d", "f", "h"} << "d"
            << "mine"
            << "" << true;
        QTest::newRow("inserted row keeps to the row after it")
            << "d"
            << "insert" << QStringList{"insert c", "insert a"}
            << QStringList{"a", "b", "c", "new", "d", "f", "h"} << "new"
            << "mine"
            << "" << false;
        QTest::newRow("inserted row whose next row went")
            << "d"
            << "insert" << QStringList{"delete d", "delete b"} << QStringList{"new", "f", "h"}
            << "new"
            << "mine"
            << "" << false;
        QTest::newRow("appended row stays last") << "d"
                                                 << "append" << QStringList{"insert z", "delete b"}
                                                 << QStringList{"d", "f", "h", "z", "new"} << "new"
                                                 << "mine"
                                                 << "" << false;
    }

    void refreshed() {
        QFETCH(QString, start);
        QFETCH(QString, state);
        QFETCH(QStringList, there);
        QFETCH(QStringList, rows);
        QFETCH(QString, current);
        QFETCH(QString, cat);
        QFETCH(QString, events);
        QFETCH(bool, postRefused);

        auto here = keyed({"b", "d", "f", "h"});
        auto other = openThere(here->tablePath());
        QVERIFY(here->locate("Name", start, false));
        if (state == "edit") {
            here->edit();
            here->fieldByName("Cat").setValue("mine");
        } else if (state == "insert" || state == "append") {
            state == "insert" ? here->insert() : here->append();
            here->fieldByName("Name").setValue("new");
            here->fieldByName("Cat").setValue("mine");
        }
        const Table::State before = here->state();
        for (const QString& op : there)
            change(*other, op);
        log_.clear();
        here->changedOutside();

        QCOMPARE(StoreFixture::rows(*here), rows);
        QCOMPARE(here->rowCount(), rows.size());
        QCOMPARE(stateName(here->state()), stateName(before));
        QCOMPARE(StoreFixture::current(*here), current);
        QCOMPARE(StoreFixture::current(*here, "Cat"), cat);
        QCOMPARE(log_.join(' '), events);
        if (here->state() != Table::State::Browse) {
            const int at = rows.indexOf(state == "edit" ? start : QString("new"));
            QCOMPARE(here->currentRow(), at);
            const QString error = errorOf([&] { here->post(); });
            QCOMPARE(!error.isEmpty(), postRefused);
            QCOMPARE(here->state(), Table::State::Browse);
        }
        // What is shown is what is stored.
        other->refresh();
        here->refresh();
        QCOMPARE(StoreFixture::rows(*here), StoreFixture::rows(*other));
    }

    // A change told while the table's own code runs (an event, a question)
    // waits for the event loop: the operation finishes on the rows it began on.
    void waitsWhileHeld() {
        auto here = keyed({"b", "d", "f"});
        auto other = openThere(here->tablePath());
        QStringList seen;
        EventConnection during = here->AfterScroll.listen([&](Table& t) {
            change(*other, "insert a");
            t.changedOutside();
            seen = StoreFixture::rows(t);
        });
        here->next();
        during.disconnect();
        QCOMPARE(seen, (QStringList{"b", "d", "f"}));
        QCOMPARE(StoreFixture::rows(*here), (QStringList{"b", "d", "f"}));
        QTRY_COMPARE(StoreFixture::rows(*here), (QStringList{"a", "b", "d", "f"}));
        QCOMPARE(StoreFixture::current(*here), QString("d"));

        // A question about the current row holds them as well.
        {
            const OutsideChangesHeld held;
            change(*other, "delete d");
            here->changedOutside();
            QCOMPARE(StoreFixture::current(*here), QString("d"));
        }
        QTRY_COMPARE(StoreFixture::rows(*here), (QStringList{"a", "b", "f"}));
        QCOMPARE(StoreFixture::current(*here), QString("f"));
    }

    // An event handler that fails while the changes are read (the engine
    // tells them from the event loop): nothing is thrown at the engine, the
    // reporter hears why, and the view is read all the same.
    void failingHandlerReported() {
        auto here = keyed({"b", "d", "f"});
        auto other = openThere(here->tablePath());
        QVERIFY(here->locate("Name", "d", false));
        QStringList reported;
        here->setOutsideErrorReporter([&](const QString& m) { reported << m; });
        EventConnection failing = here->AfterScroll.listen(
            [](Table&) { throw DatabaseError(QStringLiteral("Не вышло")); });
        change(*other, "delete d");
        here->changedOutside();
        QCOMPARE(reported, QStringList{"Не вышло"});
        QCOMPARE(StoreFixture::rows(*here), (QStringList{"b", "f"}));
        QCOMPARE(StoreFixture::current(*here), QString("f"));
    }

    // A closed table hears nothing; one closed while its changes waited reads none.
    void closedTableLetsGo() {
        auto here = keyed({"b", "d"});
        auto other = openThere(here->tablePath());
        {
            const OutsideChangesHeld held;
            change(*other, "insert a");
            here->changedOutside();
            here->close();
        }
        QCoreApplication::processEvents();
        QVERIFY(!here->isOpen());
        here->open();
        QCOMPARE(StoreFixture::rows(*here), (QStringList{"a", "b", "d"}));
    }

    // The controls hear the runs in order, and the current row follows its
    // row through them without a Current between.
    void controlsHearRuns() {
        auto here = keyed({"b", "d", "f", "h"});
        auto other = openThere(here->tablePath());
        QVERIFY(here->locate("Name", "f", false));
        struct Log : TableObserver {
            QStringList kinds;
            void tableChanged(Table& t, const TableChange& c) override {
                using K = TableChange::Kind;
                const QString cur = QString::number(t.currentRow());
                switch (c.kind) {
                case K::Refreshing:
                    kinds << "refreshing";
                    break;
                case K::RowsRemoved:
                    kinds << QString("removed %1+%2 at %3").arg(c.row).arg(c.count).arg(cur);
                    break;
                case K::RowsInserted:
                    kinds << QString("inserted %1+%2 at %3").arg(c.row).arg(c.count).arg(cur);
                    break;
                case K::Refreshed:
                    kinds << "refreshed";
                    break;
                case K::Current:
                case K::Reset:
                    kinds << "other";
                    break;
                default:
                    break;
                }
            }
        } log;
        here->addObserver(&log);
        change(*other, "delete b");
        change(*other, "delete d");
        change(*other, "insert a");
        change(*other, "insert c");
        change(*other, "insert z");
        here->changedOutside();
        here->removeObserver(&log);
        QCOMPARE(log.kinds, (QStringList{"refreshing", "removed 0+2 at 0", "inserted 0+2 at 2",
                                         "inserted 4+1 at 2", "refreshed"}));
        QCOMPARE(StoreFixture::current(*here), QString("f"));
    }
};

QTEST_MAIN(TestOutside)
#include "tst_outside.moc"
