// The table layer: number rules, values, filter, look-ups and storage.
#include "StoreFixture.h"
#include "sqlite/SqliteEngine.h"
#include "store/RowConflict.h"

namespace storetest {
// The error an operation raised, or a general one with no text.
template <typename F> DatabaseError failureOf(F&& f) {
    // The error comes back as a copy, so it outlives the handler; refusedChangeTellsItsValues
    // reads the kind, the message and the RowConflict from that copy. Exceptions of other types
    // pass through to the caller.
    try {
        f();
    } catch (const DatabaseError& e) {
        return e;
    }
    return DatabaseError(QString());
}
} // namespace storetest

// Tests that need a table build it through the fixture: keyed() gives Name, N and Cat with the
// rows in key order, unkeyed() gives Dish, Product and Count in the order of entry. The results
// are read back with rows() and current(), which take Name when no column is given for a keyed
// table.
class TestStoreRows : public StoreFixture {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, with cleanup()
    // after it, so the rows of one _data table do not build on one another.
    void init() { initFixture(); }
    void cleanup() { cleanupFixture(); }

    // Text to a whole number follows one rule wherever it is read: a text set
    // into an integer field, and a text value read as an integer.
    void wholeNumbersOneRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("number");
        QTest::newRow("plain") << "42" << true << 42;
        QTest::newRow("blanks around") << "  -7 " << true << -7;
        QTest::newRow("plus sign") << "+5" << true << 5;
        // The lowest 32-bit value must still parse. The literal is a long long so that 2147483648,
        // which an int cannot hold, exists before the minus is applied.
        QTest::newRow("lowest") << "-2147483648" << true << int(-2147483648LL);
        // One above the highest int, 2147483647. It must be refused rather than wrap round to
        // -2147483648.
        QTest::newRow("past the highest") << "2147483648" << false << 0;
        // The NUL is added as a QChar because a string literal would end at it. A reader that
        // stopped at the NUL would wrongly accept this text as 12.
        QTest::newRow("a NUL inside") << QString("12") + QChar(0) + "34" << false << 0;
        QTest::newRow("a decimal point") << "1.0" << false << 0;
        QTest::newRow("a sign alone") << "-" << false << 0;
        QTest::newRow("a blank inside") << "1 2" << false << 0;
    }

    void wholeNumbersOneRule() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, number);
        // The text goes by three ways: the parser itself, a text Value read as an integer, and a
        // text set into an integer field. They must agree on both the verdict and the number.
        const auto parsed = numbers::parseInt(text);
        QCOMPARE(parsed.has_value(), valid);
        // errorOf gives an empty text when nothing is raised. For a bad text asInt() raises before
        // the comparison is made, so the 0 in those data rows is not looked at.
        const QString read = errorOf([&] { QCOMPARE(Value(text).asInt(), number); });
        QCOMPARE(read.isEmpty(), valid);
        auto t = keyed({"A"});
        t->edit();
        // A bad text is refused here, at setValue, and not later at a post. The message quotes the
        // text as it was given, not trimmed.
        const QString set = errorOf([&] { t->fieldByName("N").setValue(text); });
        QCOMPARE(set, valid ? QString() : QString("'%1' is not a valid integer value").arg(text));
        if (valid)
            QCOMPARE(t->fieldByName("N").asInt(), number);
    }

    // The same for a number with a fraction; either separator is the point.
    void realNumbersOneRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("number");
        QTest::newRow("full stop") << "46.5" << true << 46.5;
        QTest::newRow("comma") << "12,5" << true << 12.5;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        // The comma is a decimal point here and not a thousands separator, so this text has two
        // points and is no number; it must not become 1234.5 or 1.234.
        QTest::newRow("two separators") << "1,234.5" << false << 0.0;
        // The value is past the range of a double, about 1.8e308, and would turn into infinity;
        // such a result counts as invalid.
        QTest::newRow("infinite") << "1e999" << false << 0.0;
        QTest::newRow("a NUL inside") << QString("1.5") + QChar(0) << false << 0.0;
    }

    void realNumbersOneRule() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, number);
        QCOMPARE(numbers::parseReal(text).has_value(), valid);
        const QString read = errorOf([&] { QCOMPARE(Value(text).asDouble(), number); });
        QCOMPARE(read.isEmpty(), valid);
    }

    void filterAndLocate_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("cyrillic letter case") << "суп" << QStringList{"1", "2"};
        QTest::newRow("upper case query") << "БОРЩ \"УКРАИНСКИЙ\"" << QStringList{"3"};
        // As a wildcard the asterisk would bring in row 5, "Пирог с мясом", as well; only the row
        // that really ends in an asterisk may match.
        QTest::newRow("asterisk is a character") << "Пирог*" << QStringList{"4"};
        QTest::newRow("whole value, not a prefix") << "Пирог" << QStringList{};
        QTest::newRow("apostrophe") << "о'генри" << QStringList{"6"};
        // Under LIKE the underscore stands for one character, so this text would match rows 1 and
        // 2. Taken literally it matches nothing.
        QTest::newRow("percent and underscore are characters") << "С_п" << QStringList{};
        QTest::newRow("empty value") << "" << QStringList{};
    }

    void filterAndLocate() {
        QFETCH(QString, value);
        QFETCH(QStringList, expected);
        auto r = unkeyed({{"СУП", "1"},
                          {"суп", "2"},
                          {"Борщ \"Украинский\"", "3"},
                          {"Пирог*", "4"},
                          {"Пирог с мясом", "5"},
                          {"О'Генри", "6"},
                          {"Суп овощной", "7"}});
        r->setFilter("Dish", value);
        r->setFiltered(true);
        QCOMPARE(rows(*r, "Product"), expected);

        // The filter is lifted first so that locate searches the seven rows and not a view already
        // narrowed to the answer. Both must follow one matching rule: locate finds a row exactly
        // when the filter showed one, and stops at the first of them.
        r->setFiltered(false);
        const bool found = r->locate("Dish", value, true);
        QCOMPARE(found, !expected.isEmpty());
        if (found)
            QCOMPARE(current(*r, "Product"), expected.first());
    }

    void changesOfManyRows() {
        auto r = unkeyed({{"Суп", "1"}, {"Борщ", "2"}, {"СУП", "3"}, {"суп", "4"}, {"Суп*", "5"}});
        r->setFilter("Dish", "Борщ");
        r->setFiltered(true);
        // The edit is left pending on "Борщ", the one row in view, to see what a change of many
        // rows does with it.
        r->edit();
        r->fieldByName("Count").setValue(7.0);
        // Clearing the log leaves in it just the events that updateWhere raises.
        log_.clear();
        // Rows outside the view count too; the pending row is stored first.
        QCOMPARE(r->updateWhere("Dish", "суп", "Dish", "Щи"), 3);
        // Three rows changed but the log has a single post, that of the pending row; the rows
        // changed by the batch raise no events of their own.
        QCOMPARE(log_.join(','), QString("post,scroll"));
        QCOMPARE(r->fieldByName("Count").asDouble(), 7.0);
        r->setFiltered(false);
        // Products 1, 3 and 4 were changed and keep their places. "Суп*" stays as it was, because
        // the whole value is compared.
        QCOMPARE(rows(*r, "Dish"), QStringList({"Щи", "Борщ", "Щи", "Щи", "Суп*"}));
        QCOMPARE(r->removeWhere("Dish", "щи"), 3);
        QCOMPARE(rows(*r, "Product"), QStringList({"2", "5"}));
        // No match is a plain result of 0, not an error.
        QCOMPARE(r->removeWhere("Dish", "нет такого"), 0);
        // Dish is a required field, so a null is refused for the batch as it would be for a single
        // row, and the rows stay as they were.
        QCOMPARE(errorOf([&] { r->updateWhere("Dish", "Борщ", "Dish", Value()); }),
                 QString("Field 'Dish' must have a value"));
        QCOMPARE(rows(*r, "Dish"), QStringList({"Борщ", "Суп*"}));
    }

    void prefixSearch_data() {
        QTest::addColumn<QString>("prefix");
        // The expected answer is a zero-based position in table order, or -1 when no row begins
        // with the text.
        QTest::addColumn<int>("row");
        // Rows in key order: Масло, Мука, Яйцо, молоко, молоко%
        QTest::newRow("first in table order, letter case ignored") << "м" << 0;
        // Rows 3 and 4 both begin with this text when letter case is ignored; the earlier one is
        // the answer.
        QTest::newRow("lower-case row found by upper-case text") << "МОЛ" << 3;
        QTest::newRow("longer prefix") << "мук" << 1;
        QTest::newRow("whole name") << "яйцо" << 2;
        // As a wildcard the percent sign would let row 3, "молоко", match first; as a character it
        // leaves row 4.
        QTest::newRow("percent is a character") << "молоко%" << 4;
        QTest::newRow("nothing") << "х" << -1;
    }

    void prefixSearch() {
        QFETCH(QString, prefix);
        QFETCH(int, row);
        auto t = keyed({"Мука", "молоко", "Яйцо", "Масло", "молоко%"});
        // The key order goes by character code, so capitals come before small letters and "Яйцо"
        // stands ahead of "молоко". The positions in the data rows depend on this.
        QCOMPARE(rows(*t), QStringList({"Масло", "Мука", "Яйцо", "молоко", "молоко%"}));
        // findPrefix only reports a position; going there is left to the caller, which is why the
        // current row is checked next.
        QCOMPARE(t->findPrefix("Name", prefix), row);
        QCOMPARE(current(*t), QString("Масло")); // nothing moved
    }

    void keysCountLetterCase() {
        auto t = keyed({"Суп"});
        t->append();
        t->fieldByName("Name").setValue("суп");
        t->post();
        t->append();
        t->fieldByName("Name").setValue("Суп");
        // "суп" was accepted beside "Суп" because the key compares letter case, but a second "Суп"
        // is an exact duplicate and is refused at the post.
        QCOMPARE(errorOf([&] { t->post(); }), QString("T: Key violation"));
        // The refused row is still pending, so it is dropped before the table is closed and read
        // afresh.
        t->cancel();
        t->close();
        t->open();
        QCOMPARE(rows(*t), QStringList({"Суп", "суп"}));
    }

    // A field under a unique case-insensitive definition takes no value that
    // another row holds in another letter case, by a post or by a batch.
    void caseTwinsRefused() {
        auto t = keyed({"Молоко", "Мука"});
        t->close();
        // The definition is added while the table is closed, and the open that follows puts it
        // into force.
        t->indexDefs().push_back(
            {"", "Name", int(IndexOption::Unique) | int(IndexOption::CaseInsensitive)});
        t->open();
        const QString refused = "T: «Молоко» уже есть в таблице; «молоко» отличается от него "
                                "только регистром букв, а такие названия программа не различает. "
                                "Выберите другое название";
        t->append();
        t->fieldByName("Name").setValue("молоко");
        QCOMPARE(errorOf([&] { t->post(); }), refused);
        // A refused post leaves the new row pending with what was typed, so the user could correct
        // the name and post again.
        QCOMPARE(storetest::stateName(t->state()), QString("insert"));
        t->cancel();
        // The values stand in field order, Name, N, Cat. The last two may be null, so the name
        // alone is the reason for the refusal.
        const Row twin{Value("молоко"), Value(), Value()};
        QCOMPARE(errorOf([&] { t->storeRows({twin}, {}); }), refused);
        // Two new rows of one name in two letter cases: the second is refused, neither stored.
        QVERIFY(!errorOf([&] {
                     t->storeRows(
                         {{Value("Соль"), Value(), Value()}, {Value("СОЛЬ"), Value(), Value()}},
                         {});
                 }).isEmpty());
        // "Соль" is missing too, although it had no twin in the table: a batch is stored whole or
        // not at all.
        QCOMPARE(rows(*t), QStringList({"Молоко", "Мука"}));
        // Its own name in another letter case is the same row's.
        t->first();
        // The check must leave out the row being changed. Otherwise "МОЛОКО" would clash with the
        // "Молоко" it replaces and a name could not be recased.
        t->edit();
        t->fieldByName("Name").setValue("МОЛОКО");
        t->post();
        QCOMPARE(rows(*t), QStringList({"МОЛОКО", "Мука"}));
    }

    void fieldsComeFromTheFile() {
        auto t = keyed({"Квас"});
        t->close();
        // These definitions deliberately disagree with the stored table. On open the stored
        // columns replace them, so "Other" disappears and the three real fields come back with
        // their sizes and required marks.
        t->fieldDefs() = {{"Other", FieldType::Integer, 0, false}};
        t->open();
        QCOMPARE(t->fieldCount(), 3);
        QCOMPARE(t->fieldDef(0).size, 16);
        QVERIFY(t->fieldDef(0).required);
        QVERIFY(!t->fieldDef(2).required);
        QCOMPARE(current(*t), QString("Квас"));
        QCOMPARE(errorOf([&] { t->fieldByName("Other"); }), QString("T: Field 'Other' not found"));
    }

    void valuesKeepTheirTypes() {
        auto t = keyed({});
        t->append();
        // This has 22 characters for a field of 16; the text is cut to fit without an error.
        t->fieldByName("Name").setValue("Очень длинное название");
        t->fieldByName("N").setValue("42");
        t->post();
        QCOMPARE(current(*t), QString("Очень длинное на")); // 16 characters
        QCOMPARE(t->fieldByName("N").asInt(), 42);
        t->edit();
        // The failed conversion does not end the edit: the next lines still set the field and
        // post.
        QVERIFY(!errorOf([&] { t->fieldByName("N").setValue("сорок"); }).isEmpty());
        // N is not required, so a null can be stored. Reading it back as an integer then raises an
        // error instead of giving 0.
        t->fieldByName("N").setValue(Value());
        t->post();
        QCOMPARE(errorOf([&] { t->fieldByName("N").asInt(); }),
                 QString("Invalid variant type conversion"));
    }

    void valueConversions() {
        QCOMPARE(Value(std::int32_t(7)).asString(), QString("7"));
        QCOMPARE(Value("12").asInt(), 12);
        QCOMPARE(Value(2.5).asDouble(), 2.5);
        // A null operand makes the whole sum null, as in SQL; it is not taken for an empty text.
        QVERIFY((Value("a") + Value()).isNull());
        QCOMPARE((Value("a") + Value("b")).asString(), QString("ab"));
        QCOMPARE(errorOf([] { Value().asString(); }), QString("Invalid variant type conversion"));
        QCOMPARE(errorOf([] { Value().asDouble(); }), QString("Invalid variant type conversion"));
    }

    void postsAreStored() {
        {
            // The inner scope destroys this table before the second one opens, so what the second
            // shows has come from storage and not from the first one's memory.
            auto t = keyed({"Мука", "Яйцо"});
            t->edit();
            t->fieldByName("N").setValue(std::int32_t(350));
            t->post();
            t->next();
            t->remove();
        }
        Table again("T");
        place(again, "Things");
        again.open();
        QCOMPARE(rows(again), QStringList({"Мука"}));
        QCOMPARE(again.fieldByName("N").asInt(), 350);
    }

    // A change the row guard refuses, because another writer changed or
    // deleted the row, says which and carries each field's value as read,
    // as the change would have stored it and as stored now; the view shows
    // what is stored, and the same change made again is stored.
    void refusedChangeTellsItsValues_data() {
        // here and there are small commands for the two writers, either "delete" or "Field=value",
        // which the test splits at the equals sign.
        QTest::addColumn<QString>("here");       // "N=5", "delete"
        QTest::addColumn<QString>("there");      // "N=7", "Cat=y", "delete"
        QTest::addColumn<bool>("filtered");      // the view shows Cat x only
        QTest::addColumn<QString>("opening");    // %who: the other writer's words
        QTest::addColumn<QStringList>("fields"); // "name read>typed|stored", where any differ
        QTest::addColumn<bool>("gone");
        QTest::addColumn<bool>("shown");
        // N was read as 1, typed as 5 here and stored as 7 by the other writer, hence "N 1>5|7".
        // Name and Cat are equal in all three and are not listed.
        QTest::newRow("the same field on both")
            << "N=5"
            << "N=7" << false
            << "Строку изменили после того, как она была прочитана: её %changed; изменение не "
               "сохранено"
            << QStringList{"N 1>5|7"} << false << true;
        // The guard covers the row as a whole, so a change to a different field is a conflict too.
        // N shows "1>5|1" since the other writer left it alone.
        QTest::newRow("another field there")
            << "N=5"
            << "Cat=y" << false
            << "Строку изменили после того, как она была прочитана: её %changed; изменение не "
               "сохранено"
            << QStringList{"Cat x>x|y", "N 1>5|1"} << false << true;
        // Even the same new value is refused, because the stored 5 no longer equals the 1 that was
        // read.
        QTest::newRow("the same value on both")
            << "N=5"
            << "N=5" << false
            << "Строку изменили после того, как она была прочитана: её %changed; изменение не "
               "сохранено"
            << QStringList{"N 1>5|5"} << false << true;
        // The name is the key, yet the renamed row is still recognised as the same row and is not
        // reported as gone.
        QTest::newRow("renamed there")
            << "N=5"
            << "Name=A2" << false
            << "Строку изменили после того, как она была прочитана: её %changed; изменение не "
               "сохранено"
            << QStringList{"Name A>A|A2", "N 1>5|1"} << false << true;
        // With no stored row left, the stored side of each field is null, written "<>", so even
        // the fields untouched here differ.
        QTest::newRow("deleted there")
            << "N=5"
            << "delete" << false
            << "Строку изменили или удалили после того, как она была прочитана: её %deleted; "
               "изменение не сохранено"
            << QStringList{"Name A>A|<>", "Cat x>x|<>", "N 1>5|<>"} << true << false;
        QTest::newRow("a delete, changed there")
            << "delete"
            << "N=7" << false
            << "Строку изменили после того, как она была прочитана: её %changed; она не удалена"
            << QStringList{"N 1>1|7"} << false << true;
        // The row still exists, so gone is false, but its new Cat no longer passes the filter, so
        // shown is false.
        QTest::newRow("moved out of the view there")
            << "N=5"
            << "Cat=y" << true
            << "Строку изменили после того, как она была прочитана: её %changed; изменение не "
               "сохранено, и строки больше нет среди показанных"
            << QStringList{"Cat x>x|y", "N 1>5|1"} << false << false;
    }

    void refusedChangeTellsItsValues() {
        QFETCH(QString, here);
        QFETCH(QString, there);
        QFETCH(bool, filtered);
        QFETCH(QString, opening);
        QFETCH(QStringList, fields);
        QFETCH(bool, gone);
        QFETCH(bool, shown);
        auto t = keyed({"A", "B"}, {"x", "x"});
        // N gets a known value first, so that the conflict has a 1 to report as read.
        t->edit();
        t->fieldByName("N").setValue(std::int32_t(1));
        t->post();
        if (filtered) {
            t->setFilter("Cat", "x");
            t->setFiltered(true);
        }
        t->first();
        QCOMPARE(current(*t), QString("A"));

        // The other writer: the same file opened once more, or another
        // connection to the database.
        std::unique_ptr<TableEngine> otherEngine;
        // The table is declared after the engine it uses on the server, so it is destroyed before
        // that engine.
        Table other("Other");
        other.setTablePath(dir_->filePath("Things"));
        if (database_) {
            otherEngine = connectServer(database_->conninfo());
            other.setEngine(*otherEngine);
        } else {
            other.setEngine(fileEngine());
        }
        other.open();
        QVERIFY(other.locate("Name", QString("A"), false));

        const auto change = [&] {
            if (here == "delete") {
                t->remove();
                return;
            }
            t->fieldByName(here.section('=', 0, 0)).setValue(here.section('=', 1));
            t->post();
        };
        // The edit has to begin before the other writer's change, so that the later post works
        // from outdated values. A delete needs no edit and relies on the row as it was loaded.
        if (here != "delete")
            t->edit();
        if (there == "delete") {
            other.remove();
        } else {
            other.edit();
            other.fieldByName(there.section('=', 0, 0)).setValue(there.section('=', 1));
            other.post();
        }
        const DatabaseError e = storetest::failureOf(change);
        QCOMPARE(e.kind(), DatabaseError::Kind::Conflict);
        // The wording depends on the storage: for a file the other writer is another program, for
        // a server it is another workplace.
        const bool program = !database_;
        opening.replace("%changed",
                        program ? "изменила другая программа" : "изменили на другом рабочем месте");
        opening.replace("%deleted",
                        program ? "удалила другая программа" : "удалили на другом рабочем месте");
        QCOMPARE(e.message(), "T: " + opening);
        const RowConflict* c = rowConflict(e);
        QVERIFY(c);
        QCOMPARE(c->table, QString("T"));
        QCOMPARE(c->byProgram, program);
        QCOMPARE(c->gone, gone);
        QCOMPARE(c->shown, shown);
        QCOMPARE(c->change,
                 here == "delete" ? RowConflict::Change::Delete : RowConflict::Change::Post);
        // asString() raises an error on a null, so nulls get a mark of their own.
        const auto text = [](const Value& v) { return v.isNull() ? QString("<>") : v.asString(); };
        QStringList told;
        for (const RowConflict::Field& f : c->fields)
            if (!(f.read == f.typed && f.typed == f.stored))
                told << QString("%1 %2>%3|%4")
                            .arg(f.name, text(f.read), text(f.typed), text(f.stored));
        QCOMPARE(told, fields);

        // The view shows what is stored now, nothing pending.
        QCOMPARE(t->state(), Table::State::Browse);
        // A row renamed there is looked for under its new name, which the other table still stands
        // on; a deleted row has to be looked for as "A".
        QCOMPARE(rows(*t).contains(gone ? "A" : current(other)), shown);
        if (!shown)
            return;
        QCOMPARE(current(*t), current(other));
        QCOMPARE(current(*t, "N"), current(other, "N"));
        QCOMPARE(current(*t, "Cat"), current(other, "Cat"));
        // The same change once more is stored.
        if (here != "delete")
            t->edit();
        // The refusal has refreshed the row, so the guard now compares with the current values and
        // lets the same change through.
        change();
        Table check("Check");
        place(check, "Things");
        check.open();
        if (here == "delete") {
            QCOMPARE(rows(check), QStringList{"B"});
        } else {
            // The row is found by its present name, because the other writer may have renamed it
            // to "A2".
            QVERIFY(check.locate("Name", current(*t), false));
            QCOMPARE(current(check, "N"), here.section('=', 1));
        }
    }

    void largeTableBeyondTheRowCache() {
        if (onServer())
            QSKIP("writes the table file directly; tst_server fills a table on the server");
        auto t = keyed({});
        t->close();
        {
            // The connection lives in this block and is gone before the table opens again.
            sql::Connection conn(t->fileName(), sql::Connection::Mode::OpenExisting);
            sql::Transaction tx(conn);
            sql::Statement st(conn, "INSERT INTO Things (Name, N) VALUES (?1, ?2)");
            for (int i = 0; i < 9000; ++i) {
                // SQLite takes new bindings only after a statement that has run is reset.
                st.reset();
                // Padding to five digits makes text order equal number order, so the row at
                // position i holds N = i, which the checks below rely on.
                st.bind(1, QString("Строка %1").arg(i, 5, 10, QChar('0')));
                st.bind(2, std::int32_t(i));
                st.run();
            }
            tx.commit();
        }
        t->open();
        // The positions jump back and forth, so that rows are not simply reached one after
        // another.
        for (int i : {4500, 17, 8999, 6001}) {
            QVERIFY(t->locate("Name", QString("СТРОКА %1").arg(i, 5, 10, QChar('0')), true));
            QCOMPARE(t->fieldByName("N").asInt(), i);
            QCOMPARE(t->currentRow(), i);
        }
        t->moveToRow(8000);
        t->edit();
        t->fieldByName("Name").setValue("Яяяя"); // sorts last
        t->post();
        // The renamed row leaves position 8000 for the last one, 8999. The rows behind it move up
        // by one, so 8000 now holds number 8001 while 7999 is untouched.
        QCOMPARE(t->currentRow(), 8999);
        QCOMPARE(t->rowValue(7999, 0).asString(), QString("Строка 07999"));
        QCOMPARE(t->rowValue(8000, 0).asString(), QString("Строка 08001"));
    }
};

QTEST_GUILESS_MAIN(TestStoreRows)
#include "tst_store_rows.moc"
