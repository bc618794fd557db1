// Names that differ only in letter case: rows of a dish and the estimate's
// products are matched with letter case ignored, so a new name of that kind
// is refused, and a pair stored earlier loses nothing when one of it goes or
// is renamed. Driven through the real window.
#include "SessionFixture.h"
#include "sqlite/SqliteEngine.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <QTabWidget>

namespace {

QStringList storedProducts(const QString& tablesDir) {
    Table t("Check");
    t.setEngine(fileEngine());
    t.setTablePath(tablesDir + "/Products");
    t.open();
    QStringList out;
    for (; !t.eof(); t.next())
        out << t.fieldByName("Name").asString();
    return out;
}

} // namespace

class TestNames : public SessionFixture {
    Q_OBJECT

    QStringList shownIngredients() { return column(f().RecipesTbl, "Product"); }

    void selectDish(const QString& name) {
        const int row = column(f().DishesTbl, "Name").indexOf(name);
        QVERIFY2(row >= 0, qPrintable(name));
        clickCell(w->grid("DBGrid2"), row, 1);
        QCOMPARE(currentDish(), name);
    }

    // Products Молоко, Мука, Свёкла; dishes Борщ (two rows) and Щи (one).
    void soupKitchen() {
        addProduct(f(), "Молоко", "л", 60);
        addProduct(f(), "Мука", "кг", 30);
        addProduct(f(), "Свёкла", "кг", 40);
        addDish(f(), "Борщ", 8, "первое");
        addDish(f(), "Щи", 6, "первое");
        addIngredient(f(), "Борщ", "Свёкла", 1);
        addIngredient(f(), "Борщ", "Мука", 0.1);
        addIngredient(f(), "Щи", "Молоко", 0.5);
        f().DishesTbl.first();
    }

private slots:
    void initTestCase() { titleApplication(); }
    void init() { w = std::make_unique<Window>(); }
    void cleanup() { w.reset(); }

    // A new or renamed dish or product may not take a stored name in another
    // letter case: the post is refused with the reason and the row stays
    // pending; nothing stored changes. A dish renamed to its own name in
    // another letter case is the same dish and is stored.
    void nameOfAnotherInOtherCaseIsRefused_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("taken");
        QTest::newRow("new dish") << "dishes"
                                  << "insert"
                                  << "борщ"
                                  << "Борщ";
        QTest::newRow("dish renamed") << "dishes"
                                      << "rename"
                                      << "БОРЩ"
                                      << "Борщ";
        QTest::newRow("new product") << "products"
                                     << "insert"
                                     << "молоко"
                                     << "Молоко";
        QTest::newRow("product renamed") << "products"
                                         << "rename"
                                         << "МОЛОКО"
                                         << "Молоко";
    }

    void nameOfAnotherInOtherCaseIsRefused() {
        QFETCH(QString, table);
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(QString, taken);
        soupKitchen();
        const QString dir = f().tablesDir();
        const QStringList dishes = storedDishes(dir), products = storedProducts(dir);
        const QStringList rows = allIngredients(dir);
        const bool dish = table == "dishes";
        Table& t = dish ? f().DishesTbl : f().ProductsTbl;
        DBGrid* grid = w->grid(dish ? "DBGrid2" : "DBGrid1");
        const char* nav = dish ? "DBNavigator1" : "DBNavigator3";
        page(dish ? 1 : 0);
        BoxAnswerer box("OK");
        if (how == "insert") {
            clickCell(grid, 0, 0);
            key(Qt::Key_Insert);
            typeText(typed);
            key(Qt::Key_Return);
            clickCell(grid, t.currentRow(), dish ? 1 : 2); // portions, price
            typeText("4");
            key(Qt::Key_Return);
            // Picking a category or a unit stores the row.
            pickItem(w->combo(dish ? "ComboBox2" : "ComboBox3"), 1);
        } else {
            const int row = column(t, "Name").indexOf(dish ? "Щи" : "Мука");
            clickCell(grid, row, 0);
            typeText(typed);
            key(Qt::Key_Return);
            clickNav(nav, DBNavigator::Button::Post);
        }
        QTRY_COMPARE(box.count(), 1);
        QCOMPARE(box.texts.first(), QString("%1: «%2» уже есть в таблице; «%3» отличается от него "
                                            "только регистром букв, а такие названия программа "
                                            "не различает. Выберите другое название.")
                                        .arg(t.name(), taken, typed));
        w->activate();
        QCOMPARE(t.state(), how == "insert" ? Table::State::Insert : Table::State::Edit);
        QCOMPARE(t.fieldByName("Name").asString(), typed); // pending, to be mended
        QCOMPARE(storedDishes(dir), dishes);
        QCOMPARE(storedProducts(dir), products);
        QCOMPARE(allIngredients(dir), rows);
        if (dish)
            QCOMPARE(shownIngredients(), how == "insert" ? QStringList{} : QStringList{"Молоко"});
        clickNav(nav, DBNavigator::Button::Cancel);
        QCOMPARE(t.state(), Table::State::Browse);

        // Its own name in another letter case is stored, with the dish's rows.
        if (dish && how == "rename") {
            selectDish("Щи");
            clickCell(grid, t.currentRow(), 0);
            typeText("ЩИ");
            key(Qt::Key_Return);
            clickNav(nav, DBNavigator::Button::Post);
            QCOMPARE(box.count(), 1);
            QCOMPARE(storedDishes(dir), QStringList({"Борщ", "ЩИ"}));
            QCOMPARE(allIngredients(dir).filter("Молоко"), QStringList{"ЩИ/Молоко"});
            QCOMPARE(shownIngredients(), QStringList{"Молоко"});
        }
    }

    // A product renamed in the products grid: the cook is asked whether the
    // recipes that use it (letter case ignored) follow; «Да» renames their rows
    // with the product, «Нет» leaves them under the old name. A product no
    // recipe uses is renamed without a question.
    void productRenameAsksAboutRecipes_data() {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("yes") << "Мука"
                             << "Да"
                             << QStringList{"Борщ/Свёкла", "Борщ/Мука в/с", "Щи/Молоко",
                                            "Щи/Мука в/с"};
        QTest::newRow("no") << "Мука"
                            << "Нет"
                            << QStringList{"Борщ/Свёкла", "Борщ/Мука", "Щи/Молоко", "Щи/мука"};
        QTest::newRow("used by none")
            << "Соль" << QString()
            << QStringList{"Борщ/Свёкла", "Борщ/Мука", "Щи/Молоко", "Щи/мука"};
    }

    void productRenameAsksAboutRecipes() {
        QFETCH(QString, product);
        QFETCH(QString, answer);
        QFETCH(QStringList, rows);
        soupKitchen();
        addProduct(f(), "Соль", "кг", 10);
        addIngredient(f(), "Щи", "мука", 0.05);
        f().DishesTbl.first();
        page(0);
        BoxAnswerer box(answer.isEmpty() ? QString("OK") : answer);
        const int row = column(f().ProductsTbl, "Name").indexOf(product);
        clickCell(w->grid("DBGrid1"), row, 0);
        typeText(product + " в/с");
        key(Qt::Key_Return);
        clickNav("DBNavigator3", DBNavigator::Button::Post);
        QCOMPARE(f().ProductsTbl.state(), Table::State::Browse);
        if (answer.isEmpty()) {
            QCOMPARE(box.count(), 0);
        } else {
            QCOMPARE(box.count(), 1);
            QCOMPARE(box.texts.first(), QString("Продукт «Мука» переименован в «Мука в/с». "
                                                "Переименовать его и в рецептах блюд?"));
            QVERIFY2(box.details.first().contains("Борщ, Щи"), qPrintable(box.details.first()));
            QCOMPARE(box.defaults.first(), QString("Да"));
        }
        // As stored: the tables opened anew.
        w->reopen();
        QVERIFY(storedProducts(f().tablesDir()).contains(product + " в/с"));
        QVERIFY(!storedProducts(f().tablesDir()).contains(product));
        QCOMPARE(allIngredients(f().tablesDir()), rows);
        selectDish("Щи");
        QCOMPARE(shownIngredients(), rows.filter("Щи/").replaceInStrings("Щи/", ""));
    }

    // The delete question names the dishes that use the product: ten of
    // them, then how many more.
    void productDeleteNamesItsDishes() {
        addProduct(f(), "Соль", "кг", 10);
        addProduct(f(), "Сахар", "кг", 80);
        QStringList dishes;
        for (int i = 12; i >= 1; --i) {
            const QString dish = QString("Блюдо %1").arg(i, 2, 10, QChar('0'));
            addDish(f(), dish, 2, "первое");
            addIngredient(f(), dish, i % 2 ? "соль" : "Соль", 0.01);
            addIngredient(f(), dish, "Сахар", 0.1);
            dishes.prepend(dish);
        }
        f().DishesTbl.first();
        page(0);
        clickCell(w->grid("DBGrid1"), column(f().ProductsTbl, "Name").indexOf("Соль"), 1);
        BoxAnswerer box("Cancel");
        clickNav("DBNavigator3", DBNavigator::Button::Delete);
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.texts.first(), QString("Delete record?"));
        QVERIFY2(box.details.first().contains(
                     "«Соль» входит в рецепты блюд: " + QStringList(dishes.mid(0, 10)).join(", ") +
                     " и ещё 2."),
                 qPrintable(box.details.first()));
        QVERIFY(storedProducts(f().tablesDir()).contains("Соль"));
    }

    // Tables that already hold a pair (Суп and суп, stored by another tool,
    // with rows under both spellings) open and show the rows under both.
    // Deleting one of the pair leaves the rows to the other, which still shows
    // them, and the question says so; renaming one is refused, since the rows
    // cannot be told apart.
    void pairStoredBeforeKeepsItsRows_data() {
        QTest::addColumn<QString>("dish");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("action");
        QTest::newRow("delete суп") << "суп"
                                    << "Суп"
                                    << "delete";
        QTest::newRow("delete Суп") << "Суп"
                                    << "суп"
                                    << "delete";
        QTest::newRow("rename суп") << "суп"
                                    << "Суп"
                                    << "rename";
        QTest::newRow("rename Суп") << "Суп"
                                    << "суп"
                                    << "rename";
    }

    void pairStoredBeforeKeepsItsRows() {
        QFETCH(QString, dish);
        QFETCH(QString, other);
        QFETCH(QString, action);
        soupKitchen();
        addDish(f(), "Суп", 4, "первое");
        addIngredient(f(), "Суп", "Свёкла", 0.3);
        addIngredient(f(), "суп", "Молоко", 1);
        const QString dir = f().tablesDir();
        QVERIFY(sqlOn(f().DishesTbl.fileName(),
                      "INSERT INTO Dishes (Name, Portions, Category) VALUES ('суп', 2, 'второе')"));
        w->reopen();
        const QStringList rows = allIngredients(dir);
        selectDish(dish);
        QCOMPARE(shownIngredients(), QStringList({"Свёкла", "Молоко"}));

        BoxAnswerer box("OK");
        if (action == "delete") {
            key(Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(box.count(), 1);
            QCOMPARE(box.texts.first(), QString("Delete record?"));
            QCOMPARE(box.details.first(),
                     QString("Строки ингредиентов останутся у блюда «%1»: его название "
                             "отличается только регистром букв, и строки у них общие.")
                         .arg(other));
            QStringList left{"Борщ", "Суп", "суп", "Щи"}; // in the alphabet's order
            left.removeOne(dish);
            QCOMPARE(storedDishes(dir), left);
        } else {
            clickCell(w->grid("DBGrid2"), f().DishesTbl.currentRow(), 0);
            typeText("Похлёбка");
            key(Qt::Key_Return);
            clickNav("DBNavigator1", DBNavigator::Button::Post);
            QTRY_COMPARE(box.count(), 1);
            QCOMPARE(box.texts.first(),
                     QString("Блюдо «%1» не переименовано: название блюда «%2» отличается от его "
                             "названия только регистром букв, и строки ингредиентов у них общие, "
                             "их не разделить. Удалите одно из двух блюд (строки останутся у "
                             "другого), затем переименуйте оставшееся.")
                         .arg(dish, other));
            w->activate();
            QCOMPARE(f().DishesTbl.state(), Table::State::Edit);
            QCOMPARE(f().oldDishName(), dish);
            QCOMPARE(storedDishes(dir), QStringList({"Борщ", "Суп", "суп", "Щи"}));
            clickNav("DBNavigator1", DBNavigator::Button::Cancel);
        }
        // Every row stays, and the dish that remains shows them all.
        QCOMPARE(allIngredients(dir), rows);
        selectDish(other);
        QCOMPARE(shownIngredients(), QStringList({"Свёкла", "Молоко"}));
    }
};

QTEST_MAIN(TestNames)
#include "tst_names.moc"
