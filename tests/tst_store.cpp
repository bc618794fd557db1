// The table layer: states, current row, events, errors, filter and storage.
#include "Connection.h"
#include "DatabaseError.h"
#include "Numbers.h"
#include "Table.h"
#include "TestUtil.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString stateName(Table::State s) {
    switch (s) {
    case Table::State::Inactive:
        return "inactive";
    case Table::State::Browse:
        return "browse";
    case Table::State::Edit:
        return "edit";
    case Table::State::Insert:
        return "insert";
    }
    return {};
}

} // namespace

class TestStore : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QStringList log_;

    // A keyed table "T": Name (16, required, primary key), Cat (10), N (integer).
    std::unique_ptr<Table> keyed(const QStringList& names, const QStringList& cats = {}) {
        auto t = std::make_unique<Table>("T");
        t->setTablePath(dir_->filePath("Things"));
        t->fieldDefs() = {{"Name", FieldType::String, 16, true},
                          {"Cat", FieldType::String, 10, false},
                          {"N", FieldType::Integer, 0, false}};
        t->indexDefs() = {{"", "Name", int(IndexOption::Primary) | int(IndexOption::Unique)}};
        if (!t->exists())
            t->create();
        t->open();
        for (int i = 0; i < names.size(); ++i) {
            t->append();
            t->fieldByName("Name").setValue(names[i]);
            if (i < cats.size())
                t->fieldByName("Cat").setValue(cats[i]);
            t->post();
        }
        t->first();
        hook(*t);
        return t;
    }

    // An unkeyed table "R" in insertion order: Dish (32, required), Product (16, required), Count.
    std::unique_ptr<Table> unkeyed(const QList<QPair<QString, QString>>& rows) {
        auto t = std::make_unique<Table>("R");
        t->setTablePath(dir_->filePath("Lines"));
        t->fieldDefs() = {{"Dish", FieldType::String, 32, true},
                          {"Product", FieldType::String, 16, true},
                          {"Count", FieldType::Float, 0, true}};
        if (!t->exists())
            t->create();
        t->open();
        for (const auto& [dish, product] : rows) {
            t->append();
            t->fieldByName("Dish").setValue(dish);
            t->fieldByName("Product").setValue(product);
            t->fieldByName("Count").setValue(1.0);
            t->post();
        }
        t->first();
        hook(*t);
        return t;
    }

    void hook(Table& t) {
        log_.clear();
        t.AfterScroll = [this](Table&) { log_ << "scroll"; };
        t.AfterInsert = [this](Table&) { log_ << "insert"; };
        t.AfterPost = [this](Table&) { log_ << "post"; };
        t.BeforeDelete = [this](Table&) { log_ << "delete"; };
    }

    static QStringList rows(Table& t, const QString& field = "Name") {
        QStringList out;
        const int f = t.fieldIndex(field);
        for (int r = 0; r < t.rowCount(); ++r) {
            const Value v = t.rowValue(r, f);
            out << (v.isNull() ? QString("<>") : v.asString());
        }
        return out;
    }

    static QString current(Table& t, const QString& field = "Name") {
        const Value v = t.fieldByName(field).value();
        return v.isNull() ? QString("<>") : v.asString();
    }

    // Runs one step of a scripted sequence; returns the error text, if any.
    static QString step(Table& t, const QString& op) {
        return errorOf([&] {
            const QString verb = op.section(' ', 0, 0);
            const QString arg = op.section(' ', 1);
            if (verb == "first")
                t.first();
            else if (verb == "next")
                t.next();
            else if (verb == "prior")
                t.prior();
            else if (verb == "edit")
                t.edit();
            else if (verb == "insert")
                t.insert();
            else if (verb == "append")
                t.append();
            else if (verb == "post")
                t.post();
            else if (verb == "cancel")
                t.cancel();
            else if (verb == "delete")
                t.remove();
            else if (verb == "refresh")
                t.refresh();
            else if (verb == "set")
                t.fieldByName(arg.section('=', 0, 0)).setValue(arg.section('=', 1));
            else if (verb == "locate")
                t.locate("Name", arg, true);
            else if (verb == "filter")
                t.setFilter("Cat", arg);
            else if (verb == "filtered")
                t.setFiltered(arg == "on");
            else
                QFAIL(qPrintable("unknown step " + op));
        });
    }

private slots:
    // Text to a whole number follows one rule wherever it is read: a text set
    // into an integer field, and a text value read as an integer.
    void wholeNumbersOneRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("number");
        QTest::newRow("plain") << "42" << true << 42;
        QTest::newRow("blanks around") << "  -7 " << true << -7;
        QTest::newRow("plus sign") << "+5" << true << 5;
        QTest::newRow("lowest") << "-2147483648" << true << int(-2147483648LL);
        QTest::newRow("past the highest") << "2147483648" << false << 0;
        QTest::newRow("a NUL inside") << QString("12") + QChar(0) + "34" << false << 0;
        QTest::newRow("a decimal point") << "1.0" << false << 0;
        QTest::newRow("a sign alone") << "-" << false << 0;
        QTest::newRow("a blank inside") << "1 2" << false << 0;
    }
    void wholeNumbersOneRule() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, number);
        const auto parsed = numbers::parseInt(text);
        QCOMPARE(parsed.has_value(), valid);
        const QString read = errorOf([&] { QCOMPARE(Value(text).asInt(), number); });
        QCOMPARE(read.isEmpty(), valid);
        auto t = keyed({"A"});
        t->edit();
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
        QTest::newRow("two separators") << "1,234.5" << false << 0.0;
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

    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        log_.clear();
    }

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
        QTest::newRow("next past eof does nothing") << "next;next;next;next"
                                                    << "scroll,scroll,scroll"
                                                    << "browse"
                                                    << "C"
                                                    << "A,B,C"
                                                    << "";
        QTest::newRow("edit and post renames, row follows its key") << "edit;set Name=Bb;post"
                                                                    << "post"
                                                                    << "browse"
                                                                    << "Bb"
                                                                    << "B,Bb,C"
                                                                    << "";
        QTest::newRow("edit without change posts on request") << "edit;post"
                                                              << "post"
                                                              << "browse"
                                                              << "A"
                                                              << "A,B,C"
                                                              << "";
        QTest::newRow("insert starts an empty row at the current one") << "next;insert"
                                                                       << "scroll,insert,scroll"
                                                                       << "insert"
                                                                       << "<>"
                                                                       << "A,<>,B,C"
                                                                       << "";
        QTest::newRow("untouched insert is dropped by a move") << "insert;next"
                                                               << "insert,scroll,scroll,scroll"
                                                               << "browse"
                                                               << "B"
                                                               << "A,B,C"
                                                               << "";
        QTest::newRow("changed insert is posted by a move") << "insert;set Name=AA;next"
                                                            << "insert,scroll,post,scroll"
                                                            << "browse"
                                                            << "B"
                                                            << "A,AA,B,C"
                                                            << "";
        QTest::newRow("changed edit is posted by a move") << "edit;set N=7;next"
                                                          << "post,scroll"
                                                          << "browse"
                                                          << "B"
                                                          << "A,B,C"
                                                          << "";
        QTest::newRow("untouched edit is dropped by a move") << "edit;next"
                                                             << "scroll"
                                                             << "browse"
                                                             << "B"
                                                             << "A,B,C"
                                                             << "";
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
        QTest::newRow("delete of the last row makes the previous current")
            << "next;next;delete"
            << "scroll,scroll,delete,scroll"
            << "browse"
            << "B"
            << "A,B"
            << "";
        QTest::newRow("delete while inserting cancels") << "insert;delete"
                                                        << "insert,scroll,scroll"
                                                        << "browse"
                                                        << "A"
                                                        << "A,B,C"
                                                        << "";
        QTest::newRow("delete while editing drops the change") << "edit;set Name=Q;delete"
                                                               << "delete,scroll"
                                                               << "browse"
                                                               << "B"
                                                               << "B,C"
                                                               << "";
        QTest::newRow("cancel of an edit restores and does not scroll") << "edit;set Name=Q;cancel"
                                                                        << ""
                                                                        << "browse"
                                                                        << "A"
                                                                        << "A,B,C"
                                                                        << "";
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
        QTest::newRow("edit in edit does nothing") << "edit;set Name=Q;edit"
                                                   << ""
                                                   << "edit"
                                                   << "Q"
                                                   << "Q,B,C"
                                                   << "";
        QTest::newRow("append adds at the end") << "append;set Name=Z;post"
                                                << "insert,scroll,post"
                                                << "browse"
                                                << "Z"
                                                << "A,B,C,Z"
                                                << "";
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
        QTest::newRow("required field, row stays") << "insert;set N=5;post"
                                                   << "insert,scroll"
                                                   << "insert"
                                                   << "<>"
                                                   << "<>,A,B,C"
                                                   << "Field 'Name' must have a value";
        QTest::newRow("move with a row that cannot be stored stays")
            << "insert;set N=5;next"
            << "insert,scroll"
            << "insert"
            << "<>"
            << "<>,A,B,C"
            << "Field 'Name' must have a value";
        QTest::newRow("duplicate key, row stays in edit") << "edit;set Name=B;post"
                                                          << ""
                                                          << "edit"
                                                          << "B"
                                                          << "B,B,C"
                                                          << "T: Key violation";
        QTest::newRow("letter case makes another key") << "edit;set Name=a;post"
                                                       << "post"
                                                       << "browse"
                                                       << "a"
                                                       << "B,C,a"
                                                       << "";
        QTest::newRow("unknown field") << "set Nope=1"
                                       << ""
                                       << "browse"
                                       << "A"
                                       << "A,B,C"
                                       << "T: Field 'Nope' not found";
        QTest::newRow("locate ignores letter case") << "locate c"
                                                    << "scroll"
                                                    << "browse"
                                                    << "C"
                                                    << "A,B,C"
                                                    << "";
        QTest::newRow("locate not found stays") << "locate Cc"
                                                << ""
                                                << "browse"
                                                << "A"
                                                << "A,B,C"
                                                << "";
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
        QTest::newRow("filtered switch shows the first matching row") << "next;filter X;filtered on"
                                                                      << "scroll,scroll"
                                                                      << "browse"
                                                                      << "A"
                                                                      << "A,C"
                                                                      << "";
        QTest::newRow("a posted row that leaves the view: the next becomes current")
            << "filter x;filtered on;edit;set Cat=y;post"
            << "scroll,post"
            << "browse"
            << "C"
            << "C"
            << "";
        QTest::newRow("filter change on the filtered view moves to the first row")
            << "filter x;filtered on;next;filter Y"
            << "scroll,scroll,scroll"
            << "browse"
            << "B"
            << "B"
            << "";
        QTest::newRow("filtered off shows every row") << "filter y;filtered on;filtered off"
                                                      << "scroll,scroll"
                                                      << "browse"
                                                      << "A"
                                                      << "A,B,C"
                                                      << "";
    }

    void stateMachine() {
        QFETCH(QString, ops);
        QFETCH(QString, events);
        QFETCH(QString, state);
        QFETCH(QString, current);
        QFETCH(QString, rows);
        QFETCH(QString, error);

        auto t = keyed({"A", "B", "C"}, {"x", "y", "x"});
        QString lastError;
        for (const QString& op : ops.split(';', Qt::SkipEmptyParts)) {
            const QString e = step(*t, op);
            if (!e.isEmpty())
                lastError = e;
        }
        QCOMPARE(lastError, error);
        QCOMPARE(log_.join(','), events);
        QCOMPARE(stateName(t->state()), state);
        QCOMPARE(this->current(*t), current);
        QCOMPARE(this->rows(*t).join(','), rows);
    }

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

    void closedTable() {
        Table t("ProductsTbl");
        t.setTablePath(dir_->filePath("Products"));
        const QString closed = "ProductsTbl: Cannot perform this operation on a closed dataset";
        QCOMPARE(errorOf([&] { t.first(); }), closed);
        QCOMPARE(errorOf([&] { t.edit(); }), closed);
        QCOMPARE(errorOf([&] { t.insert(); }), closed);
        QCOMPARE(errorOf([&] { t.post(); }), closed);
        QCOMPARE(errorOf([&] { t.remove(); }), closed);
        QCOMPARE(errorOf([&] { t.fieldByName("Name"); }),
                 QString("ProductsTbl: Field 'Name' not found"));
        QVERIFY(!errorOf([&] { t.open(); }).isEmpty());
        QVERIFY(!t.isOpen());
        QVERIFY(!QFile::exists(t.fileName()));
    }

    void afterPostSeesSettledRow() {
        auto t = keyed({"A", "B"});
        QString seen;
        t->AfterPost = [&](Table& tbl) {
            seen = tbl.postedValue("Name").asString() + "/" + current(tbl) + "/" +
                   (tbl.postedRowIsCurrent() ? "here" : "gone");
        };
        t->edit();
        t->fieldByName("Name").setValue("Zz");
        t->post();
        QCOMPARE(seen, QString("Zz/Zz/here"));
    }

    void afterInsertValueCountsAsChange() {
        auto t = unkeyed({{"Суп", "Соль"}});
        t->AfterInsert = [](Table& tbl) { tbl.fieldByName("Dish").setValue("Суп"); };
        t->insert();
        QVERIFY(t->modified());
        // Moving off posts the row, which lacks its product.
        QCOMPARE(errorOf([&] { t->next(); }), QString("Field 'Product' must have a value"));
        QCOMPARE(t->state(), Table::State::Insert);
        t->fieldByName("Product").setValue("Перец");
        t->fieldByName("Count").setValue(2.0);
        t->next();
        // Rows without a key keep insertion order: the new row stands last.
        QCOMPARE(rows(*t, "Product"), QStringList({"Соль", "Перец"}));
    }

    void handlersNest() {
        auto a = keyed({"A", "B"});
        auto r = unkeyed({{"A", "x"}, {"B", "y"}, {"b", "z"}});
        r->setFilter("Dish", "A");
        r->setFiltered(true);
        QStringList seen;
        a->AfterScroll = [&](Table& tbl) {
            r->setFilter("Dish", current(tbl));
            seen << current(tbl) + ":" + rows(*r, "Product").join('+');
        };
        r->AfterScroll = [&](Table&) { seen << "r"; };
        a->next();
        QCOMPARE(seen.join(','), QString("r,B:y+z"));
    }

    void filterAndLocate_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("cyrillic letter case") << "суп" << QStringList{"1", "2"};
        QTest::newRow("upper case query") << "БОРЩ \"УКРАИНСКИЙ\"" << QStringList{"3"};
        QTest::newRow("asterisk is a character") << "Пирог*" << QStringList{"4"};
        QTest::newRow("whole value, not a prefix") << "Пирог" << QStringList{};
        QTest::newRow("apostrophe") << "о'генри" << QStringList{"6"};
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
        r->edit();
        r->fieldByName("Count").setValue(7.0);
        log_.clear();
        // Rows outside the view count too; the pending row is stored first.
        QCOMPARE(r->updateWhere("Dish", "суп", "Dish", "Щи"), 3);
        QCOMPARE(log_.join(','), QString("post,scroll"));
        QCOMPARE(r->fieldByName("Count").asDouble(), 7.0);
        r->setFiltered(false);
        QCOMPARE(rows(*r, "Dish"), QStringList({"Щи", "Борщ", "Щи", "Щи", "Суп*"}));
        QCOMPARE(r->removeWhere("Dish", "щи"), 3);
        QCOMPARE(rows(*r, "Product"), QStringList({"2", "5"}));
        QCOMPARE(r->removeWhere("Dish", "нет такого"), 0);
        QCOMPARE(errorOf([&] { r->updateWhere("Dish", "Борщ", "Dish", Value()); }),
                 QString("Field 'Dish' must have a value"));
        QCOMPARE(rows(*r, "Dish"), QStringList({"Борщ", "Суп*"}));
    }

    void prefixSearch_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("row");
        // Rows in key order: Масло, Мука, Яйцо, молоко, молоко%
        QTest::newRow("first in table order, letter case ignored") << "м" << 0;
        QTest::newRow("lower-case row found by upper-case text") << "МОЛ" << 3;
        QTest::newRow("longer prefix") << "мук" << 1;
        QTest::newRow("whole name") << "яйцо" << 2;
        QTest::newRow("percent is a character") << "молоко%" << 4;
        QTest::newRow("nothing") << "х" << -1;
    }

    void prefixSearch() {
        QFETCH(QString, prefix);
        QFETCH(int, row);
        auto t = keyed({"Мука", "молоко", "Яйцо", "Масло", "молоко%"});
        QCOMPARE(rows(*t), QStringList({"Масло", "Мука", "Яйцо", "молоко", "молоко%"}));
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
        QCOMPARE(errorOf([&] { t->post(); }), QString("T: Key violation"));
        t->cancel();
        t->close();
        t->open();
        QCOMPARE(rows(*t), QStringList({"Суп", "суп"}));
    }

    void fieldsComeFromTheFile() {
        auto t = keyed({"Квас"});
        t->close();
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
        t->fieldByName("Name").setValue("Очень длинное название");
        t->fieldByName("N").setValue("42");
        t->post();
        QCOMPARE(current(*t), QString("Очень длинное на")); // 16 characters
        QCOMPARE(t->fieldByName("N").asInt(), 42);
        t->edit();
        QVERIFY(!errorOf([&] { t->fieldByName("N").setValue("сорок"); }).isEmpty());
        t->fieldByName("N").setValue(Value());
        t->post();
        QCOMPARE(errorOf([&] { t->fieldByName("N").asInt(); }),
                 QString("Invalid variant type conversion"));
    }

    void valueConversions() {
        QCOMPARE(Value(std::int32_t(7)).asString(), QString("7"));
        QCOMPARE(Value("12").asInt(), 12);
        QCOMPARE(Value(2.5).asDouble(), 2.5);
        QVERIFY((Value("a") + Value()).isNull());
        QCOMPARE((Value("a") + Value("b")).asString(), QString("ab"));
        QCOMPARE(errorOf([] { Value().asString(); }), QString("Invalid variant type conversion"));
        QCOMPARE(errorOf([] { Value().asDouble(); }), QString("Invalid variant type conversion"));
    }

    void postsAreStored() {
        {
            auto t = keyed({"Мука", "Яйцо"});
            t->edit();
            t->fieldByName("N").setValue(std::int32_t(350));
            t->post();
            t->next();
            t->remove();
        }
        Table again("T");
        again.setTablePath(dir_->filePath("Things"));
        again.open();
        QCOMPARE(rows(again), QStringList({"Мука"}));
        QCOMPARE(again.fieldByName("N").asInt(), 350);
    }

    void largeTableBeyondTheRowCache() {
        auto t = keyed({});
        t->close();
        {
            sql::Connection conn(t->fileName(), sql::Connection::Mode::OpenExisting);
            sql::Transaction tx(conn);
            sql::Statement st(conn, "INSERT INTO Things (Name, N) VALUES (?1, ?2)");
            for (int i = 0; i < 9000; ++i) {
                st.reset();
                st.bind(1, QString("Строка %1").arg(i, 5, 10, QChar('0')));
                st.bind(2, std::int32_t(i));
                st.run();
            }
            tx.commit();
        }
        t->open();
        for (int i : {4500, 17, 8999, 6001}) {
            QVERIFY(t->locate("Name", QString("СТРОКА %1").arg(i, 5, 10, QChar('0')), true));
            QCOMPARE(t->fieldByName("N").asInt(), i);
            QCOMPARE(t->currentRow(), i);
        }
        t->moveToRow(8000);
        t->edit();
        t->fieldByName("Name").setValue("Яяяя"); // sorts last
        t->post();
        QCOMPARE(t->currentRow(), 8999);
        QCOMPARE(t->rowValue(7999, 0).asString(), QString("Строка 07999"));
        QCOMPARE(t->rowValue(8000, 0).asString(), QString("Строка 08001"));
    }

    void closeDropsPendingChange() {
        auto t = keyed({"A"});
        t->edit();
        t->fieldByName("Name").setValue("Q");
        t->close();
        t->open();
        QCOMPARE(rows(*t), QStringList({"A"}));
    }
};

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
