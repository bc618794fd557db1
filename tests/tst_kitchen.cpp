// The lines of a dish for a number of persons, walked three ways: as the
// report walks the window's tables (moving them), as the exports walk them
// (leaving them where they stand), and from rows read at once (the menu of
// dishes). Each must give the same lines, stop at the same missing product,
// and find each product by the same rule.
#include "kitchen/DishLines.h"
#include "kitchen/StoredDishes.h"
#include "kitchen/TableRows.h"
#include "sqlite/SqliteEngine.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Selects which reader of the tables a data row exercises. The same expected lines are run against
// each value, so a difference between the readers shows up as a failed row that carries the walk's
// name.
enum class Walk { Report, View, Stored };

// Gives the ending of a data row's tag, such as "three batches, view". The return after the switch
// is reached only by a value outside the enumerators.
const char* walkName(Walk w) {
    switch (w) {
    case Walk::Report:
        return "report";
    case Walk::View:
        return "view";
    case Walk::Stored:
        return "stored";
    }
    return "";
}

} // namespace

// Lets QTest carry Walk as a column type through addColumn and QFETCH. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Walk)

class TestKitchen : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The tables are declared after dir_ and so are destroyed before it; the directory, with the
    // table files in it, is removed last.
    Table products_{QStringLiteral("ProductsTbl")};
    Table dishes_{QStringLiteral("DishesTbl")};
    Table recipes_{QStringLiteral("RecipesTbl")};

    // Creates one table file under the temporary directory and leaves it open for all the tests.
    // The field and index definitions must be in place before create(), which builds the table
    // from them.
    void make(Table& t, const QString& path, std::vector<FieldDef> fields,
              std::vector<IndexDef> indexes) {
        t.setEngine(fileEngine());
        t.setTablePath(dir_.filePath(path));
        t.fieldDefs() = std::move(fields);
        t.indexDefs() = std::move(indexes);
        t.create();
        t.open();
    }

    // Appends one record, taking the values by position, so their order must follow the table's
    // field definitions. A null value is not set at all, which is how a product comes to have no
    // energy figure.
    static void add(Table& t, const QList<Value>& values) {
        t.append();
        for (int i = 0; i < values.size(); ++i)
            if (!values[i].isNull())
                t.setValue(i, values[i]);
        t.post();
    }

private slots:
    // Runs once before the tests, which share these records and only move the cursors and change
    // the recipe filter. A test that altered a record would change what the later ones see.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // The key has no CaseInsensitive option, so Соль and СОЛЬ can both be stored as separate
        // products, while the ByName index over the same field ignores letter case.
        const int key = int(IndexOption::Primary) | int(IndexOption::Unique);
        const int folded = int(IndexOption::CaseInsensitive);
        make(products_, "Products",
             {{"Name", FieldType::String, 16, true},
              {"Unit", FieldType::String, 2, true},
              {"Price", FieldType::Currency, 0, true},
              {"Energy", FieldType::Integer, 0, false}},
             {{QString(), "Name", key}, {"ByName", "Name", folded}});
        make(dishes_, "Dishes",
             {{"Name", FieldType::String, 32, true},
              {"Portions", FieldType::Integer, 0, true},
              {"Category", FieldType::String, 10, true}},
             {{QString(), "Name", key}, {"ByCategory", "Category", folded}});
        // No unique key here: a dish has as many rows as it has products, tied together by the
        // Dish field alone.
        make(recipes_, "Recipes",
             {{"Dish", FieldType::String, 32, true},
              {"Product", FieldType::String, 16, true},
              {"Count", FieldType::Float, 0, true}},
             {{"ByDish", "Dish", folded}});
        add(products_, {"Мука", "кг", 30.0, std::int32_t(3640)});
        add(products_, {"Молоко", "л", 25.5, std::int32_t(600)});
        add(products_, {"Яйцо", "шт", 4.15, Value()});
        add(products_, {"Соль", "кг", 20.0, Value()});
        add(products_, {"СОЛЬ", "уп", 10.0, Value()}); // before Соль in the table's order
        add(products_, {"Икра", "кг", 1e14, Value()}); // a cost past what ticks hold
        add(dishes_, {"Блины", std::int32_t(4), "второе"});
        add(dishes_, {"Суп", std::int32_t(3), "первое"});
        add(dishes_, {"Пусто", std::int32_t(1), "десерт"});
        add(dishes_, {"Соленье", std::int32_t(1), "закуска"});
        add(dishes_, {"Банкет", std::int32_t(1), "закуска"});
        add(dishes_, {"Ничто", std::int32_t(0), "закуска"});
        // The rows of Блины and Суп are interleaved, so a walk that failed to select by dish would
        // show up at once in the lines. The product is spelt "мука" here, yet the expected line
        // prints Мука, the spelling of the products table.
        add(recipes_, {"Блины", "мука", 0.5});
        add(recipes_, {"Суп", "Мука", 0.25});
        add(recipes_, {"Блины", "Молоко", 1.0});
        add(recipes_, {"Суп", "Сыр", 1.0});
        add(recipes_, {"Суп", "Молоко", 1.0});
        add(recipes_, {"блины", "Яйцо", 2.0}); // the dish's rows are found with letter case ignored
        add(recipes_, {"Соленье", "соль", 2.0});
        add(recipes_, {"Банкет", "Икра", 1e6});
        // Filtering is switched on once; from here each test only has to set the dish to filter
        // by.
        recipes_.setFiltered(true);
    }

    void linesOfADish_data() {
        QTest::addColumn<Walk>("walk");
        QTest::addColumn<QString>("dish");
        QTest::addColumn<int>("persons");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<int>>("energy"); // per line; -1: none
        for (Walk w : {Walk::Report, Walk::View, Walk::Stored}) {
            // Starts a row with its tag and the walk already filled in, so callers stream from the
            // dish column on. The return type is spelt out because a plain lambda would return by
            // value, and QTestData cannot be copied.
            const auto row = [w](const char* name) -> QTestData& {
                return QTest::addRow("%s, %s", name, walkName(w)) << w;
            };
            // Batches are rounded up: 10 persons at 4 portions each need 3. Мука is then 0.5 * 3 =
            // 1.5 кг at 30.00, which costs 45.00, and the sum is 45.00 + 76.50 + 24.90 = 146.40.
            row("three batches") << "Блины" << 10
                                 << QStringList{"ГОТОВИМ: Блины",
                                                "Порций на 10 персон: 3",
                                                "",
                                                "Мука             ..    1.5 кг ..  45.00",
                                                "Молоко           ..    3.0 л  ..  76.50",
                                                "Яйцо             ..    6.0 шт ..  24.90",
                                                "",
                                                "Сумма: 146.40 руб"}
                                 << QString() << QList<int>{3640, 600, -1};
            // An exact division adds no spare batch: 8 persons at 4 portions give 2.
            row("two batches") << "Блины" << 8
                               << QStringList{"ГОТОВИМ: Блины",
                                              "Порций на 8 персон: 2",
                                              "",
                                              "Мука             ..    1.0 кг ..  30.00",
                                              "Молоко           ..    2.0 л  ..  51.00",
                                              "Яйцо             ..    4.0 шт ..  16.60",
                                              "",
                                              "Сумма: 97.60 руб"}
                               << QString() << QList<int>{3640, 600, -1};
            // The cost comes from the unrounded amount: 0.25 кг prints as 0.3 but costs 0.25 * 30
            // = 7.50. Сыр is not among the products, so the walk ends there: the Молоко row after
            // it gives no line, and no sum is printed.
            row("missing product") << "Суп" << 1
                                   << QStringList{"ГОТОВИМ: Суп",
                                                  "Порций на 1 персон: 1",
                                                  "",
                                                  "Мука             ..    0.3 кг ..   7.50",
                                                  "ОШИБКА!!!",
                                                  "Нет данных о необходимом продукте: Сыр"}
                                   << "Нет данных о необходимом продукте: Сыр" << QList<int>{3640};
            // A dish without recipe rows is not an error: the walk completes with a zero sum, and
            // both blank lines stay.
            row("no rows") << "Пусто" << 5
                           << QStringList{"ГОТОВИМ: Пусто", "Порций на 5 персон: 5", "", "",
                                          "Сумма: 0.00 руб"}
                           << QString() << QList<int>{};
            // "соль" matches two products when letter case is ignored, and the first in the
            // table's order wins: 2 * 10.00 = 20.00. Taking Соль instead would give 40.00.
            row("first of two spellings")
                << "Соленье" << 1 << QStringList{"ГОТОВИМ: Соленье",
                                                 "Порций на 1 персон: 1",
                                                 "",
                                                 "СОЛЬ             ..    2.0 уп ..  20.00",
                                                 "",
                                                 "Сумма: 20.00 руб"}
                << QString() << QList<int>{-1};
        }
    }

    void linesOfADish() {
        QFETCH(Walk, walk);
        QFETCH(QString, dish);
        QFETCH(int, persons);
        QFETCH(QStringList, lines);
        QFETCH(QString, error);
        QFETCH(QList<int>, energy);

        // The View and Report rows are given no dish name: the current record of dishes_ and the
        // recipe filter tell them which dish to walk. The stored walk is asked by name.
        QVERIFY(dishes_.locate("Name", dish, false));
        recipes_.setFilter("Dish", dish);
        std::optional<kitchen::DishLines> walked;
        QString stopped;
        if (walk == Walk::Stored) {
            const kitchen::StoredDishes stored(dishes_, recipes_, products_, {dish});
            // The '.' is the decimal separator, passed in so that the figures match the expected
            // text.
            kitchen::WalkedDish w = stored.walk(dish, persons, '.');
            walked = std::move(w.lines);
            stopped = w.error;
        } else if (walk == Walk::View) {
            kitchen::ViewRows rows(dishes_, recipes_, products_);
            kitchen::WalkedDish w = kitchen::walkDish(rows, persons, '.');
            walked = std::move(w.lines);
            stopped = w.error;
        } else {
            kitchen::ReportRows rows(dishes_, recipes_, products_);
            // The report's way drives DishLines directly, without walkDish: portions and persons
            // go in at construction, walk() returns nothing, and the reason for stopping is asked
            // for afterwards.
            walked.emplace(dishes_.fieldByName("Portions").asInt(), persons, '.');
            walked->walk(rows);
            stopped = walked->stopReason();
        }
        QVERIFY(walked);
        QCOMPARE(walked->estimate().report(), lines);
        QCOMPARE(stopped, error);
        QCOMPARE(walked->complete(), error.isEmpty());
        QList<int> gotEnergy;
        // Energy holds one optional entry for each product line written; an absent one becomes -1
        // to match the expected column.
        for (const auto& e : walked->energy())
            gotEnergy << (e ? *e : -1);
        QCOMPARE(gotEnergy, energy);
        if (walk == Walk::Report && !energy.isEmpty()) {
            // The report leaves the products table at the last product it found.
            const QString last = lines.at(3 + energy.size() - 1).left(16).trimmed();
            QCOMPARE(products_.fieldByName("Name").asString(), last);
        }
    }

    // A figure the estimate cannot count (no portions, a cost past what ticks
    // hold) stops the walk with the estimate's own text as its error, the
    // lines so far kept, never as an error thrown at the exports or the menu.
    void uncountedFigureStopsTheWalk_data() {
        QTest::addColumn<Walk>("walk");
        QTest::addColumn<QString>("dish");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("lines"); // empty: none, the walk failed before its heading
        // Report is left out, since only these two walks hand back a WalkedDish with an error text
        // to check.
        for (Walk w : {Walk::View, Walk::Stored}) {
            // Ничто has 0 portions, so the number of batches cannot be worked out and not even the
            // heading is produced.
            QTest::addRow("no portions, %s", walkName(w)) << w << "Ничто"
                                                          << "Division by zero" << QStringList();
            // The price of 1e14 is stored without trouble; it is the cost, 1e6 * 1e14 = 1e20, that
            // cannot be held. This is the dish's first product, so only the heading lines remain.
            QTest::addRow("cost past the ticks, %s", walkName(w))
                << w << "Банкет"
                << "Invalid floating point operation"
                << QStringList{"ГОТОВИМ: Банкет", "Порций на 1 персон: 1", ""};
        }
    }
    void uncountedFigureStopsTheWalk() {
        QFETCH(Walk, walk);
        QFETCH(QString, dish);
        QFETCH(QString, error);
        QFETCH(QStringList, lines);

        QVERIFY(dishes_.locate("Name", dish, false));
        recipes_.setFilter("Dish", dish);
        // Calling the lambda on the spot lets one const result come from either branch. The reader
        // objects are gone by the time it is checked, so the result has to stand on its own.
        const kitchen::WalkedDish w = [&] {
            if (walk == Walk::Stored)
                return kitchen::StoredDishes(dishes_, recipes_, products_, {dish})
                    .walk(dish, 1, '.');
            kitchen::ViewRows rows(dishes_, recipes_, products_);
            return kitchen::walkDish(rows, 1, '.');
        }();
        QCOMPARE(w.error, error);
        QVERIFY(!w.complete());
        // An estimate must exist exactly when lines are expected; the check below then avoids
        // reading an empty optional.
        QCOMPARE(w.lines.has_value(), !lines.isEmpty());
        if (w.lines)
            QCOMPARE(w.lines->estimate().report(), lines);
    }

    // A dish of the menu that is not in the catalogue (its name as the key has
    // it, letter case counting) stops its walk before any line.
    void stopsBeforeTheLines_data() {
        QTest::addColumn<QString>("dish");
        QTest::addColumn<QString>("error");
        QTest::newRow("no such dish") << "Каша"
                                      << "Нет такого блюда: Каша";
        // Recipe rows would match "блины" with letter case ignored, but the dish is stored as
        // Блины, so the lookup of the dish itself must fail.
        QTest::newRow("letter case counts for the dish") << "блины"
                                                         << "Нет такого блюда: блины";
    }
    void stopsBeforeTheLines() {
        QFETCH(QString, dish);
        QFETCH(QString, error);
        const kitchen::StoredDishes stored(dishes_, recipes_, products_, {dish});
        const kitchen::WalkedDish w = stored.walk(dish, 10, '.');
        QVERIFY(!w.lines);
        QVERIFY(!w.complete());
        QCOMPARE(w.error, error);
    }
};

// Runs the tests under a core application, without a GUI. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestKitchen)
#include "tst_kitchen.moc"
