// The table layer: states, current row, events and errors.
#include "StoreFixture.h"
#include "sqlite/SqliteEngine.h"
#include "text/Identifier.h"

// Drives one Table at a time through scripted edits and moves, checking state, current row, row
// order, event log and error text after them. Most cases are data rows: the stateMachine_data rows
// hold operations and expected results, and stateMachine replays them on a fresh keyed table. The
// remaining tests cover what a script can't express: closed tables, tables without an engine,
// listener lifetime, nested handlers and identifier rules. The fixture's log_ gathers event names
// as operations run, so expected logs depend on exact event order.
class TestStore : public StoreFixture {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function and, for data-driven ones, around
    // each data row, so no script sees a table left by the one before it.
    void init() { initFixture(); }
    void cleanup() { cleanupFixture(); }

    // Each row holds operations split by ';', then the expected event log joined by ',', the final
    // state, the current row's name, the visible names in view order, and the last error or an
    // empty string. "<>" stands for a row whose name is still empty.
    void stateMachine_data() {
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("error");

        // Rows A (x), B (y), C (x); A is current.
        QTest::newRow("next walks, sets eof at the end") << "next;next;next"
                                                         << "scroll,scroll,scroll"
                                                         << "browse"
                                                         << "C"
                                                         << "A,B,C"
                                                         << "";
        // From A the moves reach B, then C, and the third stays on C but meets the end and still
        // scrolls. The fourth starts at eof, so the log keeps three scrolls.
        QTest::newRow("next past eof does nothing") << "next;next;next;next"
                                                    << "scroll,scroll,scroll"
                                                    << "browse"
                                                    << "C"
                                                    << "A,B,C"
                                                    << "";
        // Bb sorts after B, so the renamed row goes from first to second place. It stays current
        // all the while, hence a post but no scroll.
        QTest::newRow("edit and post renames, row follows its key") << "edit;set Name=Bb;post"
                                                                    << "post"
                                                                    << "browse"
                                                                    << "Bb"
                                                                    << "B,Bb,C"
                                                                    << "";
        // An explicit post stores and fires its event even with nothing changed; a move away from
        // an untouched edit, further down, logs no post.
        QTest::newRow("edit without change posts on request") << "edit;post"
                                                              << "post"
                                                              << "browse"
                                                              << "A"
                                                              << "A,B,C"
                                                              << "";
        // The empty row takes the place just before the current one: with B current, it stands
        // between A and B. The insert event comes before the scroll onto the new row.
        QTest::newRow("insert starts an empty row at the current one") << "next;insert"
                                                                       << "scroll,insert,scroll"
                                                                       << "insert"
                                                                       << "<>"
                                                                       << "A,<>,B,C"
                                                                       << "";
        // Three scrolls: onto the empty row, back to A when that row is dropped, then on to B. No
        // post appears because nothing was typed.
        QTest::newRow("untouched insert is dropped by a move") << "insert;next"
                                                               << "insert,scroll,scroll,scroll"
                                                               << "browse"
                                                               << "B"
                                                               << "A,B,C"
                                                               << "";
        // A changed row is stored rather than dropped, so a post replaces the scroll back to A. AA
        // sorts between A and B, and next continues from AA to B.
        QTest::newRow("changed insert is posted by a move") << "insert;set Name=AA;next"
                                                            << "insert,scroll,post,scroll"
                                                            << "browse"
                                                            << "B"
                                                            << "A,AA,B,C"
                                                            << "";
        // N is not the key, so the stored row keeps its place and the move goes from A to B as
        // usual.
        QTest::newRow("changed edit is posted by a move") << "edit;set N=7;next"
                                                          << "post,scroll"
                                                          << "browse"
                                                          << "B"
                                                          << "A,B,C"
                                                          << "";
        // Only the scroll is logged: an unmodified edit is given up silently, without a post.
        QTest::newRow("untouched edit is dropped by a move") << "edit;next"
                                                             << "scroll"
                                                             << "browse"
                                                             << "B"
                                                             << "A,B,C"
                                                             << "";
        // The pending rename is stored before the new row is placed. A becomes Z and moves to the
        // end, still current, so the empty row lands before Z and not at the old place of A.
        QTest::newRow("insert stores a pending change first") << "edit;set Name=Z;insert"
                                                              << "post,insert,scroll"
                                                              << "insert"
                                                              << "<>"
                                                              << "B,C,<>,Z"
                                                              << "";
        QTest::newRow("delete makes the next row current") << "delete"
                                                           << "delete,scroll"
                                                           << "browse"
                                                           << "B"
                                                           << "B,C"
                                                           << "";
        // With C gone there is no following row, so the current row falls back to B.
        QTest::newRow("delete of the last row makes the previous current")
            << "next;next;delete"
            << "scroll,scroll,delete,scroll"
            << "browse"
            << "B"
            << "A,B"
            << "";
        // The unsaved row is the one discarded, so no delete event is logged; the second scroll is
        // the return to A.
        QTest::newRow("delete while inserting cancels") << "insert;delete"
                                                        << "insert,scroll,scroll"
                                                        << "browse"
                                                        << "A"
                                                        << "A,B,C"
                                                        << "";
        // The stored row A is what gets removed, whatever its pending name; Q never reaches the
        // table and no post is logged.
        QTest::newRow("delete while editing drops the change") << "edit;set Name=Q;delete"
                                                               << "delete,scroll"
                                                               << "browse"
                                                               << "B"
                                                               << "B,C"
                                                               << "";
        // The row was current before the edit and remains so, which is why the log is empty.
        QTest::newRow("cancel of an edit restores and does not scroll") << "edit;set Name=Q;cancel"
                                                                        << ""
                                                                        << "browse"
                                                                        << "A"
                                                                        << "A,B,C"
                                                                        << "";
        // Append puts its row after C, and cancelling leaves the last row current instead of A,
        // where the script began. That change of row is the second scroll.
        QTest::newRow("cancel of an insert scrolls") << "append;cancel"
                                                     << "insert,scroll,scroll"
                                                     << "browse"
                                                     << "C"
                                                     << "A,B,C"
                                                     << "";
        QTest::newRow("cancel in browse does nothing") << "cancel"
                                                       << ""
                                                       << "browse"
                                                       << "A"
                                                       << "A,B,C"
                                                       << "";
        // A second edit must not reload the row, or the typed Q would be lost. The view shows the
        // pending name in the old place; rows are reordered only by a post.
        QTest::newRow("edit in edit does nothing") << "edit;set Name=Q;edit"
                                                   << ""
                                                   << "edit"
                                                   << "Q"
                                                   << "Q,B,C"
                                                   << "";
        // Posting leaves the new row current, so no further scroll follows the post.
        QTest::newRow("append adds at the end") << "append;set Name=Z;post"
                                                << "insert,scroll,post"
                                                << "browse"
                                                << "Z"
                                                << "A,B,C,Z"
                                                << "";
        // Errors raised by the table carry its name, here "T: ". The message for a missing
        // required value, in later rows, has no such prefix.
        QTest::newRow("post in browse") << "post"
                                        << ""
                                        << "browse"
                                        << "A"
                                        << "A,B,C"
                                        << "T: Dataset not in edit or insert mode";
        QTest::newRow("write in browse") << "set Name=Q"
                                         << ""
                                         << "browse"
                                         << "A"
                                         << "A,B,C"
                                         << "T: Dataset not in edit or insert mode";
        // The required-field check fails before anything is stored: no post event, and the row
        // stays in insertion with its N kept for correction.
        QTest::newRow("required field, row stays") << "insert;set N=5;post"
                                                   << "insert,scroll"
                                                   << "insert"
                                                   << "<>"
                                                   << "<>,A,B,C"
                                                   << "Field 'Name' must have a value";
        // Next first has to post the changed row. As that fails, the move is abandoned, with the
        // same outcome as a direct post.
        QTest::newRow("move with a row that cannot be stored stays")
            << "insert;set N=5;next"
            << "insert,scroll"
            << "insert"
            << "<>"
            << "<>,A,B,C"
            << "Field 'Name' must have a value";
        // The clash with the existing B leaves the edit open, so the view shows B twice: the
        // pending name in the first place and the stored row after it.
        QTest::newRow("duplicate key, row stays in edit") << "edit;set Name=B;post"
                                                          << ""
                                                          << "edit"
                                                          << "B"
                                                          << "B,B,C"
                                                          << "T: Key violation";
        // Keys are compared with regard to case, so a does not clash with A, and it sorts after
        // the capitals: B,C,a. Locate and the filter, by contrast, ignore case.
        QTest::newRow("letter case makes another key") << "edit;set Name=a;post"
                                                       << "post"
                                                       << "browse"
                                                       << "a"
                                                       << "B,C,a"
                                                       << "";
        // The table is in browse here too, yet the error is about the field and not the mode: an
        // unknown name is reported first.
        QTest::newRow("unknown field") << "set Nope=1"
                                       << ""
                                       << "browse"
                                       << "A"
                                       << "A,B,C"
                                       << "T: Field 'Nope' not found";
        // C lies two rows away from A, but a locate logs one scroll for the whole jump.
        QTest::newRow("locate ignores letter case") << "locate c"
                                                    << "scroll"
                                                    << "browse"
                                                    << "C"
                                                    << "A,B,C"
                                                    << "";
        // The whole value has to match: C is only the beginning of Cc, so nothing is found, and a
        // failed search neither moves nor scrolls.
        QTest::newRow("locate not found stays") << "locate Cc"
                                                << ""
                                                << "browse"
                                                << "A"
                                                << "A,B,C"
                                                << "";
        // The single scroll belongs to next; rereading the rows keeps B current and stays silent.
        QTest::newRow("refresh keeps the row without scrolling") << "next;refresh"
                                                                 << "scroll"
                                                                 << "browse"
                                                                 << "B"
                                                                 << "A,B,C"
                                                                 << "";
        QTest::newRow("filter while unfiltered only records it") << "next;filter X"
                                                                 << "scroll"
                                                                 << "browse"
                                                                 << "B"
                                                                 << "A,B,C"
                                                                 << "";
        // X matches category x, leaving A and C. Although B was current, switching the filter on
        // goes to the first row shown and scrolls once.
        QTest::newRow("filtered switch shows the first matching row") << "next;filter X;filtered on"
                                                                      << "scroll,scroll"
                                                                      << "browse"
                                                                      << "A"
                                                                      << "A,C"
                                                                      << "";
        // With category y the row A no longer matches x, so C, the only row left, becomes current.
        // The log ends with the post: no scroll announces this change of row.
        QTest::newRow("a posted row that leaves the view: the next becomes current")
            << "filter x;filtered on;edit;set Cat=y;post"
            << "scroll,post"
            << "browse"
            << "C"
            << "C"
            << "";
        // The scrolls come from switching the filter on, from the move to C, and from the new
        // filter, which takes effect at once because the view is already filtered.
        QTest::newRow("filter change on the filtered view moves to the first row")
            << "filter x;filtered on;next;filter Y"
            << "scroll,scroll,scroll"
            << "browse"
            << "B"
            << "B"
            << "";
        // Switching off also restarts at the first row: the current row goes from B to A, with a
        // scroll of its own.
        QTest::newRow("filtered off shows every row") << "filter y;filtered on;filtered off"
                                                      << "scroll,scroll"
                                                      << "browse"
                                                      << "A"
                                                      << "A,B,C"
                                                      << "";
    }

    // Replays one data row. A failing step does not end the script, so the checks see the state in
    // which the table was left after the error.
    void stateMachine() {
        QFETCH(QString, ops);
        QFETCH(QString, events);
        QFETCH(QString, state);
        QFETCH(QString, current);
        QFETCH(QString, rows);
        QFETCH(QString, error);

        // Names A, B and C are paired with categories x, y and x, so a filter on x keeps the two
        // outer rows.
        auto t = keyed({"A", "B", "C"}, {"x", "y", "x"});
        QString lastError;
        for (const QString& op : ops.split(';', Qt::SkipEmptyParts)) {
            const QString e = step(*t, op);
            // Later successes do not clear an earlier error; with several failures the last one is
            // compared.
            if (!e.isEmpty())
                lastError = e;
        }
        QCOMPARE(lastError, error);
        QCOMPARE(log_.join(','), events);
        QCOMPARE(stateName(t->state()), state);
        // The fetched locals current and rows hide the fixture's methods of the same names, so
        // this-> is needed to call them.
        QCOMPARE(this->current(*t), current);
        QCOMPARE(this->rows(*t).join(','), rows);
    }

    // An open table without rows is at both ends at once, and its fields can still be asked for,
    // reading as null. Removing is refused, while edit turns into an insertion.
    void emptyView() {
        auto t = keyed({});
        QVERIFY(t->eof() && t->bof());
        QVERIFY(t->fieldByName("Name").isNull());
        QCOMPARE(errorOf([&] { t->remove(); }),
                 QString("T: Cannot perform this operation on an empty dataset"));
        t->edit(); // on an empty view: starts an insertion
        QCOMPARE(t->state(), Table::State::Insert);
        QCOMPARE(log_.join(','), QString("insert,scroll"));
    }

    // The table has an engine and a path but was never opened, so each operation must refuse and
    // name the table.
    void closedTable() {
        Table t("ProductsTbl");
        t.setEngine(fileEngine());
        t.setTablePath(dir_->filePath("Products"));
        const QString closed = "ProductsTbl: Cannot perform this operation on a closed dataset";
        QCOMPARE(errorOf([&] { t.first(); }), closed);
        QCOMPARE(errorOf([&] { t.edit(); }), closed);
        QCOMPARE(errorOf([&] { t.insert(); }), closed);
        QCOMPARE(errorOf([&] { t.post(); }), closed);
        QCOMPARE(errorOf([&] { t.remove(); }), closed);
        // A field lookup gives a different error: nothing has been opened and no field definitions
        // were set, so the name itself is not found.
        QCOMPARE(errorOf([&] { t.fieldByName("Name"); }),
                 QString("ProductsTbl: Field 'Name' not found"));
        // Plain open must fail when the file is absent and must not leave one behind; making it is
        // left to create and openOrCreate.
        QVERIFY(!errorOf([&] { t.open(); }).isEmpty());
        QVERIFY(!t.isOpen());
        QVERIFY(!QFile::exists(t.fileName()));
    }

    // A table is given the engine that keeps it: without one, whatever asks
    // where the table is refuses, naming the table, and nothing is made.
    void tableWithoutEngine_data() {
        QTest::addColumn<QString>("operation");
        // The name serves both as the row's tag and as the key under which the test looks up the
        // operation.
        for (const char* op : {"open", "openOrCreate", "create", "exists", "toBeMade", "fileName"})
            QTest::newRow(op) << op;
    }
    void tableWithoutEngine() {
        QFETCH(QString, operation);
        Table t("ProductsTbl");
        t.setTablePath(dir_->filePath("Products"));
        // Path and fields are set so that the engine is the one thing lacking, and the refusal can
        // have no other cause.
        t.fieldDefs() = {{"Name", FieldType::String, 16, true}};
        // The lambdas capture t by reference and run only when picked by name, so a data row
        // carries out a single operation.
        const QHash<QString, std::function<void()>> operations{
            {"open", [&] { t.open(); }},         {"openOrCreate", [&] { t.openOrCreate(); }},
            {"create", [&] { t.create(); }},     {"exists", [&] { t.exists(); }},
            {"toBeMade", [&] { t.toBeMade(); }}, {"fileName", [&] { t.fileName(); }},
        };
        // A name without an entry would yield an empty std::function, and calling that throws;
        // this check stops the test first.
        QVERIFY(operations.contains(operation));
        QCOMPARE(errorOf(operations.value(operation)),
                 QString("ProductsTbl: Не задано, где хранится таблица"));
        QVERIFY(!t.isOpen());
        // Refusal has to come before any file is made, so the folder must still be empty.
        QVERIFY(QDir(dir_->path()).isEmpty());
        // Given one, the same table is made and opened.
        place(t, "Products");
        t.openOrCreate();
        QVERIFY(t.isOpen());
        QCOMPARE(t.rowCount(), 0);
    }

    // The listener runs once the row has its final place: A renamed to Zz sorts after B, and by
    // then the posted value, the current row and the postedRowIsCurrent flag agree, giving
    // "Zz/Zz/here".
    void afterPostSeesSettledRow() {
        auto t = keyed({"A", "B"});
        QString seen;
        // Keep the returned handle in a variable: listening ends when it goes, so a discarded
        // result would leave seen empty.
        const EventConnection seeing = t->AfterPost.listen([&](Table& tbl) {
            seen = tbl.postedValue("Name").asString() + "/" + current(tbl) + "/" +
                   (tbl.postedRowIsCurrent() ? "here" : "gone");
        });
        t->edit();
        t->fieldByName("Name").setValue("Zz");
        t->post();
        QCOMPARE(seen, QString("Zz/Zz/here"));
    }

    // A value set by an AfterInsert listener marks the row as modified, so a move tries to store
    // it instead of dropping it like an untouched insertion.
    void afterInsertValueCountsAsChange() {
        auto t = unkeyed({{"Суп", "Соль"}});
        const EventConnection naming =
            t->AfterInsert.listen([](Table& tbl) { tbl.fieldByName("Dish").setValue("Суп"); });
        t->insert();
        QVERIFY(t->modified());
        // Moving off posts the row, which lacks its product.
        QCOMPARE(errorOf([&] { t->next(); }), QString("Field 'Product' must have a value"));
        // The failed move leaves the insertion open, so the missing values can be filled in and
        // the same move tried again.
        QCOMPARE(t->state(), Table::State::Insert);
        t->fieldByName("Product").setValue("Перец");
        t->fieldByName("Count").setValue(2.0);
        t->next();
        // Rows without a key keep insertion order: the new row stands last.
        QCOMPARE(rows(*t, "Product"), QStringList({"Соль", "Перец"}));
    }

    // One table's scroll listener changes the filter of another, which fires the second table's
    // event while the first is still being handled, as in a master and detail pair.
    void handlersNest() {
        auto a = keyed({"A", "B"});
        auto r = unkeyed({{"A", "x"}, {"B", "y"}, {"b", "z"}});
        r->setFilter("Dish", "A");
        // Filtering is switched on before either listener is attached, so the scroll it causes is
        // not in seen.
        r->setFiltered(true);
        QStringList seen;
        const EventConnection outer = a->AfterScroll.listen([&](Table& tbl) {
            // The filter change fires r's event before it returns, which puts "r" ahead of
            // "B:y+z". Both B and b match, as the filter ignores letter case.
            r->setFilter("Dish", current(tbl));
            seen << current(tbl) + ":" + rows(*r, "Product").join('+');
        });
        const EventConnection inner = r->AfterScroll.listen([&](Table&) { seen << "r"; });
        a->next();
        QCOMPARE(seen.join(','), QString("r,B:y+z"));
    }

    // Several listeners run in the order they started listening; each lets
    // go when its handle or its owner goes, also while the event runs.
    void listenersComeAndGo() {
        // The current row travels A, B, C, back to A inside the quiet block, and to B; the last
        // check relies on this path.
        auto t = keyed({"A", "B", "C"});
        QStringList seen;
        auto owner = std::make_unique<QObject>();
        // This listener is tied to the life of a QObject instead of a handle, so resetting owner
        // is what removes it.
        t->AfterScroll.connect(owner.get(), [&](Table& tbl) { seen << "owned:" + current(tbl); });
        // Declared ahead of first because first's listener refers to it; it is connected only
        // afterwards, which makes it the last to run.
        EventConnection second;
        EventConnection first = t->AfterScroll.listen([&](Table&) {
            seen << "first";
            second.disconnect(); // the listener after this one stops at once
        });
        second = t->AfterScroll.listen([&](Table&) { seen << "second"; });
        QVERIFY(second.connected());
        t->next();
        // The second listener was connected when the event began, yet it is absent: one removed by
        // an earlier listener is skipped within the same event.
        QCOMPARE(seen, QStringList({"owned:B", "first"}));
        QVERIFY(!second.connected());

        seen.clear();
        owner.reset();
        t->next();
        QCOMPARE(seen, QStringList({"first"}));
        {
            // While quiet lives, the event reaches no listener, but the move itself still happens.
            // The inner braces end the silence before the next move.
            const TableEvent::Quiet quiet(t->AfterScroll);
            t->first();
        }
        QCOMPARE(seen, QStringList({"first"}));
        // Assigning an empty handle releases the old connection, just as destroying it would.
        first = {};
        t->next();
        QCOMPARE(seen, QStringList({"first"}));
        // B proves that the silenced first() did go back to A; without it, the final next would
        // have started from C.
        QCOMPARE(current(*t), QString("B"));
    }

    // Closing discards an edit in progress, unlike a move, which stores it. Code that wants to
    // keep the change has to post before it closes.
    void closeDropsPendingChange() {
        auto t = keyed({"A"});
        t->edit();
        t->fieldByName("Name").setValue("Q");
        t->close();
        t->open();
        QCOMPARE(rows(*t), QStringList({"A"}));
    }

    // The names the engines' statements take: plain words, at most as long
    // as the engine allows (64 characters in table files, 63 on a server).
    void plainIdentifiers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("plain");
        // The limit is a parameter, so the same name can be plain for one engine and too long for
        // another: 64 letters pass with 64 and fail with 63.
        QTest::newRow("word") << "Name" << 64 << true;
        QTest::newRow("underscore first") << "_x1" << 64 << true;
        QTest::newRow("digit first") << "1x" << 64 << false;
        QTest::newRow("empty") << "" << 64 << false;
        QTest::newRow("blank inside") << "a b" << 64 << false;
        QTest::newRow("quote inside") << "a\"b" << 64 << false;
        // Letters outside the Latin alphabet are refused, even where Unicode counts them as
        // letters.
        QTest::newRow("cyrillic") << "Имя" << 64 << false;
        // The limit is inclusive: a name of exactly that length passes, and one letter more fails.
        QTest::newRow("64 in files") << QString(64, 'a') << 64 << true;
        QTest::newRow("65 in files") << QString(65, 'a') << 64 << false;
        QTest::newRow("63 on a server") << QString(63, 'a') << 63 << true;
        QTest::newRow("64 on a server") << QString(64, 'a') << 63 << false;
    }
    void plainIdentifiers() {
        QFETCH(QString, name);
        QFETCH(int, limit);
        QFETCH(bool, plain);
        QCOMPARE(isPlainIdentifier(name, limit), plain);
    }

    void quotedIdentifiers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("word") << "Name"
                              << "\"Name\"";
        // A quote inside the name would otherwise end the identifier early, so it is written
        // twice: a"b becomes "a""b", outer quotes included.
        QTest::newRow("quote doubled") << "a\"b"
                                       << "\"a\"\"b\"";
    }
    void quotedIdentifiers() {
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        QCOMPARE(quotedIdentifier(name), quoted);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed; a test using widgets would not
// work in this program.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
