// Two workstations on one database, each a window over a connection of its
// own: a price both change is never overwritten in silence, and what one
// stores the other shows by itself, its current rows and a typed cell kept.
#include "GuiHelpers.h"
#include "ServerFixture.h"
#include "TestUtil.h"
#include "costingwindow/CostingCardWindow.h"
#include "dbctrls/DBNavigator.h"
#include "dishmenu/DishMenuWindow.h"
#include "pg/ServerEngine.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

using namespace gui;

namespace {

// Long enough for a notice to cross a loaded machine; the checks end as soon
// as it has come.
constexpr int noticeMs = 20000;

// One workstation: a window over its own engine on the database.
struct Workstation {
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;

    explicit Workstation(const QString& conninfo) {
        form = std::make_unique<TMainForm>(std::make_shared<Catalogue>(connectServer(conninfo)),
                                           dir.path());
        form->show();
    }
    void activate() {
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    DBGrid* grid(const char* name) const { return form->findChild<DBGrid*>(name); }
    void page(int index) {
        form->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(index);
        QApplication::processEvents();
    }
    void post(const char* navigator) {
        QTest::mouseClick(
            form->findChild<DBNavigator*>(navigator)->button(DBNavigator::Button::Post),
            Qt::LeftButton);
        QApplication::processEvents();
    }
    int productRow(const QString& name) const {
        return int(column(form->ProductsTbl, "Name").indexOf(name));
    }
};

// A product's stored price, read by a connection of its own.
double storedPrice(const QString& conninfo, const QString& product) {
    const std::unique_ptr<TableEngine> engine = connectServer(conninfo);
    Table t("Check");
    t.setTablePath("Products");
    t.setEngine(*engine);
    t.open();
    if (!t.locate("Name", product, false))
        return -1;
    return t.fieldByName("Price").asDouble();
}

// Every stored ingredient row as "Dish/Product/Count", read by a connection of its own.
QStringList storedIngredients(const QString& conninfo) {
    const std::unique_ptr<TableEngine> engine = connectServer(conninfo);
    Table t("Check");
    t.setTablePath("Recipes");
    t.setEngine(*engine);
    t.open();
    QStringList out;
    for (; !t.eof(); t.next())
        out << t.fieldByName("Dish").asString() + "/" + t.fieldByName("Product").asString() + "/" +
                   QString::number(t.fieldByName("Count").asDouble());
    return out;
}

// The estimate of a dish as a window opened afresh on the database makes it.
QString freshReport(const QString& conninfo, const QString& dish) {
    Workstation fresh(conninfo);
    if (!fresh.form->DishesTbl.locate("Name", dish, false))
        return QStringLiteral("<no dish %1>").arg(dish);
    QTest::mouseClick(fresh.form->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    return fresh.form->findChild<QPlainTextEdit*>("Memo1")->toPlainText();
}

} // namespace

class TestWorkstations : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerDatabase> database;
    std::unique_ptr<Workstation> one, two;

private slots:
    void initTestCase() { titleApplication(); }

    // Both windows over a fresh database; the first made the tables and
    // holds Мука, Яйцо and the dishes Блины and Суп, which the second shows.
    // A new ingredient row of the first dish (Блины) begun on `w`, its
    // product picked and its count typed, left pending.
    static void beginIngredient(Workstation& w, int product, const QString& count) {
        w.page(1);
        w.activate();
        clickCell(w.grid("DBGrid2"), 0, 0);
        QCOMPARE(w.form->DishesTbl.fieldByName("Name").asString(), QString("Блины"));
        DBGrid* lines = w.grid("DBGrid3");
        clickCell(lines, 0, 0);
        key(Qt::Key_Down); // past the last row: a new one
        QCOMPARE(w.form->RecipesTbl.state(), Table::State::Insert);
        pickItem(w.form->findChild<QComboBox*>("DBLookupComboBox1"), product);
        clickCell(lines, 1, 1);
        typeText(QString(count).replace('.', w.form->decimalSeparator()));
        key(Qt::Key_Return);
        QCOMPARE(w.form->RecipesTbl.state(), Table::State::Insert);
    }

    // The first dish (Блины) deleted on `w` with Ctrl+Delete, the question
    // answered by `box`.
    static void deleteFirstDish(Workstation& w, BoxAnswerer& box) {
        w.page(1);
        w.activate();
        clickCell(w.grid("DBGrid2"), 0, 0);
        QCOMPARE(w.form->DishesTbl.fieldByName("Name").asString(), QString("Блины"));
        const int before = box.count();
        key(Qt::Key_Delete, Qt::ControlModifier);
        QTRY_COMPARE(box.count(), before + 1);
        QVERIFY(!column(w.form->DishesTbl, "Name").contains("Блины"));
    }

    void init() {
        if (const QString missing = servertest::missingServer(); !missing.isEmpty())
            QFAIL(qPrintable(missing));
        database = std::make_unique<ServerDatabase>();
        one = std::make_unique<Workstation>(database->conninfo());
        addProduct(*one->form, "Мука", "кг", 30);
        addProduct(*one->form, "Яйцо", "шт", 5);
        addDish(*one->form, "Блины", 4, "второе");
        addDish(*one->form, "Суп", 6, "второе");
        addIngredient(*one->form, "Блины", "Мука", 0.5);
        two = std::make_unique<Workstation>(database->conninfo());
        QCOMPARE(column(two->form->ProductsTbl, "Name"), QStringList({"Мука", "Яйцо"}));
        QCOMPARE(column(two->form->DishesTbl, "Name"), QStringList({"Блины", "Суп"}));
    }

    void cleanup() {
        two.reset();
        one.reset();
        database.reset();
    }

    // Both change Мука's price; the second post is refused aloud and shows
    // what is stored, the first one's price kept.
    void samePriceChangedOnBoth() {
        one->page(0);
        two->page(0);
        two->activate();
        clickCell(two->grid("DBGrid1"), two->productRow("Мука"), 2);
        typeText("40");
        key(Qt::Key_Return);
        QCOMPARE(two->form->ProductsTbl.state(), Table::State::Edit);

        one->activate();
        clickCell(one->grid("DBGrid1"), one->productRow("Мука"), 2);
        typeText("35");
        key(Qt::Key_Return);
        one->post("DBNavigator3");
        QCOMPARE(one->form->ProductsTbl.state(), Table::State::Browse);
        QCOMPARE(storedPrice(database->conninfo(), "Мука"), 35.0);

        two->activate();
        BoxAnswerer box("OK");
        two->post("DBNavigator3");
        QTRY_COMPARE(box.count(), 1);
        QVERIFY2(box.texts.first().contains("Строку изменили"), qPrintable(box.texts.first()));
        QVERIFY2(box.texts.first().contains("не сохранено"), qPrintable(box.texts.first()));
        // What was lost, next to what the other stored, as the grid shows prices.
        const QString lost =
            QStringLiteral("Цена: введено 40.00, на другом рабочем месте сохранено 35.00")
                .replace('.', two->form->decimalSeparator());
        QVERIFY2(box.texts.first().contains(lost), qPrintable(box.texts.first()));
        QCOMPARE(box.details.first(), QString("В строке то, что сохранено сейчас; если ваше "
                                              "значение нужно, введите его снова."));
        QCOMPARE(storedPrice(database->conninfo(), "Мука"), 35.0);
        Table& t = two->form->ProductsTbl;
        QCOMPARE(t.state(), Table::State::Browse);
        QCOMPARE(t.fieldByName("Name").asString(), QString("Мука"));
        QCOMPARE(t.fieldByName("Price").asDouble(), 35.0);
        QCOMPARE(cell(two->grid("DBGrid1"), two->productRow("Мука"), 2).toDouble(), 35.0);
    }

    // The question whether a renamed product's recipes follow it is asked
    // before anything is written: while it is open on one workstation, the
    // other changes the same product at once (nothing holds its row). The
    // rename then meets that change and is refused aloud, nothing renamed;
    // typed again, it is stored with the rows that follow it.
    void renameQuestionHoldsNothing() {
        one->page(0);
        one->activate();
        clickCell(one->grid("DBGrid1"), one->productRow("Мука"), 0);
        typeText("Мука в/с");
        key(Qt::Key_Return);
        QString otherSaid = "not asked";
        WhenModal<QMessageBox> question([&](QMessageBox* box) {
            QCOMPARE(box->objectName(), QString("ProductRenameQuestion"));
            Table& t = two->form->ProductsTbl;
            otherSaid = errorOf([&] {
                QVERIFY(t.locate("Name", "Мука", false));
                t.edit();
                t.fieldByName("Price").setValue(33.0);
                t.post();
            });
            for (QAbstractButton* b : box->buttons())
                if (b->text() == "Да")
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        {
            BoxAnswerer refused("OK");
            one->post("DBNavigator3");
            QTRY_VERIFY(question.seen);
            QCOMPARE(otherSaid, QString());
            QCOMPARE(storedPrice(database->conninfo(), "Мука"), 33.0);
            QTRY_COMPARE(refused.count(), 1);
            QVERIFY2(refused.texts.first().contains("Строку изменили"),
                     qPrintable(refused.texts.first()));
            QCOMPARE(storedIngredients(database->conninfo()), QStringList({"Блины/Мука/0.5"}));
        }

        // Typed again over what is stored now, the rename goes through.
        one->activate();
        clickCell(one->grid("DBGrid1"), one->productRow("Мука"), 0);
        typeText("Мука в/с");
        key(Qt::Key_Return);
        WhenModal<QMessageBox> again([&](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons())
                if (b->text() == "Да")
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        one->post("DBNavigator3");
        QTRY_VERIFY(again.seen);
        QCOMPARE(one->form->ProductsTbl.state(), Table::State::Browse);
        QCOMPARE(storedIngredients(database->conninfo()), QStringList({"Блины/Мука в/с/0.5"}));
        QCOMPARE(storedPrice(database->conninfo(), "Мука в/с"), 33.0);
    }

    // A product added and a dish renamed on one show on the other without a
    // refresh; the other's current product and dish stay current.
    void changesShowOnTheOther() {
        Table& dishes = two->form->DishesTbl;
        Table& products = two->form->ProductsTbl;
        QVERIFY(dishes.locate("Name", "Суп", false));
        QVERIFY(products.locate("Name", "Яйцо", false));
        two->page(1);

        addProduct(*one->form, "Соль", "кг", 12);
        QVERIFY(one->form->DishesTbl.locate("Name", "Блины", false));
        one->page(1);
        one->activate();
        clickCell(one->grid("DBGrid2"), one->form->DishesTbl.currentRow(), 0);
        typeText("Оладьи");
        key(Qt::Key_Return);
        one->post("DBNavigator1");
        QCOMPARE(one->form->DishesTbl.state(), Table::State::Browse);

        QTRY_VERIFY_WITH_TIMEOUT(column(products, "Name").contains("Соль"), noticeMs);
        QTRY_VERIFY_WITH_TIMEOUT(column(dishes, "Name").contains("Оладьи"), noticeMs);
        QVERIFY(!column(dishes, "Name").contains("Блины"));
        QCOMPARE(dishes.fieldByName("Name").asString(), QString("Суп"));
        QCOMPARE(products.fieldByName("Name").asString(), QString("Яйцо"));
        DBGrid* grid = two->grid("DBGrid2");
        QCOMPARE(cell(grid, grid->currentIndex().row(), 0), QString("Суп"));
    }

    // A cell being typed in on the other keeps its text while a change
    // arrives, and Enter stores it.
    void typedCellKeptWhileAChangeArrives() {
        two->page(0);
        two->activate();
        DBGrid* grid = two->grid("DBGrid1");
        clickCell(grid, two->productRow("Яйцо"), 2);
        typeText("55");
        auto* editor = qobject_cast<QLineEdit*>(focused());
        QVERIFY(editor);
        QCOMPARE(editor->text(), QString("55"));

        addProduct(*one->form, "Сахар", "кг", 80);
        QTRY_VERIFY_WITH_TIMEOUT(column(two->form->ProductsTbl, "Name").contains("Сахар"),
                                 noticeMs);
        QVERIFY(grid->isEditing());
        QCOMPARE(focused(), editor);
        QCOMPARE(editor->text(), QString("55"));
        QCOMPARE(two->form->ProductsTbl.fieldByName("Name").asString(), QString("Яйцо"));

        key(Qt::Key_Return);
        two->post("DBNavigator3");
        QCOMPARE(two->form->ProductsTbl.state(), Table::State::Browse);
        QCOMPARE(storedPrice(database->conninfo(), "Яйцо"), 55.0);
        QCOMPARE(storedPrice(database->conninfo(), "Сахар"), 80.0);
    }

    // A new ingredient row pending on one while the other deletes its dish:
    // nothing is stored under a dish that is gone, and the cook is told.
    void pendingIngredientOfADishDeletedElsewhere() {
        beginIngredient(*one, 1, "0.2");
        BoxAnswerer box("OK");
        deleteFirstDish(*two, box);
        QCOMPARE(storedIngredients(database->conninfo()), QStringList{});

        Table& recipes = one->form->RecipesTbl;
        QTRY_VERIFY_WITH_TIMEOUT(!column(one->form->DishesTbl, "Name").contains("Блины"), noticeMs);
        QTRY_COMPARE(box.count(), 2);
        const QString told = box.texts.at(1);
        QVERIFY2(told.contains("«Блины»") && told.contains("не сохранена") &&
                     told.contains("удалили") && told.contains("на другом рабочем месте"),
                 qPrintable(told));
        QCOMPARE(recipes.state(), Table::State::Browse);
        QCOMPARE(one->form->DishesTbl.fieldByName("Name").asString(), QString("Суп"));
        QCOMPARE(recipes.filterValue(), QString("Суп"));
        QCOMPARE(recipes.rowCount(), 0);
        QCOMPARE(cell(one->grid("DBGrid3"), 0, 0), QString());
        QCOMPARE(storedIngredients(database->conninfo()), QStringList{});

        // A dish of that name made anew starts with no rows.
        addDish(*two->form, "Блины", 2, "второе");
        QCOMPARE(storedIngredients(database->conninfo()), QStringList{});
    }

    // A post of an ingredient row whose dish is gone is refused inside its
    // own transaction, even before the notice of the delete has come.
    void ingredientRefusedWhereItsDishIsGone() {
        beginIngredient(*one, 1, "0.2");
        one->activate();
        BoxAnswerer box("OK");
        // No event is handled from here to the post: no notice comes between.
        const auto admin = servertest::connect(database->conninfo());
        servertest::run(admin.get(), "DELETE FROM \"Dishes\" WHERE \"Name\" = 'Блины'");
        one->post("DBNavigator2");
        QTRY_COMPARE(box.count(), 1);
        QVERIFY2(box.texts.first().contains("не сохранена"), qPrintable(box.texts.first()));
        QCOMPARE(storedIngredients(database->conninfo()), QStringList{"Блины/Мука/0.5"});
        QCOMPARE(one->form->RecipesTbl.state(), Table::State::Browse);
    }

    // Another workstation stores an ingredient row of Блины (holding its dish
    // as every workstation does) while this one deletes the dish: the delete
    // waits for that row and takes it with the dish.
    void dishDeleteTakesARowStoredMeanwhile() {
        servertest::OpenTransaction other(
            database->conninfo(), {"SELECT 1 FROM \"Dishes\" WHERE \"Name\" = 'Блины' FOR SHARE",
                                   "INSERT INTO \"Recipes\" (\"Dish\", \"Product\", \"Count\") "
                                   "VALUES ('Блины', 'Яйцо', 2)"});
        BoxAnswerer box("OK");
        deleteFirstDish(*two, box);
        QVERIFY(other.waitedFor());
        QCOMPARE(storedIngredients(database->conninfo()), QStringList{});
        QCOMPARE(box.count(), 1); // the question only
    }

    // A new ingredient row posted while another workstation's delete of its
    // dish is under way: the post waits for it, and is then refused.
    void ingredientPostedWhileItsDishIsDeleted() {
        beginIngredient(*one, 1, "0.2");
        one->activate();
        BoxAnswerer box("OK");
        servertest::OpenTransaction other(database->conninfo(),
                                          {"DELETE FROM \"Recipes\" WHERE \"Dish\" = 'Блины'",
                                           "DELETE FROM \"Dishes\" WHERE \"Name\" = 'Блины'"});
        one->post("DBNavigator2");
        QVERIFY(other.waitedFor());
        QTRY_COMPARE(box.count(), 1);
        QVERIFY2(box.texts.first().contains("«Блины»") &&
                     box.texts.first().contains("не сохранена"),
                 qPrintable(box.texts.first()));
        QCOMPARE(storedIngredients(database->conninfo()), QStringList{});
        QCOMPARE(one->form->RecipesTbl.state(), Table::State::Browse);
    }

    // The menu's table and the costing cards' made by the first after the
    // second started: the second opens them when it hears of their rows, and
    // its rename and delete of the dish take the menu line and the approved
    // calculation along.
    void tablesMadeElsewhereFollowTheDish() {
        one->page(1);
        one->activate();
        clickCell(one->grid("DBGrid2"), 0, 0);
        key(Qt::Key_M, Qt::ControlModifier);
        auto* menu = one->form->findChild<DishMenuWindow*>("DishMenuWindow");
        QVERIFY(menu);
        QVERIFY(QTest::qWaitForWindowActive(menu));
        auto* dishes = menu->findChild<QComboBox*>("MenuDishBox");
        pickItem(dishes, int(dishes->findText("Блины")));
        QTest::mouseClick(menu->findChild<QPushButton*>("MenuAddButton"), Qt::LeftButton);
        menu->close();
        one->activate();
        clickCell(one->grid("DBGrid2"), 0, 0);
        key(Qt::Key_K, Qt::ControlModifier);
        auto* card = one->form->findChild<CostingCardWindow*>("CostingCardWindow");
        QVERIFY(card);
        QVERIFY(QTest::qWaitForWindowActive(card));
        QTest::mouseClick(card->findChild<QPushButton*>("CostingApproveButton"), Qt::LeftButton);
        card->close();
        const auto sql = servertest::connect(database->conninfo());
        const auto dishesIn = [&](const char* table) {
            return servertest::value(servertest::run(
                sql.get(), QString("SELECT coalesce(string_agg(DISTINCT \"Dish\", ','), '') FROM "
                                   "\"%1\"")
                               .arg(table)));
        };
        QCOMPARE(dishesIn("Menu"), QString("Блины"));
        QCOMPARE(dishesIn("Calculations"), QString("Блины"));

        Catalogue& there = two->form->tables();
        QTRY_VERIFY_WITH_TIMEOUT(there.MenuTbl.isOpen() && there.CalculationsTbl.isOpen() &&
                                     there.CalculationLinesTbl.isOpen(),
                                 noticeMs);
        two->page(1);
        two->activate();
        clickCell(two->grid("DBGrid2"), 0, 0);
        typeText("Блинчики");
        key(Qt::Key_Return);
        two->post("DBNavigator1");
        QCOMPARE(two->form->DishesTbl.state(), Table::State::Browse);
        for (const char* table : {"Menu", "Calculations", "CalculationLines"})
            QCOMPARE(dishesIn(table), QString("Блинчики"));

        BoxAnswerer box("OK");
        two->activate();
        clickCell(two->grid("DBGrid2"), 0, 0);
        QCOMPARE(two->form->DishesTbl.fieldByName("Name").asString(), QString("Блинчики"));
        key(Qt::Key_Delete, Qt::ControlModifier);
        QTRY_COMPARE(box.count(), 1);
        QVERIFY2(box.details.at(0).contains("в меню блюд") &&
                     box.details.at(0).contains("утверждённые калькуляции"),
                 qPrintable(box.details.at(0)));
        for (const char* table : {"Menu", "Calculations", "CalculationLines"})
            QCOMPARE(dishesIn(table), QString());
    }

    // The default markup is the kitchen's, not one computer's: stored on the
    // first through Файл → Реквизиты..., the second's card shows and approves
    // with it as the first's does; changed on the second, the first's card
    // takes it when it is shown again, and so does the first's dialog.
    void sameDefaultMarkupOnBoth() {
        addIngredient(*one->form, "Суп", "Яйцо", 2);
        onRequisitesDialog(*one->form, [](QDialog* dialog) {
            retype(dialog, "RequisitesOrganisation", "Столовая № 5");
            retype(dialog, "RequisitesMarkup", "50");
            key(Qt::Key_Return);
            QTRY_VERIFY(!dialog->isVisible());
        });
        const auto cardOf = [](Workstation& w, const QString& dish) -> CostingCardWindow* {
            w.page(1);
            w.activate();
            const int row = int(column(w.form->DishesTbl, "Name").indexOf(dish));
            clickCell(w.grid("DBGrid2"), row, 0);
            key(Qt::Key_K, Qt::ControlModifier);
            auto* card = w.form->findChild<CostingCardWindow*>("CostingCardWindow");
            return card && QTest::qWaitForWindowActive(card) && card->dish() == dish ? card
                                                                                     : nullptr;
        };
        const auto approve = [](CostingCardWindow* card) {
            QTest::mouseClick(card->findChild<QPushButton*>("CostingApproveButton"),
                              Qt::LeftButton);
            const costing::Calculation c = card->card().calculations.last();
            card->close();
            return c;
        };

        CostingCardWindow* card = cardOf(*two, "Блины");
        QVERIFY(card);
        QCOMPARE(card->card().calculations.last().markupPercent, 50.0);
        const costing::Calculation onTwo = approve(card);
        QCOMPARE(onTwo.number, 1);
        QCOMPARE(onTwo.markupPercent, 50.0);
        card = cardOf(*one, "Суп");
        QVERIFY(card);
        const costing::Calculation onOne = approve(card);
        QCOMPARE(onOne.number, 1);
        QCOMPARE(onOne.markupPercent, 50.0);
        const auto sql = servertest::connect(database->conninfo());
        QCOMPARE(servertest::value(servertest::run(
                     sql.get(), "SELECT string_agg(DISTINCT \"Markup\"::text, ',') FROM "
                                "\"Calculations\"")),
                 QString("50"));

        onRequisitesDialog(*two->form, [](QDialog* dialog) {
            QCOMPARE(dialog->findChild<QLineEdit*>("RequisitesOrganisation")->text(),
                     QString("Столовая № 5"));
            retype(dialog, "RequisitesMarkup", "30");
            key(Qt::Key_Return);
            QTRY_VERIFY(!dialog->isVisible());
        });
        card = cardOf(*one, "Блины");
        QVERIFY(card);
        QCOMPARE(card->card().calculations.last().number, 0); // N 1 was at 50 %
        QCOMPARE(card->card().calculations.last().markupPercent, 30.0);
        QCOMPARE(approve(card).markupPercent, 30.0);
        onRequisitesDialog(*one->form, [](QDialog* dialog) {
            QCOMPARE(dialog->findChild<QLineEdit*>("RequisitesMarkup")->text(), QString("30"));
        });
    }

    // A new ingredient row pending on the second while the first renames its
    // dish: the row and the view go with the dish, and so does the report.
    void pendingIngredientFollowsARenameElsewhere() {
        beginIngredient(*two, 1, "0.1");
        one->page(1);
        one->activate();
        clickCell(one->grid("DBGrid2"), 0, 0);
        typeText("Блинчики");
        key(Qt::Key_Return);
        one->post("DBNavigator1");
        QCOMPARE(one->form->DishesTbl.state(), Table::State::Browse);

        Table& recipes = two->form->RecipesTbl;
        QTRY_VERIFY_WITH_TIMEOUT(column(two->form->DishesTbl, "Name").contains("Блинчики"),
                                 noticeMs);
        QTRY_COMPARE_WITH_TIMEOUT(recipes.filterValue(), QString("Блинчики"), noticeMs);
        QTRY_COMPARE_WITH_TIMEOUT(column(recipes, "Product"), QStringList({"Мука", "Яйцо"}),
                                  noticeMs);
        QCOMPARE(recipes.state(), Table::State::Insert);
        QCOMPARE(recipes.fieldByName("Dish").asString(), QString("Блинчики"));

        two->activate();
        two->post("DBNavigator2");
        QCOMPARE(recipes.state(), Table::State::Browse);
        QCOMPARE(storedIngredients(database->conninfo()),
                 QStringList({"Блинчики/Мука/0.5", "Блинчики/Яйцо/0.1"}));
        two->activate();
        key(Qt::Key_F9);
        QCOMPARE(two->form->findChild<QPlainTextEdit*>("Memo1")->toPlainText(),
                 freshReport(database->conninfo(), "Блинчики"));
    }

    // A changed dish posted after the other deleted it: the conflict is
    // told, and the dish current then shows its own rows and estimate.
    void conflictOnADishDeletedElsewhere() {
        addIngredient(*one->form, "Суп", "Яйцо", 2);
        one->page(1);
        one->activate();
        clickCell(one->grid("DBGrid2"), 0, 1);
        typeText("12");
        key(Qt::Key_Return);
        QCOMPARE(one->form->DishesTbl.state(), Table::State::Edit);

        BoxAnswerer box("OK");
        deleteFirstDish(*two, box);
        QTRY_VERIFY_WITH_TIMEOUT(column(one->form->RecipesTbl, "Product").isEmpty(), noticeMs);

        one->activate();
        one->post("DBNavigator1");
        QTRY_COMPARE(box.count(), 2);
        Table& dishes = one->form->DishesTbl;
        QCOMPARE(dishes.state(), Table::State::Browse);
        QCOMPARE(dishes.fieldByName("Name").asString(), QString("Суп"));
        QCOMPARE(one->form->RecipesTbl.filterValue(), QString("Суп"));
        QCOMPARE(column(one->form->RecipesTbl, "Product"), QStringList{"Яйцо"});
        QCOMPARE(cell(one->grid("DBGrid3"), 0, 0), QString("Яйцо"));
        one->activate();
        key(Qt::Key_F9);
        const QString report = one->form->findChild<QPlainTextEdit*>("Memo1")->toPlainText();
        QVERIFY2(report.contains("Яйцо"), qPrintable(report));
        QCOMPARE(report, freshReport(database->conninfo(), "Суп"));
        const QString told = box.texts.at(1);
        QVERIFY2(told.startsWith("DishesTbl: Строку изменили или удалили") &&
                     told.contains("её удалили на другом рабочем месте") &&
                     told.contains("не сохранено"),
                 qPrintable(told));
    }
};

QTEST_MAIN(TestWorkstations)
#include "tst_workstations.moc"
