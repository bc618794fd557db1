// Dishes and their ingredient rows kept in step, categories and units,
// driven through the real window.
#include "GuiHelpers.h"
#include "dbctrls/DBLookupComboBox.h"
#include "dbctrls/DBNavigator.h"

#include <QTabWidget>
#include <QToolButton>

using namespace gui;

// Works the main window by clicks, keystrokes and list picks, then checks the outcome in the
// window's tables, in its grids and in the table files. init() builds a new Window and has soups()
// fill it before each test function and data row, and cleanup() destroys it, so the tests share no
// data. Most tests make a dish current with selectDish(), act on it, and compare the ingredient
// rows and oldDishName(), which holds the stored name while a rename is still pending. A
// BoxAnswerer has to be in place before the action that raises a message box.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<Window> w;

    // Goes through w->form on each call because reopen() and categoryOnEmptyTable() can put
    // another form there; a reference kept across such a change would dangle.
    TMainForm& f() { return *w->form; }
    // Reads the table behind the ingredient grid, not the painted cells, so it gives the products
    // of the rows now shown for the current dish, in table order.
    QStringList shownIngredients() { return column(f().RecipesTbl, "Product"); }
    QString currentDish() { return f().DishesTbl.fieldByName("Name").asString(); }

    // Makes a dish current by clicking its row. A failed check in here returns from this helper
    // only, and the calling test runs on with whatever dish is current.
    void selectDish(const QString& name) {
        DBGrid* grid = w->grid("DBGrid2");
        // The position in the shown column serves as the grid row, so a dish hidden by the
        // category filter gives -1. indexOf heeds letter case, which keeps Суп and суп apart.
        const int row = column(f().DishesTbl, "Name").indexOf(name);
        QVERIFY2(row >= 0, qPrintable(name));
        // Column 1 holds the portions; clicking there moves to the row without touching the name
        // in column 0.
        clickCell(grid, row, 1);
        QCOMPARE(currentDish(), name);
    }

    // Types a new name over the current dish and stores it with the navigator.
    void renameCurrentDish(const QString& name) {
        // If the table refuses the new name, a box comes up during the Post click, so a caller
        // that expects a refusal needs its BoxAnswerer before calling this.
        DBGrid* grid = w->grid("DBGrid2");
        clickCell(grid, f().DishesTbl.currentRow(), 0);
        typeText(name);
        key(Qt::Key_Return);
        QTest::mouseClick(w->get<DBNavigator>("DBNavigator1")->button(DBNavigator::Button::Post),
                          Qt::LeftButton);
    }

    // Presses Delete and gives the answer to the confirmation. Exactly one box may appear, so this
    // helper does not fit a delete that also reports an error; failedDeleteOfRowsKeepsTheDish()
    // clicks the button itself for that reason.
    void deleteCurrentDish(const QString& answer) {
        BoxAnswerer box(answer);
        QTest::mouseClick(w->get<DBNavigator>("DBNavigator1")->button(DBNavigator::Button::Delete),
                          Qt::LeftButton);
        QCOMPARE(box.count(), 1);
    }

    // The data shared by all tests: seven dishes with the row added by SQL, and eight ingredient
    // rows. Expected lists elsewhere spell out these names and their order, so a change here has
    // to be carried into them.
    void soups() {
        for (const char* p : {"Свёкла", "Капуста", "Соль", "Мука", "Мясо"})
            addProduct(f(), p, "кг", 10);
        addDish(f(), "Борщ", 8, "первое");
        addDish(f(), "Суп", 4, "первое");
        // Read as a wildcard, this name would also match the next dish, so each of the two has a
        // different product to show a mix-up.
        addDish(f(), "Пирог*", 6, "второе");
        addDish(f(), "Пирог с мясом", 6, "второе");
        addDish(f(), "Кисель \"Ягодный\"", 5, "десерт");
        // The same category as the dish above in another letter case, for categoryFilter(). Having
        // no ingredients, it also serves the tests of a dish without rows.
        addDish(f(), "Каша", 2, "ДЕСЕРТ");
        // The rows of Борщ are entered first, third and last, with other dishes between them, so a
        // rename that moved rows to other places in the file would show in the stored order.
        addIngredient(f(), "Борщ", "Свёкла", 1);
        addIngredient(f(), "Суп", "Капуста", 1);
        addIngredient(f(), "Борщ", "Капуста", 0.5);
        // Entered under the lower-case name although only Суп exists as a dish so far; the row
        // belongs to both spellings and keeps its own one in the file.
        addIngredient(f(), "суп", "Соль", 0.01);
        addIngredient(f(), "Пирог*", "Мука", 0.3);
        addIngredient(f(), "Пирог с мясом", "Мясо", 0.4);
        addIngredient(f(), "Кисель \"Ягодный\"", "Соль", 0.001);
        addIngredient(f(), "Борщ", "Соль", 0.02);
        // A pair whose names differ only in letter case, which the program no
        // longer stores: as another tool left it.
        QVERIFY(sqlOn(f().DishesTbl.fileName(),
                      "INSERT INTO Dishes (Name, Portions, Category) VALUES ('суп', 4, 'первое')"));
        // The row above went straight into the file, past the window's tables, so the window is
        // opened again to read it.
        w->reopen();
    }

private slots:
    void initTestCase() { titleApplication(); }
    // Qt Test calls this before each data row as well as before each test, so a rename or delete
    // in one row does not reach the next.
    void init() {
        w = std::make_unique<Window>();
        soups();
    }
    // Runs after a failed test too, so the old window is gone before init() builds another.
    void cleanup() { w.reset(); }

    void ingredientGridShowsTheCurrentDish_data() {
        QTest::addColumn<QString>("dish");
        QTest::addColumn<QStringList>("products");
        QTest::newRow("plain") << "Борщ" << QStringList{"Свёкла", "Капуста", "Соль"};
        QTest::newRow("quote mark") << "Кисель \"Ягодный\"" << QStringList{"Соль"};
        QTest::newRow("asterisk is no wildcard") << "Пирог*" << QStringList{"Мука"};
        QTest::newRow("whole name") << "Пирог с мясом" << QStringList{"Мясо"};
        // Суп has the row Капуста and суп the row Соль, yet either dish shows both: ingredient
        // rows are matched to a dish without regard to letter case.
        QTest::newRow("Суп and суп share") << "Суп" << QStringList{"Капуста", "Соль"};
        QTest::newRow("суп and Суп share") << "суп" << QStringList{"Капуста", "Соль"};
        QTest::newRow("no rows") << "Каша" << QStringList{};
    }

    void ingredientGridShowsTheCurrentDish() {
        QFETCH(QString, dish);
        QFETCH(QStringList, products);
        selectDish(dish);
        QCOMPARE(shownIngredients(), products);
        QCOMPARE(f().oldDishName(), dish);
        // The table has been checked above; this checks that the grid paints the same products in
        // its first column.
        DBGrid* grid = w->grid("DBGrid3");
        for (int r = 0; r < products.size(); ++r)
            QCOMPARE(cell(grid, r, 0), products[r]);
    }

    void newDishShowsNoRows() {
        selectDish("Борщ");
        // Gives the selector a value first; without it the final check for -1 would prove nothing.
        pickItem(w->combo("ComboBox2"), 1);
        QCOMPARE(w->combo("ComboBox2")->currentIndex(), 1);
        w->grid("DBGrid2")->setFocus();
        // Insert opens a new, unnamed dish. The rows of Борщ must vanish at once, or they would
        // appear to belong to the new dish.
        key(Qt::Key_Insert);
        QCOMPARE(f().DishesTbl.state(), Table::State::Insert);
        QCOMPARE(shownIngredients(), QStringList{});
        QCOMPARE(f().oldDishName(), QString());
        QCOMPARE(w->combo("ComboBox2")->currentIndex(), -1); // a move clears it
    }

    // Checks that the ingredient rows and the old name are set up on opening, before any click has
    // moved the dish table.
    void startUpShowsTheFirstDish() {
        w->reopen();
        QCOMPARE(currentDish(), QString("Борщ"));
        QCOMPARE(shownIngredients(), QStringList({"Свёкла", "Капуста", "Соль"}));
        QCOMPARE(f().oldDishName(), QString("Борщ"));
    }

    void renameMovesTheRows_data() {
        QTest::addColumn<QString>("dish");
        QTest::addColumn<QStringList>("names"); // typed one after another without leaving
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("Борщ to Борщ летний")
            << "Борщ" << QStringList{"Борщ летний"} << QStringList{"Борщ летний/Свёкла",
                                                                   "Суп/Капуста",
                                                                   "Борщ летний/Капуста",
                                                                   "суп/Соль",
                                                                   "Пирог*/Мука",
                                                                   "Пирог с мясом/Мясо",
                                                                   "Кисель \"Ягодный\"/Соль",
                                                                   "Борщ летний/Соль"};
        // Old and new name are equal when letter case is ignored, so a row already renamed still
        // matches the old name. The eight rows must stay eight, with the three of Борщ respelled.
        QTest::newRow("Борщ to БОРЩ: each row once") << "Борщ" << QStringList{"БОРЩ"}
                                                     << QStringList{"БОРЩ/Свёкла",
                                                                    "Суп/Капуста",
                                                                    "БОРЩ/Капуста",
                                                                    "суп/Соль",
                                                                    "Пирог*/Мука",
                                                                    "Пирог с мясом/Мясо",
                                                                    "Кисель \"Ягодный\"/Соль",
                                                                    "БОРЩ/Соль"};
        // The second rename has to start from Б, not from the name the dish had when it was
        // selected; otherwise the row Мука would stay under Б.
        QTest::newRow("А to Б and back") << "Пирог*" << QStringList{"Б", "Пирог*"}
                                         << QStringList{"Борщ/Свёкла",
                                                        "Суп/Капуста",
                                                        "Борщ/Капуста",
                                                        "суп/Соль",
                                                        "Пирог*/Мука",
                                                        "Пирог с мясом/Мясо",
                                                        "Кисель \"Ягодный\"/Соль",
                                                        "Борщ/Соль"};
    }

    void renameMovesTheRows() {
        QFETCH(QString, dish);
        QFETCH(QStringList, names);
        QFETCH(QStringList, stored);
        selectDish(dish);
        // A rename changes the dish name in the rows, not their products, so this list must come
        // back unchanged after each step.
        const QStringList before = shownIngredients();
        for (const QString& name : names) {
            renameCurrentDish(name);
            QCOMPARE(currentDish(), name);
            QCOMPARE(f().oldDishName(), name);
            QCOMPARE(shownIngredients(), before);
        }
        // Compares whole lists, so it also proves that rows of other dishes are untouched and that
        // the order in the file is kept.
        QCOMPARE(allIngredients(f().tablesDir()), stored);
    }

    // Storing a dish whose name did not change must leave the ingredient rows alone; only the
    // portions go from 8 to 12.
    void portionsAloneRenameNothing() {
        selectDish("Борщ");
        const QStringList before = allIngredients(f().tablesDir());
        clickCell(w->grid("DBGrid2"), f().DishesTbl.currentRow(), 1);
        typeText("12");
        key(Qt::Key_Return);
        QTest::mouseClick(w->get<DBNavigator>("DBNavigator1")->button(DBNavigator::Button::Post),
                          Qt::LeftButton);
        QCOMPARE(f().DishesTbl.fieldByName("Portions").asInt(), 12);
        QCOMPARE(allIngredients(f().tablesDir()), before);
    }

    void newDishKeepsItsNewRows() {
        w->grid("DBGrid2")->setFocus();
        key(Qt::Key_Insert);
        typeText("Уха");
        key(Qt::Key_Tab);
        typeText("3");
        key(Qt::Key_Return);
        // Picking a category posts the pending row, which is why no navigator click is needed
        // before the Browse check.
        pickItem(w->combo("ComboBox2"), 0); // stores the new dish
        QCOMPARE(f().DishesTbl.state(), Table::State::Browse);
        QCOMPARE(currentDish(), QString("Уха"));
        const QStringList before = allIngredients(f().tablesDir());
        // The new dish must start without rows; this makes the single row found at the end the one
        // entered below.
        QCOMPARE(before.filter("Уха").size(), 0);

        w->grid("DBGrid3")->setFocus();
        key(Qt::Key_Insert);
        auto* lookup = w->get<QComboBox>("DBLookupComboBox1");
        // The entry is looked up by its text, so the test does not depend on the order of the
        // product list.
        pickItem(lookup, lookup->findText("Соль"));
        // The dish had no rows, so the one being inserted is grid row 0; column 1 takes the
        // amount.
        clickCell(w->grid("DBGrid3"), 0, 1);
        typeText("2");
        key(Qt::Key_Return);
        QTest::mouseClick(w->get<DBNavigator>("DBNavigator2")->button(DBNavigator::Button::Post),
                          Qt::LeftButton);
        QCOMPARE(shownIngredients(), QStringList{"Соль"});
        QCOMPARE(allIngredients(f().tablesDir()).filter("Уха"), QStringList{"Уха/Соль"});
    }

    void failedRenameStoresNeitherDishNorRows() {
        selectDish("Борщ");
        // The file refuses to rename the row of Соль, as it would refuse a damaged value.
        const QString file = f().RecipesTbl.fileName();
        // Only one of the three rows of Борщ is refused. A rename that was not all or nothing
        // could leave Свёкла and Капуста under the new name.
        QVERIFY(sqlOn(file,
                      "CREATE TRIGGER refuse BEFORE UPDATE ON Recipes WHEN NEW.Product = 'Соль' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const QStringList before = allIngredients(f().tablesDir());
        const QStringList dishes = storedDishes(f().tablesDir());
        BoxAnswerer box("OK");
        renameCurrentDish("Щи");
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.texts.first(), QString("RecipesTbl: Таблица не приняла строку (refused)"));
        // The dish and its rows change together or not at all: the new name stays
        // pending in the grid, the file keeps the old one and every row under it.
        QCOMPARE(f().DishesTbl.state(), Table::State::Edit);
        QCOMPARE(currentDish(), QString("Щи"));
        QCOMPARE(f().oldDishName(), QString("Борщ"));
        QCOMPARE(storedDishes(f().tablesDir()), dishes);
        QCOMPARE(allIngredients(f().tablesDir()), before);
        QCOMPARE(shownIngredients(), QStringList({"Свёкла", "Капуста", "Соль"}));

        QVERIFY(sqlOn(file, "DROP TRIGGER refuse"));
        w->activate();
        // Posts the same pending edit again without retyping the name, now that the file accepts
        // it.
        QTest::mouseClick(w->get<DBNavigator>("DBNavigator1")->button(DBNavigator::Button::Post),
                          Qt::LeftButton);
        // The count runs over the whole life of the answerer, so still 1 means that the second
        // Post raised no box.
        QCOMPARE(box.count(), 1);
        QVERIFY(storedDishes(f().tablesDir()).contains("Щи"));
        QVERIFY(!storedDishes(f().tablesDir()).contains("Борщ"));
        QCOMPARE(allIngredients(f().tablesDir()).filter("Борщ"), QStringList{});
        QCOMPARE(allIngredients(f().tablesDir()).filter("Щи"),
                 QStringList({"Щи/Свёкла", "Щи/Капуста", "Щи/Соль"}));
        QCOMPARE(f().oldDishName(), QString("Щи"));
        QCOMPARE(shownIngredients(), QStringList({"Свёкла", "Капуста", "Соль"}));
    }

    void failedDeleteOfRowsKeepsTheDish() {
        selectDish("Борщ");
        const QString file = f().RecipesTbl.fileName();
        QVERIFY(sqlOn(file,
                      "CREATE TRIGGER refuse BEFORE DELETE ON Recipes WHEN OLD.Product = 'Соль' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const QStringList before = allIngredients(f().tablesDir());
        // The same answer serves both boxes: OK confirms the question and then closes the error.
        BoxAnswerer box("OK");
        QTest::mouseClick(w->get<DBNavigator>("DBNavigator1")->button(DBNavigator::Button::Delete),
                          Qt::LeftButton);
        QCOMPARE(box.count(), 2); // the question, then the error
        QCOMPARE(box.texts.last(), QString("RecipesTbl: Таблица не приняла строку (refused)"));
        // Neither the dish nor any of its rows is deleted, on disk or in the grids.
        QVERIFY(column(f().DishesTbl, "Name").contains("Борщ"));
        QCOMPARE(allIngredients(f().tablesDir()), before);
        QCOMPARE(currentDish(), QString("Борщ"));
        QCOMPARE(shownIngredients(), QStringList({"Свёкла", "Капуста", "Соль"}));
    }

    void deletingADishDeletesItsRows_data() {
        QTest::addColumn<QString>("dish");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("gone");
        QTest::newRow("three rows")
            << "Борщ"
            << "OK" << QStringList{"Борщ/Свёкла", "Борщ/Капуста", "Борщ/Соль"};
        QTest::newRow("asterisk") << "Пирог*"
                                  << "OK" << QStringList{"Пирог*/Мука"};
        QTest::newRow("no rows") << "Каша"
                                 << "OK" << QStringList{};
        // With nothing listed as gone, the expected rows equal the rows before, and the dish
        // itself must still be there.
        QTest::newRow("Cancel deletes nothing") << "Борщ"
                                                << "Cancel" << QStringList{};
    }

    void deletingADishDeletesItsRows() {
        QFETCH(QString, dish);
        QFETCH(QString, answer);
        QFETCH(QStringList, gone);
        selectDish(dish);
        // Expected rows are the present ones less those listed, so a wrongly deleted row of
        // another dish fails too: for Пирог* seven of the eight remain, Пирог с мясом/Мясо among
        // them.
        QStringList expected = allIngredients(f().tablesDir());
        for (const QString& g : gone)
            expected.removeOne(g);
        deleteCurrentDish(answer);
        QCOMPARE(allIngredients(f().tablesDir()), expected);
        // True on both sides after Cancel and false on both after OK, so one line covers either
        // answer.
        QCOMPARE(column(f().DishesTbl, "Name").contains(dish), answer != "OK");
        // The grid follows the dish that is current now.
        QCOMPARE(f().oldDishName(), currentDish());
    }

    void categoryFilter() {
        QComboBox* show = w->combo("ComboBox1");
        QCOMPARE(show->currentIndex(), 0);
        // Каша comes before Кисель although it was added later: the dishes are shown by name, not
        // in order of entry.
        pickItem(show, 3); // десерт, letter case ignored
        QCOMPARE(column(f().DishesTbl, "Name"), QStringList({"Каша", "Кисель \"Ягодный\""}));
        QCOMPARE(currentDish(), QString("Каша"));
        QCOMPARE(shownIngredients(), QStringList{});

        // Another category for the shown dish: it leaves, the next one is current.
        selectDish("Кисель \"Ягодный\"");
        QCOMPARE(shownIngredients(), QStringList{"Соль"});
        // The two selectors number their entries differently: 3 is десерт in ComboBox1 but напиток
        // here.
        pickItem(w->combo("ComboBox2"), 3); // напиток
        QCOMPARE(column(f().DishesTbl, "Name"), QStringList{"Каша"});
        QCOMPARE(currentDish(), QString("Каша"));
        QCOMPARE(f().oldDishName(), QString("Каша"));
        QCOMPARE(shownIngredients(), QStringList{});
        QCOMPARE(w->combo("ComboBox2")->currentIndex(), -1);

        // Entry 0 lifts the filter, so all seven dishes return and the one that left can be
        // checked for its stored category.
        pickItem(show, 0);
        QCOMPARE(column(f().DishesTbl, "Name").size(), 7);
        selectDish("Кисель \"Ягодный\"");
        QCOMPARE(f().DishesTbl.fieldByName("Category").asString(), QString("напиток"));
        QCOMPARE(shownIngredients(), QStringList{"Соль"});
    }

    void sameCategoryForDishAfterDish() {
        for (const char* dish : {"Борщ", "Каша"}) {
            selectDish(dish);
            // The selector is cleared on moving to another dish, so picking entry 4 for Каша is
            // again a change of index, right after the same pick for Борщ.
            QCOMPARE(w->combo("ComboBox2")->currentIndex(), -1);
            pickItem(w->combo("ComboBox2"), 4); // закуска
            QCOMPARE(f().DishesTbl.fieldByName("Category").asString(), QString("закуска"));
        }
    }

    // Changing the filter would leave the unfinished dish, which cannot be stored. The switch is
    // given up without a box: the selector returns to entry 0, and the new row stays open for the
    // user to complete.
    void filterSwitchThatCannotStoreFallsBack() {
        w->grid("DBGrid2")->setFocus();
        key(Qt::Key_Insert);
        typeText("Уха"); // no portions: cannot be stored
        key(Qt::Key_Return);
        BoxAnswerer box("OK");
        pickItem(w->combo("ComboBox1"), 3);
        QCOMPARE(box.count(), 0);
        QCOMPARE(w->combo("ComboBox1")->currentIndex(), 0);
        QVERIFY(!f().DishesTbl.filtered());
        QCOMPARE(f().DishesTbl.state(), Table::State::Insert);
    }

    void categoryOnEmptyTable() {
        w->reopen();
        QTemporaryDir other;
        // A second form on an empty folder takes the place of the filled one, so from here on f()
        // and w->combo() work on tables without rows.
        w->form = std::make_unique<TMainForm>(other.path());
        w->form->show();
        QVERIFY(QTest::qWaitForWindowActive(w->form.get()));
        QCOMPARE(f().oldDishName(), QString());
        QCOMPARE(shownIngredients(), QStringList{});
        BoxAnswerer box("OK");
        // With no dish to change, the pick opens a new row and tries to store it, which fails for
        // want of a name. The row stays in Insert, but the category is taken back out of it.
        pickItem(w->combo("ComboBox2"), 0);
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.texts.first(), QString("Field 'Name' must have a value."));
        QCOMPARE(f().DishesTbl.state(), Table::State::Insert);
        QVERIFY(f().DishesTbl.fieldByName("Category").isNull());
        // Closes the form while its folder still exists; `other` removes the folder when this
        // function returns, whereas w lives on until cleanup().
        w->form.reset();
    }

    void unitSelectorPostsAndClears() {
        w->get<QTabWidget>("PageControl1")->setCurrentIndex(0);
        QComboBox* unit = w->combo("ComboBox3");
        // Products are shown by name, Капуста, Мука, Мясо, Свёкла, Соль, so row 2 is Мясо and not
        // the third one entered.
        clickCell(w->grid("DBGrid1"), 2, 0); // Мясо
        pickItem(unit, 2);                   // мг, stored at once
        QCOMPARE(f().ProductsTbl.state(), Table::State::Browse);
        QCOMPARE(f().ProductsTbl.fieldByName("Unit").asString(), QString("мг"));
        // Storing the unit keeps the selector's entry, as the product has not changed; the move to
        // row 0 below is what clears it.
        QCOMPARE(unit->currentIndex(), 2);
        clickCell(w->grid("DBGrid1"), 0, 0);
        QCOMPARE(unit->currentIndex(), -1);

        // A move made by the lookup selector clears it too.
        pickItem(unit, 5);
        w->get<QTabWidget>("PageControl1")->setCurrentIndex(1);
        // No product is clicked here: showing the dish's only ingredient moves the product table
        // to Мясо, and that move has to clear the unit as a click would.
        selectDish("Пирог с мясом");
        QCOMPARE(f().ProductsTbl.fieldByName("Name").asString(), QString("Мясо"));
        QCOMPARE(unit->currentIndex(), -1);

        // So does an estimate.
        pickItem(unit, 5);
        QTest::mouseClick(w->get<QPushButton>("Button1"), Qt::LeftButton);
        QCOMPARE(unit->currentIndex(), -1);
    }

    void newIngredientTakesTheDish() {
        selectDish("Каша");
        w->grid("DBGrid3")->setFocus();
        key(Qt::Key_Insert);
        QCOMPARE(f().RecipesTbl.fieldByName("Dish").asString(), QString("Каша"));
        // The dish filled in by the window already counts as a change, though the user has typed
        // nothing.
        QVERIFY(f().RecipesTbl.modified());
        // Without a product the row cannot be stored when the user moves off.
        BoxAnswerer box("OK");
        // Moving off tries to store the row; the refusal must keep it open in Insert instead of
        // dropping it.
        key(Qt::Key_Up);
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.texts.first(), QString("Field 'Product' must have a value."));
        QCOMPARE(f().RecipesTbl.state(), Table::State::Insert);
    }
};

// These tests create widgets and so need the application object this macro sets up; the guiless
// variant makes only a QCoreApplication.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
