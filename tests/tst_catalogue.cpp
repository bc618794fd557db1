// The catalogue's rules without a window: a dish's rename and delete reach
// its ingredient rows, menu lines and cards; names equal apart from letter
// case; an ingredient row stored only under a dish that is; a product's
// rename asked first, outside any transaction. On table files, and with
// RECIPES_TEST_STORE=server on a fresh database of the test cluster.
#include "ServerFixture.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueQuestions.h"
#include "costing/CardStore.h"
#include "errors/DatabaseError.h"
#include "kitchen/Definitions.h"
#include "menutable/MenuTable.h"
#include "pg/ServerEngine.h"
#include "sqlite/SqliteEngine.h"

#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {

bool onServer() {
    return qEnvironmentVariable("RECIPES_TEST_STORE") == u"server";
}

// Answers as told and records what it was asked, and whether a transaction
// stood open while it was.
class Answers : public CatalogueQuestions {
public:
    bool answer = false;
    int asked = 0;
    QStringList dishes;
    bool insideTransaction = false;
    QStringList told;
    // Runs while the question is open (another workstation at work).
    std::function<void()> meanwhile;

    bool renameInRecipes(const QString&, const QString&, const QStringList& using_) override {
        ++asked;
        dishes = using_;
        insideTransaction = insideTransaction || Table::transactionOpen();
        if (meanwhile)
            meanwhile();
        return answer;
    }
    void tellLater(const QString& message) override { told << message; }
};

void addRow(Table& t, const QList<QPair<QString, Value>>& values) {
    t.append();
    for (const auto& [field, value] : values)
        t.fieldByName(field).setValue(value);
    t.post();
}

// The stored values of `field` in the rows whose `key` is `value` exactly.
int storedCount(Table& t, const QString& field, const QString& value) {
    int n = 0;
    for (const Value& v : t.readColumn(field))
        if (!v.isNull() && v.asString() == value)
            ++n;
    return n;
}

void moveTo(Table& t, const QString& field, const QString& value) {
    for (t.first(); !t.eof(); t.next())
        if (t.fieldByName(field).asString() == value)
            return;
    QFAIL(qPrintable(QStringLiteral("%1 «%2» not found").arg(t.name(), value)));
}

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ServerDatabase> database_;
    std::unique_ptr<Catalogue> c_;
    Answers answers_;

    std::unique_ptr<TableEngine> newEngine() {
        return onServer() ? connectServer(database_->conninfo()) : nullptr;
    }

    // Another program's (another workstation's) view of one of the tables.
    std::unique_ptr<Table> elsewhere(std::unique_ptr<TableEngine>& engine, const QString& name,
                                     Table& like) {
        engine = newEngine();
        auto t = std::make_unique<Table>(QStringLiteral("Elsewhere") + name);
        t->setEngine(engine ? *engine : fileEngine());
        t->setTablePath(c_->tablesDir() + u'/' + name);
        t->fieldDefs() = like.fieldDefs();
        t->indexDefs() = like.indexDefs();
        t->open();
        return t;
    }

    Catalogue& c() { return *c_; }

private slots:
    void init() {
        if (onServer()) {
            if (const QString why = servertest::missingServer(); !why.isEmpty())
                QFAIL(qPrintable(why));
            database_ = std::make_unique<ServerDatabase>();
        }
        dir_ = std::make_unique<QTemporaryDir>();
        c_ = onServer() ? std::make_unique<Catalogue>(connectServer(database_->conninfo()))
                        : std::make_unique<Catalogue>(fileEngine());
        answers_ = Answers{};
        c_->setQuestions(&answers_);
        QVERIFY(c_->open(dir_->path()).isEmpty());
        QVERIFY(!c_->refused());

        addRow(c().ProductsTbl, {{"Name", "Свёкла"}, {"Unit", "кг"}, {"Price", 50.0}});
        addRow(c().ProductsTbl, {{"Name", "Капуста"}, {"Unit", "кг"}, {"Price", 30.0}});
        addRow(c().ProductsTbl, {{"Name", "Морковь"}, {"Unit", "кг"}, {"Price", 40.0}});
        addRow(c().DishesTbl,
               {{"Name", "Борщ"}, {"Portions", std::int32_t(10)}, {"Category", "первое"}});
        addRow(c().RecipesTbl, {{"Product", "Свёкла"}, {"Count", 1.5}});
        addRow(c().RecipesTbl, {{"Product", "Капуста"}, {"Count", 0.5}});
        addRow(c().DishesTbl,
               {{"Name", "Щи"}, {"Portions", std::int32_t(8)}, {"Category", "первое"}});
        addRow(c().RecipesTbl, {{"Product", "Капуста"}, {"Count", 1.0}});

        c().prepareMenuLines();
        addRow(c().MenuTbl, {{"Dish", "Борщ"}, {"Persons", std::int32_t(20)}});
        addRow(c().MenuTbl, {{"Dish", "Щи"}, {"Persons", std::int32_t(10)}});

        costing::CardStore cards(c().costingTables(), c().DishesTbl, c().RecipesTbl,
                                 c().ProductsTbl);
        cards.open();
        cards.storeDishCard("Борщ", costing::DishCard{50.0, std::nullopt, "12"});
        cards.approve("Борщ", cards.current("Борщ", 0));
        for (Table* t : c().costingTables())
            QVERIFY2(t->isOpen(), qPrintable(t->name()));
    }

    void cleanup() {
        c_.reset();
        database_.reset();
        dir_.reset();
    }

    // A dish's rename and delete carry its ingredient rows, its menu lines
    // and its cards, in the dish's own transaction; the other dish keeps its own.
    void dishChangesReachItsRows_data() {
        QTest::addColumn<QString>("newName"); // empty: the dish is deleted
        QTest::newRow("renamed") << QStringLiteral("Борщ красный");
        QTest::newRow("renamed in letter case only") << QStringLiteral("БОРЩ");
        QTest::newRow("deleted") << QString();
    }
    void dishChangesReachItsRows() {
        QFETCH(QString, newName);
        moveTo(c().DishesTbl, "Name", "Борщ");
        QCOMPARE(c().oldDishName(), QStringLiteral("Борщ"));
        QCOMPARE(c().RecipesTbl.rowCount(), 2);
        if (newName.isEmpty()) {
            c().DishesTbl.remove();
        } else {
            c().DishesTbl.edit();
            c().DishesTbl.fieldByName("Name").setValue(newName);
            c().DishesTbl.post();
            QCOMPARE(c().oldDishName(), newName);
            QCOMPARE(c().RecipesTbl.rowCount(), 2); // the view follows the dish
        }
        const int under = newName.isEmpty() ? 0 : 1;
        QCOMPARE(storedCount(c().RecipesTbl, "Dish", "Борщ"), 0);
        QCOMPARE(storedCount(c().MenuTbl, "Dish", "Борщ"), 0);
        for (Table* t : c().costingTables())
            QCOMPARE(storedCount(*t, "Dish", "Борщ"), 0);
        if (!newName.isEmpty()) {
            QCOMPARE(storedCount(c().RecipesTbl, "Dish", newName), 2);
            QCOMPARE(storedCount(c().MenuTbl, "Dish", newName), under);
            for (Table* t : c().costingTables())
                QVERIFY2(storedCount(*t, "Dish", newName) >= under, qPrintable(t->name()));
        }
        QCOMPARE(storedCount(c().RecipesTbl, "Dish", "Щи"), 1);
        QCOMPARE(storedCount(c().MenuTbl, "Dish", "Щи"), 1);
        QVERIFY(answers_.told.isEmpty());
    }

    // What a delete takes besides its row is said before it is asked.
    void deleteNotesName_data() {
        QTest::addColumn<QString>("dish");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("in the menu, with cards")
            << QStringLiteral("Борщ") << QStringList{"меню блюд", "калькуляционная карточка"};
        QTest::newRow("in the menu only") << QStringLiteral("Щи") << QStringList{"меню блюд"};
    }
    void deleteNotesName() {
        QFETCH(QString, dish);
        QFETCH(QStringList, said);
        moveTo(c().DishesTbl, "Name", dish);
        const QString note = c().dishDeleteNote();
        for (const QString& part : said)
            QVERIFY2(note.contains(part), qPrintable(note));
        QCOMPARE(note.contains("калькуляц"), said.size() > 1);

        moveTo(c().ProductsTbl, "Name", "Капуста");
        QVERIFY2(c().productDeleteNote().contains("Борщ, Щи"), qPrintable(c().productDeleteNote()));
        moveTo(c().ProductsTbl, "Name", "Морковь");
        QCOMPARE(c().productDeleteNote(), QString());
    }

    // A dish's name equal to another's apart from letter case is refused,
    // as a new dish and as a rename, and nothing moves.
    void letterCaseTwinsRefused_data() {
        QTest::addColumn<QString>("dish"); // empty: a new dish
        QTest::addColumn<QString>("name");
        QTest::newRow("new dish") << QString() << QStringLiteral("борщ");
        QTest::newRow("rename") << QStringLiteral("Щи") << QStringLiteral("БОРЩ");
        QTest::newRow("rename, letters beyond ASCII")
            << QStringLiteral("Борщ") << QStringLiteral("щИ");
    }
    void letterCaseTwinsRefused() {
        QFETCH(QString, dish);
        QFETCH(QString, name);
        if (dish.isEmpty()) {
            c().DishesTbl.append();
            c().DishesTbl.fieldByName("Portions").setValue(std::int32_t(1));
        } else {
            moveTo(c().DishesTbl, "Name", dish);
            c().DishesTbl.edit();
        }
        c().DishesTbl.fieldByName("Name").setValue(name);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, c().DishesTbl.post());
        c().DishesTbl.cancel();
        QCOMPARE(c().DishesTbl.readColumn("Name").size(), size_t(2));
        QCOMPARE(storedCount(c().RecipesTbl, "Dish", "Борщ"), 2);
        QCOMPARE(storedCount(c().RecipesTbl, "Dish", "Щи"), 1);
        QCOMPARE(storedCount(c().MenuTbl, "Dish", "Борщ"), 1);
    }

    // An ingredient row is stored only under a dish that is stored: one
    // whose dish another workstation deleted meanwhile is refused, saying
    // why, and nothing is left under the name.
    void ingredientRowNeedsItsDish_data() {
        QTest::addColumn<bool>("deletedElsewhere");
        QTest::newRow("dish stored") << false;
        QTest::newRow("dish deleted elsewhere") << true;
    }
    void ingredientRowNeedsItsDish() {
        QFETCH(bool, deletedElsewhere);
        moveTo(c().DishesTbl, "Name", "Щи");
        std::unique_ptr<TableEngine> engine;
        if (deletedElsewhere) {
            const auto other = elsewhere(engine, "Dishes", c().DishesTbl);
            moveTo(*other, "Name", "Щи");
            other->remove();
        }
        c().RecipesTbl.append();
        c().RecipesTbl.fieldByName("Product").setValue("Морковь");
        c().RecipesTbl.fieldByName("Count").setValue(0.2);
        if (!deletedElsewhere) {
            c().RecipesTbl.post();
            QCOMPARE(storedCount(c().RecipesTbl, "Dish", "Щи"), 2);
            return;
        }
        try {
            c().RecipesTbl.post();
            QFAIL("stored under a dish that is gone");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.kind(), DatabaseError::Kind::Conflict);
            QVERIFY2(e.message().contains("блюда «Щи» больше нет"), qPrintable(e.message()));
            QVERIFY2(e.message().contains("«Морковь»"), qPrintable(e.message()));
        }
        c().RecipesTbl.cancel();
        QCOMPARE(storedCount(c().RecipesTbl, "Product", "Морковь"), 0);
    }

    // A product's rename asks, before anything is written and outside any
    // transaction, whether the recipes' rows follow it; they do as answered.
    void productRenameAsksFirst_data() {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("askedAtAll");
        QTest::addColumn<QStringList>("dishes");
        QTest::addColumn<QString>("rowsUnder");
        QTest::newRow("follow") << "Капуста"
                                << "Капуста белая" << true << true << QStringList{"Борщ", "Щи"}
                                << "Капуста белая";
        QTest::newRow("stay") << "Свёкла"
                              << "Свёкла столовая" << false << true << QStringList{"Борщ"}
                              << "Свёкла";
        QTest::newRow("letter case only, not asked")
            << "Свёкла"
            << "СВЁКЛА" << true << false << QStringList{} << "Свёкла";
        QTest::newRow("unused, not asked")
            << "Морковь"
            << "Морковь молодая" << true << false << QStringList{} << "";
    }
    void productRenameAsksFirst() {
        QFETCH(QString, product);
        QFETCH(QString, newName);
        QFETCH(bool, answer);
        QFETCH(bool, askedAtAll);
        QFETCH(QStringList, dishes);
        QFETCH(QString, rowsUnder);
        answers_.answer = answer;
        const int before = storedCount(c().RecipesTbl, "Product", product);
        moveTo(c().ProductsTbl, "Name", product);
        c().ProductsTbl.edit();
        c().ProductsTbl.fieldByName("Name").setValue(newName);
        c().ProductsTbl.post();
        QCOMPARE(answers_.asked, askedAtAll ? 1 : 0);
        QCOMPARE(answers_.dishes, dishes);
        QVERIFY(!answers_.insideTransaction);
        QCOMPARE(storedCount(c().ProductsTbl, "Name", newName), 1);
        if (!rowsUnder.isEmpty())
            QCOMPARE(storedCount(c().RecipesTbl, "Product", rowsUnder), before);
    }

    // While the question is open, nothing is held: another workstation's
    // change of the same product is stored at once. This one's post then
    // meets the row guard and stores nothing of its own.
    void renameQuestionHoldsNothing() {
        std::unique_ptr<TableEngine> engine;
        const auto other = elsewhere(engine, "Products", c().ProductsTbl);
        bool storedElsewhere = false;
        answers_.answer = true;
        answers_.meanwhile = [&] {
            moveTo(*other, "Name", "Капуста");
            other->edit();
            other->fieldByName("Price").setValue(35.0);
            other->post();
            storedElsewhere = true;
        };
        moveTo(c().ProductsTbl, "Name", "Капуста");
        c().ProductsTbl.edit();
        c().ProductsTbl.fieldByName("Name").setValue("Капуста красная");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, c().ProductsTbl.post());
        QVERIFY(storedElsewhere);
        c().ProductsTbl.cancel();
        QCOMPARE(storedCount(c().ProductsTbl, "Name", "Капуста"), 1);
        QCOMPARE(storedCount(c().RecipesTbl, "Product", "Капуста"), 2);
        for (const Row& row : c().ProductsTbl.readMatching("Name", {"Капуста"}, false))
            QCOMPARE(row.at(size_t(c().ProductsTbl.fieldIndex("Price"))).asDouble(), 35.0);
    }

    // One copy of the program per folder of table files: a second catalogue
    // over the same folder opens nothing and says why.
    void secondCopyRefused() {
        if (onServer())
            QSKIP("many workstations share a server's tables");
        Catalogue second(fileEngine());
        try {
            second.open(dir_->path());
            QFAIL("a second copy opened the tables");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.kind(), DatabaseError::Kind::InUse);
        }
        QVERIFY(second.refused());
        QVERIFY(second.refusal().contains("другой копией"));
        for (Table* t : {&second.ProductsTbl, &second.DishesTbl, &second.RecipesTbl,
                         &second.MenuTbl, &second.OrganisationTbl})
            QVERIFY2(!t->isOpen(), qPrintable(t->name()));
    }
};

QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
