// The menu of dishes: one shopping list over many dishes, kept in its own table.
#include "ExportHelpers.h"
#include "GuiHelpers.h"
#include "dbctrls/DBNavigator.h"
#include "dishmenu/DishMenuWindow.h"

#include <QScreen>

#include "PrintHelpers.h"
#include <QToolButton>

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSpinBox>
#include <QTableWidget>
#include <cmath>

using namespace gui;
using namespace exported;

namespace {

// The price is in roubles for one unit of the product; expect() turns it into a whole number of
// ten-thousandths before it multiplies.
struct Product {
    QString unit;
    double price;
};
// A recipe makes `portions` servings in one batch, and the counts in `rows` are for one batch. The
// rows are a list and not a map because their order decides the order of the expected shopping
// list.
struct Recipe {
    int portions;
    QList<QPair<QString, double>> rows;
};

// The catalogue of every case, and the same catalogue as the test computes from.
const QMap<QString, Product> products = {{"Мука", {"кг", 30.00}}, {"Молоко", {"л", 25.50}},
                                         {"Яйцо", {"шт", 4.15}},  {"Сахар", {"кг", 62.90}},
                                         {"Соль", {"г", 0.37}},   {"Шафран", {"г", 12.34}}};
// Two dishes are there to fail: Пирог needs Сметана, which the products above lack, and Чай has
// zero portions. The other three share products, such as Яйцо in Блины and Сырники, so that
// merging lines of several dishes is tried as well.
const QList<QPair<QString, Recipe>> recipes = {
    {"Блины", {4, {{"Мука", 0.5}, {"Молоко", 1}, {"Яйцо", 2}}}},
    {"Сырники", {3, {{"Мука", 0.2}, {"Яйцо", 1}, {"Сахар", 0.1}, {"Шафран", 0.25}}}},
    {"Пирог", {6, {{"Мука", 0.3}, {"Сметана", 0.2}, {"Яйцо", 3}}}},
    {"Чай", {0, {{"Сахар", 0.01}}}},
    {"Суп", {5, {{"Соль", 3.3}, {"Шафран", 0.75}, {"Молоко", 0.1}}}}};

// The first three lists run in parallel, one element per product in order of first use. `errors`
// and `batches` run parallel to the menu instead, one element per menu line, so a failed dish
// still takes its place in them. Costs and total are in ten-thousandths of a rouble.
struct Expected {
    QStringList products;
    QList<double> quantities;
    QList<long long> costs;
    long long total = 0;
    QStringList errors; // per dish, empty when it went in
    QList<int> batches;
};

// The shopping list worked out here from the recipes above.
Expected expect(const QList<QPair<QString, int>>& menu) {
    // Works in one pass over the menu: find the recipe, count the batches, then merge each
    // ingredient into the line of its product. A dish with an error adds nothing to quantities,
    // costs or total, but each path through the loop appends exactly one error and one batch
    // count, which keeps those lists aligned with the menu.
    Expected e;
    for (const auto& [dish, persons] : menu) {
        Recipe r;
        for (const auto& [name, recipe] : recipes)
            if (name == dish)
                r = recipe;
        // This check has to come before the division below. The zero put into `batches` only holds
        // the place; shoppingList() does not compare batches for a dish that has an error.
        if (r.portions == 0) {
            e.errors << "Division by zero";
            e.batches << 0;
            continue;
        }
        // Whole batches, rounded up: 10 persons at 4 portions give (4 + 10 - 1) / 4 = 3, and 1
        // person gives 4 / 4 = 1.
        const int batches = (r.portions + persons - 1) / r.portions;
        QString error;
        // Looks through the whole recipe before anything is added, so a dish with one unknown
        // product leaves none of its other products in the list. The first unknown product in
        // recipe order is the one named.
        for (const auto& [product, count] : r.rows)
            if (!products.contains(product) && error.isEmpty())
                error = "Нет данных о необходимом продукте: " + product;
        e.errors << error;
        e.batches << batches;
        if (!error.isEmpty())
            continue;
        for (const auto& [product, count] : r.rows) {
            // The quantity is multiplied by the batches, not by the persons: Блины for 10 takes
            // 0.5 * 3 = 1.5 of Мука.
            const double q = count * batches;
            // Rounds to the nearest whole number because a price such as 4.15 has no exact binary
            // form; cutting off the fraction could give 41499 where 41500 is meant.
            const long long price = std::llrint(products[product].price * 10000.0L);
            // Each dish's share is rounded to a whole number before it is added, and the total is
            // the sum of these rounded shares. For 1.5 of Мука this is 300000 * 1.5 = 450000, that
            // is 45.00 roubles. Rounding once at the end could give another last digit.
            const long long cost = std::llrint(price * static_cast<long double>(q));
            // A product met before keeps its first place and grows there. Блины for 10 and Сырники
            // for 7 give one line of Мука, 1.5 + 0.6 = 2.1, with the cost 450000 + 180000 =
            // 630000.
            qsizetype at = e.products.indexOf(product);
            if (at < 0) {
                at = e.products.size();
                e.products << product;
                e.quantities << 0;
                e.costs << 0;
            }
            e.quantities[at] += q;
            e.costs[at] += cost;
            e.total += cost;
        }
    }
    return e;
}

} // namespace

using Menu = QList<QPair<QString, int>>;
// The alias is needed here: the comma inside QPair<QString, int> would split the type into two
// macro arguments.
Q_DECLARE_METATYPE(Menu)

class TestDishMenu : public QObject {
    Q_OBJECT

    std::unique_ptr<Window> w;
    // Holds a point until initTestCase() sets it from the system locale. The expected sums are
    // written with it, and shoppingList() also derives the CSV's list separator from it.
    QChar sep = '.';

    // Needs a living form: between w->form.reset() and w->open() in emptyMenuFileIsMadeAnew()
    // there is none to refer to.
    TMainForm& f() { return *w->form; }

    // Enters the test's catalogue into the program's tables, products first. Ingredients go in by
    // recipe order, the order expect() walks too. Сметана is added to Пирог without a product
    // behind it, which is what brings up the missing-product error.
    void fill() {
        for (auto it = products.begin(); it != products.end(); ++it)
            addProduct(f(), it.key(), it->unit, it->price);
        for (const auto& [name, recipe] : recipes) {
            addDish(f(), name, recipe.portions, "второе");
            for (const auto& [product, count] : recipe.rows)
                addIngredient(f(), name, product, count);
        }
        // Gives each test the same starting row, wherever the adding left the cursor.
        f().DishesTbl.first();
    }

    // Opens the menu as the cook does, with Ctrl+M from the grid of dishes. Returns null when the
    // window is not there or does not get exposed, since QVERIFY returns without a value and
    // cannot stand in a function that returns a pointer; callers therefore check the result. The
    // tests call it again after reopen() instead of keeping the earlier pointer.
    DishMenuWindow* open() {
        w->activate();
        w->grid("DBGrid2")->setFocus();
        key(Qt::Key_M, Qt::ControlModifier);
        auto* menu = f().findChild<DishMenuWindow*>("DishMenuWindow");
        if (!menu)
            qWarning("no menu window; focus on %s",
                     focused() ? focused()->metaObject()->className() : "nothing");
        else if (!QTest::qWaitForWindowExposed(menu))
            return nullptr;
        return menu;
    }

private slots:
    void initTestCase() {
        titleApplication();
        sep = QLocale::system().decimalPoint().front();
    }
    // Qt Test calls this before every test function and again for every data row, so renames and
    // deletions in one case start from a freshly made window and a fresh fill() in the next.
    void init() {
        w = std::make_unique<Window>();
        fill();
    }
    void cleanup() { w.reset(); }

    // It opens over the middle of the main window and whole on the screen,
    // wherever the main window stands: along each side, centred on the main
    // window where the screen leaves room, else against the screen's edge.
    void opensOverTheWindow_data() {
        // The corner is relative to the available screen area. A negative coordinate asks for the
        // middle, and 10000 is meant to be too far, so that it is cut back to the far edge.
        QTest::addColumn<QPoint>("corner");
        QTest::newRow("top left") << QPoint(0, 0);
        QTest::newRow("middle") << QPoint(-1, -1);
        QTest::newRow("bottom right") << QPoint(10000, 10000);
    }

    void opensOverTheWindow() {
        QFETCH(QPoint, corner);
        const QRect screen = f().screen()->availableGeometry();
        // The smallest size leaves the most room to move, so the three places differ as much as
        // the screen permits.
        f().resize(f().minimumSizeHint());
        const QSize size = f().frameGeometry().size();
        // Works out one axis at a time. With 1920 of room and a window 900 long, -1 gives (1920 -
        // 900) / 2 = 510, 0 stays 0, and 10000 becomes 1020, which puts the far side on the
        // screen's edge.
        const auto place = [](int wanted, int room, int length) {
            return wanted < 0 ? (room - length) / 2 : std::min(wanted, room - length);
        };
        f().move(screen.topLeft() + QPoint(place(corner.x(), screen.width(), size.width()),
                                           place(corner.y(), screen.height(), size.height())));
        // Taken after the move and before the menu opens, as the point the menu has to be centred
        // on.
        const QPoint middle = f().frameGeometry().center();
        DishMenuWindow* m = open();
        QVERIFY(m);
        const QRect menu = m->frameGeometry();
        const QString where = QStringLiteral("menu %1,%2 %3x%4, window's middle %5,%6")
                                  .arg(menu.x())
                                  .arg(menu.y())
                                  .arg(menu.width())
                                  .arg(menu.height())
                                  .arg(middle.x())
                                  .arg(middle.y());
        QVERIFY2(screen.contains(menu), qPrintable(where));
        // The two axes are judged apart: a menu may be centred across and yet stand against the
        // top or bottom edge.
        const bool roomAcross = middle.x() - menu.width() / 2 >= screen.left() &&
                                middle.x() + menu.width() / 2 <= screen.right();
        const bool roomDown = middle.y() - menu.height() / 2 >= screen.top() &&
                              middle.y() + menu.height() / 2 <= screen.bottom();
        // Two pixels are allowed because halving odd sizes in whole numbers moves a centre
        // slightly. Without room for centring, the menu must touch one of the two edges exactly.
        if (roomAcross)
            QVERIFY2(std::abs(menu.center().x() - middle.x()) <= 2, qPrintable(where));
        else
            QVERIFY2(menu.left() == screen.left() || menu.right() == screen.right(),
                     qPrintable(where));
        if (roomDown)
            QVERIFY2(std::abs(menu.center().y() - middle.y()) <= 2, qPrintable(where));
        else
            QVERIFY2(menu.top() == screen.top() || menu.bottom() == screen.bottom(),
                     qPrintable(where));
    }

    void shoppingList_data() {
        QTest::addColumn<Menu>("menu");
        QTest::newRow("one dish") << Menu{{"Блины", 10}};
        QTest::newRow("one dish twice") << Menu{{"Блины", 10}, {"Блины", 5}};
        QTest::newRow("shared products") << Menu{{"Блины", 10}, {"Сырники", 7}, {"Суп", 12}};
        // Пирог stands between two good dishes, to show that its failure neither stops the dishes
        // after it nor leaves its Мука and Яйцо in the sums.
        QTest::newRow("missing product in one dish")
            << Menu{{"Блины", 10}, {"Пирог", 4}, {"Сырники", 2}};
        // Чай fails on its zero portions first. Суп for 32000 then makes (5 + 32000 - 1) / 5 =
        // 6400 batches, which tries large quantities: 3.3 * 6400 = 21120 of Соль.
        QTest::newRow("zero portions") << Menu{{"Чай", 3}, {"Блины", 1}, {"Суп", 32000}};
    }

    void shoppingList() {
        QFETCH(Menu, menu);
        DishMenuWindow* m = open();
        QVERIFY(m);
        for (const auto& [dish, persons] : menu)
            QVERIFY(m->addEntry(dish, persons));
        const Expected e = expect(menu);
        // The local variable `menu` does not hide the namespace here, because a name before :: is
        // looked up among namespaces and types only.
        const menu::Result& r = m->result();
        QCOMPARE(int(r.dishes.size()), menu.size());
        for (int i = 0; i < menu.size(); ++i) {
            QCOMPARE(r.dishes[size_t(i)].error, e.errors[i]);
            // For a dish with an error only the message is compared; its batch count is left open.
            if (e.errors[i].isEmpty())
                QCOMPARE(r.dishes[size_t(i)].batches, e.batches[i]);
        }
        QCOMPARE(int(r.items.size()), e.products.size());
        for (int i = 0; i < e.products.size(); ++i) {
            QCOMPARE(r.items[size_t(i)].product, e.products[i]);
            QCOMPARE(r.items[size_t(i)].quantity, e.quantities[i]);
            QCOMPARE(r.items[size_t(i)].cost, e.costs[i]);
        }
        QCOMPARE(r.total, e.total);
        // What the window shows, and the CSV read back.
        auto* list = m->findChild<QTableView*>("MenuListView")->model();
        // The view's model has one row per product and none for the total, which stands in a label
        // of its own.
        QCOMPARE(list->rowCount(), e.products.size());
        QCOMPARE(m->findChild<QLabel*>("MenuTotal")->text(),
                 "Итого: " + kopecks(e.total, sep) + " руб");
        for (int i = 0; i < menu.size(); ++i)
            if (!e.errors[i].isEmpty())
                QVERIFY(m->findChild<QLabel*>("MenuNotes")
                            ->text()
                            .contains(menu[i].first + ": " + e.errors[i]));
        QTemporaryDir out;
        QVERIFY(m->saveMenuCsv(out.filePath("menu.csv")));
        QFile file(out.filePath("menu.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file must begin with the UTF-8 byte order mark. Its three bytes are skipped before
        // decoding, so that they do not stick to the first line.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
        // Where the decimal separator is a comma, the cells are parted by semicolons, so that a
        // number does not fall into two cells.
        const QChar list_ = sep == ',' ? ';' : ',';
        // Finds the table by its heading, since other lines stand above it. The match heeds case:
        // the capital letter keeps a note about a missing «продукте» from being taken for the
        // heading.
        const int header = int(lines.indexOf(lines.filter("Продукт").value(0)));
        QVERIFY(header > 0);
        for (int i = 0; i < e.products.size(); ++i) {
            const QStringList cells = splitCsv(lines[header + 1 + i], list_);
            QCOMPARE(cells.value(0), e.products[i]);
            QString q = cells.value(1);
            // The quantity is compared as a number, so the way its digits are written is left
            // free, while the cost two lines down must match as text.
            QCOMPARE(q.replace(sep, '.').toDouble(), e.quantities[i]);
            QCOMPARE(cells.value(4), kopecks(e.costs[i], sep));
        }
        // The line right after the last product carries the total in its last cell.
        QCOMPARE(splitCsv(lines[header + 1 + int(e.products.size())], list_).last(),
                 kopecks(e.total, sep));
    }

    void addedThroughTheWindowAndKeptOverARestart() {
        DishMenuWindow* m = open();
        QVERIFY(m);
        auto* box = m->findChild<QComboBox*>("MenuDishBox");
        pickItem(box, int(box->findText("Сырники")));
        auto* persons = m->findChild<QSpinBox*>("MenuPersons");
        persons->setFocus();
        // Selected first, so that the typed 7 replaces the value instead of joining its digits.
        persons->selectAll();
        typeText("7");
        QTest::mouseClick(m->findChild<QPushButton*>("MenuAddButton"), Qt::LeftButton);
        // The persons are not typed again: the box keeps 7 after an entry is added, and the second
        // entry is checked for that below.
        pickItem(box, int(box->findText("Блины")));
        QTest::mouseClick(m->findChild<QPushButton*>("MenuAddButton"), Qt::LeftButton);
        pickItem(box, int(box->findText("Суп")));
        QTest::mouseClick(m->findChild<QPushButton*>("MenuAddButton"), Qt::LeftButton);
        // The last one goes again.
        auto* view = m->findChild<QTableWidget*>("MenuDishesView");
        QCOMPARE(view->rowCount(), 3);
        view->setCurrentCell(2, 0);
        QTest::mouseClick(m->findChild<QPushButton*>("MenuRemoveButton"), Qt::LeftButton);
        // Checked before the restart, so a menu that was not stored shows up here and not as a
        // short list afterwards.
        QVERIFY(tableStored(f().tablesDir(), "Menu"));
        w->reopen();
        m = open();
        QVERIFY(m);
        QCOMPARE(m->entries().size(), size_t(2));
        QCOMPARE(m->entries()[0].dish, QString("Сырники"));
        QCOMPARE(m->entries()[0].persons, 7);
        QCOMPARE(m->entries()[1].dish, QString("Блины"));
        QCOMPARE(m->entries()[1].persons, 7);
        const Expected e = expect({{"Сырники", 7}, {"Блины", 7}});
        QCOMPARE(m->result().total, e.total);
    }

    // A dish deleted behind the open menu (by another workstation, or
    // another tool on the files) is not put in it: the cook is told why.
    void dishGoneBehindTheMenu() {
        DishMenuWindow* m = open();
        QVERIFY(m);
        // The row is deleted by SQL straight in the store, past the program, so the open menu has
        // no notice of it and its box still offers the dish.
        if (onServer())
            QVERIFY(sqlOnServer("DELETE FROM \"Dishes\" WHERE \"Name\" = 'Блины'"));
        else
            QVERIFY(
                sqlOn(f().tablesDir() + "/Dishes.db", "DELETE FROM Dishes WHERE Name = 'Блины'"));
        auto* box = m->findChild<QComboBox*>("MenuDishBox");
        pickItem(box, int(box->findText("Блины")));
        BoxAnswerer answer("OK");
        QTest::mouseClick(m->findChild<QPushButton*>("MenuAddButton"), Qt::LeftButton);
        QTRY_COMPARE(answer.count(), 1);
        QVERIFY2(answer.texts.at(0).contains("«Блины» больше нет") &&
                     answer.texts.at(0).contains("строка меню не сохранена"),
                 qPrintable(answer.texts.at(0)));
        QCOMPARE(m->entries().size(), size_t(0));
        QCOMPARE(m->findChild<QTableWidget*>("MenuDishesView")->rowCount(), 0);
        // Nothing else is picked in its place, the window active again (it
        // reads the dishes anew then): another press adds nothing.
        QTRY_COMPARE(box->currentIndex(), -1);
        w->activate();
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m));
        QCOMPARE(box->currentIndex(), -1);
        QTest::mouseClick(m->findChild<QPushButton*>("MenuAddButton"), Qt::LeftButton);
        QTRY_COMPARE(answer.count(), 2);
        QCOMPARE(answer.texts.at(1), QString("Выберите блюдо, которое добавить в меню."));
        QCOMPARE(m->entries().size(), size_t(0));
        w->reopen();
        m = open();
        QVERIFY(m);
        QCOMPARE(m->entries().size(), size_t(0));
    }

    // The menu opens at the dish and persons the main window stands on; a
    // dish's persons change in the menu's own list, stored at once, and its
    // batches and the totals follow.
    void opensWhereTheCookIsAndPersonsChangeInTheList_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("F2") << "F2";
        QTest::newRow("double click") << "double click";
    }

    void opensWhereTheCookIsAndPersonsChangeInTheList() {
        QFETCH(QString, how);
        DBGrid* dishes = w->grid("DBGrid2");
        // The row is looked up by name because the table's order need not be the order of the
        // recipes.
        clickCell(dishes, int(column(f().DishesTbl, "Name").indexOf("Суп")), 1);
        QCOMPARE(f().DishesTbl.fieldByName("Name").asString(), QString("Суп"));
        auto* edit = w->get<QLineEdit>("Edit1");
        edit->setFocus();
        edit->selectAll();
        typeText("7");
        DishMenuWindow* m = open();
        QVERIFY(m);
        QCOMPARE(m->findChild<QComboBox*>("MenuDishBox")->currentText(), QString("Суп"));
        QCOMPARE(m->findChild<QSpinBox*>("MenuPersons")->value(), 7);
        QTest::mouseClick(m->findChild<QPushButton*>("MenuAddButton"), Qt::LeftButton);
        QCOMPARE(m->entries().size(), size_t(1));
        QCOMPARE(m->entries()[0].persons, 7);

        auto* view = m->findChild<QTableWidget*>("MenuDishesView");
        const QRect cellRect = view->visualRect(view->model()->index(0, 1));
        view->setFocus();
        // The click makes the persons cell current, which F2 needs in order to know what to edit.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellRect.center());
        if (how == "F2")
            QTest::keyClick(view, Qt::Key_F2);
        else
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cellRect.center());
        QSpinBox* editor = nullptr;
        // The editor exists only while the cell is edited, so it is searched for until it turns
        // up. The extra parentheses mark the assignment as meant.
        QTRY_VERIFY((editor = view->findChild<QSpinBox*>("MenuPersonsEditor")));
        QTRY_VERIFY(editor->hasFocus());
        editor->selectAll();
        typeText("12");
        key(Qt::Key_Return);
        QTRY_COMPARE(m->entries()[0].persons, 12);
        QTRY_COMPARE(view->item(0, 1)->text(), QString("12"));
        // Going from 7 to 12 persons changes the batches from (5 + 7 - 1) / 5 = 2 to 16 / 5 = 3,
        // so stale batches or totals would be noticed.
        const Expected e = expect({{"Суп", 12}});
        QCOMPARE(view->item(0, 2)->text(), QString::number(e.batches[0]));
        QCOMPARE(m->result().total, e.total);
        QCOMPARE(m->findChild<QLabel*>("MenuTotal")->text(),
                 QString("Итого: %1 руб").arg(kopecks(e.total, sep)));
        // Stored: the tables opened anew.
        m->close();
        w->reopen();
        m = open();
        QVERIFY(m);
        QCOMPARE(m->entries().size(), size_t(1));
        QCOMPARE(m->entries()[0].dish, QString("Суп"));
        QCOMPARE(m->entries()[0].persons, 12);
    }

    // A menu file with no bytes (a tool that opened a missing file leaves
    // one) is made anew, as the other tables are, and the menu works.
    void emptyMenuFileIsMadeAnew() {
        SKIP_ON_SERVER("a table file with no bytes is a thing of files");
        const QString file = f().tablesDir() + "/Menu.db";
        // The form goes first, so that the file is emptied between two runs of the window and not
        // under a running one.
        w->form.reset();
        QFile empty(file);
        QVERIFY(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
        empty.close();
        // Set up before the window opens, so that a message shown at the start would be counted
        // too; the test wants none.
        BoxAnswerer answer("OK");
        w->open();
        DishMenuWindow* m = open();
        QVERIFY(m);
        auto* add = m->findChild<QPushButton*>("MenuAddButton");
        QVERIFY(add->isEnabled());
        auto* box = m->findChild<QComboBox*>("MenuDishBox");
        pickItem(box, int(box->findText("Суп")));
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(m->entries().size(), size_t(1));
        QCOMPARE(answer.count(), 0);
        QVERIFY(QFileInfo(file).size() > 0);
    }

    // A dish renamed in the main window keeps its place in the menu, under
    // its new name, in the transaction of the rename: a menu file that
    // refuses the change keeps the dish, its rows and its lines as they were.
    void renamedDishKeepsItsMenuLines_data() {
        QTest::addColumn<bool>("menuRefuses");
        QTest::newRow("renamed") << false;
        QTest::newRow("menu file refuses") << true;
    }

    void renamedDishKeepsItsMenuLines() {
        QFETCH(bool, menuRefuses);
        DishMenuWindow* m = open();
        QVERIFY(m);
        // Блины stands in two lines with another dish between them, to show that a rename reaches
        // both lines and keeps their order.
        QVERIFY(m->addEntry("Блины", 10));
        QVERIFY(m->addEntry("Суп", 12));
        QVERIFY(m->addEntry("Блины", 5));
        const QString dir = f().tablesDir();
        // The trigger refuses updates of the menu and nothing else. The failure therefore comes
        // from the menu's part of the rename, and the dish and its ingredients have to be rolled
        // back with it.
        if (menuRefuses && onServer())
            QVERIFY(sqlOnServer("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                "$$ BEGIN RAISE EXCEPTION 'refused'; END $$; "
                                "CREATE TRIGGER refuse BEFORE UPDATE ON \"Menu\" FOR EACH ROW "
                                "EXECUTE FUNCTION refuse()"));
        else if (menuRefuses)
            QVERIFY(sqlOn(dir + "/Menu.db", "CREATE TRIGGER refuse BEFORE UPDATE ON Menu BEGIN "
                                            "SELECT RAISE(ABORT, 'refused'); END"));
        // Taken before the rename, to be compared with what is stored after a refusal.
        const QStringList rows = allIngredients(dir);
        m->close(); // back to the main window
        w->activate();
        DBGrid* dishes = w->grid("DBGrid2");
        const int row = int(column(f().DishesTbl, "Name").indexOf("Блины"));
        clickCell(dishes, row, 1);
        clickCell(dishes, row, 0);
        BoxAnswerer box("OK");
        typeText("Оладьи");
        key(Qt::Key_Return);
        QTest::mouseClick(w->get<DBNavigator>("DBNavigator1")->button(DBNavigator::Button::Post),
                          Qt::LeftButton);
        const QString name = menuRefuses ? "Блины" : "Оладьи";
        if (menuRefuses) {
            QTRY_COMPARE(box.count(), 1);
            // Each store words a refusal by a trigger in its own way.
            QCOMPARE(box.texts.first(),
                     onServer() ? QString("MenuTbl: Сервер баз данных сообщил об ошибке: refused.")
                                : QString("MenuTbl: Таблица не приняла строку (refused)"));
            // The refused edit stays open with what the cook typed, while the stored dish still
            // has its old name.
            QCOMPARE(f().DishesTbl.state(), Table::State::Edit);
            QVERIFY(storedDishes(dir).contains("Блины"));
            QCOMPARE(allIngredients(dir), rows);
            // The menu stores what is pending before it opens: the refused
            // rename keeps it shut, until the rename is dropped.
            w->activate();
            // The keys are sent by hand here because open() would find the existing hidden window
            // and wait for it to appear, which must not happen.
            dishes->setFocus();
            key(Qt::Key_M, Qt::ControlModifier);
            QTRY_COMPARE(box.count(), 2);
            QVERIFY(!m->isVisible());
            QCOMPARE(box.texts.at(1), box.texts.at(0));
            w->activate();
            dishes->setFocus();
            key(Qt::Key_Escape);
            QCOMPARE(f().DishesTbl.state(), Table::State::Browse);
        } else {
            QCOMPARE(box.count(), 0);
            QVERIFY(!storedDishes(dir).contains("Блины"));
            // The recipe of Блины has three rows, and all three must have moved to the new name.
            QCOMPARE(allIngredients(dir).filter("Оладьи/").size(), 3);
        }
        m = open();
        QVERIFY(m);
        const std::vector<menu::Entry> entries = m->entries();
        QCOMPARE(entries.size(), size_t(3));
        QCOMPARE(entries[0].dish, name);
        QCOMPARE(entries[1].dish, QString("Суп"));
        QCOMPARE(entries[2].dish, name);
        auto* view = m->findChild<QTableWidget*>("MenuDishesView");
        QCOMPARE(view->item(0, 0)->text(), name);
        // An empty note means that no menu line points at a dish that cannot be found.
        QCOMPARE(m->findChild<QLabel*>("MenuNotes")->text(), QString());
        QCOMPARE(m->result().dishes[0].batches, 3); // 10 persons, 4 portions a batch
        // Kept over a restart.
        w->reopen();
        m = open();
        QVERIFY(m);
        QCOMPARE(m->entries()[2].dish, name);
        QCOMPARE(m->findChild<QLabel*>("MenuNotes")->text(), QString());
    }

    // Deleting a dish that stands in the menu says so in the question and
    // takes its lines with it; the question about another dish says nothing more.
    void deletedDishLeavesTheMenu() {
        DishMenuWindow* m = open();
        QVERIFY(m);
        QVERIFY(m->addEntry("Блины", 10));
        QVERIFY(m->addEntry("Суп", 12));
        QVERIFY(m->addEntry("Блины", 5));
        m->close(); // back to the main window
        w->activate();
        DBGrid* dishes = w->grid("DBGrid2");
        clickCell(dishes, int(column(f().DishesTbl, "Name").indexOf("Блины")), 1);
        {
            // The answerer lives in its own block, so that it is gone before the next question,
            // which needs the answer Cancel.
            BoxAnswerer box("OK");
            key(Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(box.count(), 1);
            QCOMPARE(box.titles.first(), QString("Confirm"));
            QCOMPARE(box.texts.first(), QString("Delete record?"));
            QCOMPARE(box.details.first(),
                     QString("Блюдо стоит в меню блюд; его строки в меню будут удалены."));
        }
        QVERIFY(!storedDishes(f().tablesDir()).contains("Блины"));
        // The ingredients of the deleted dish go as well, not just its lines in the menu.
        QCOMPARE(allIngredients(f().tablesDir()).filter("Блины/"), QStringList{});
        m = open();
        QVERIFY(m);
        QCOMPARE(m->entries().size(), size_t(1));
        QCOMPARE(m->entries()[0].dish, QString("Суп"));
        QCOMPARE(m->findChild<QLabel*>("MenuNotes")->text(), QString());
        m->close();
        w->activate();
        // Чай is not in the menu, so its question must come without the extra detail. Cancel then
        // has to leave the dish stored.
        clickCell(dishes, int(column(f().DishesTbl, "Name").indexOf("Чай")), 1);
        {
            BoxAnswerer box("Cancel");
            key(Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(box.count(), 1);
            QCOMPARE(box.details.first(), QString());
        }
        QVERIFY(storedDishes(f().tablesDir()).contains("Чай"));
    }

    // Escape closes what is open in the window first (the list of dishes,
    // a cell being edited), and the window only when it reaches the window.
    void escapeClosesTheListBeforeTheWindow() {
        DishMenuWindow* m = open();
        QVERIFY(m);
        auto* dishes = m->findChild<QComboBox*>("MenuDishBox");
        QVERIFY(dishes);
        QTest::mouseClick(dishes, Qt::LeftButton);
        QTRY_VERIFY(dishes->view()->isVisible());
        key(Qt::Key_Escape);
        QTRY_VERIFY(!dishes->view()->isVisible());
        QVERIFY(m->isVisible());
        // The focus has to be back in the menu window before the second Escape, or the key could
        // go elsewhere once the list has closed.
        m->activateWindow();
        QTRY_VERIFY(m->isActiveWindow());
        dishes->setFocus();
        key(Qt::Key_Escape);
        QTRY_VERIFY(!m->isVisible());
    }

    void printedAndCopied() {
        DishMenuWindow* m = open();
        QVERIFY(m);
        QVERIFY(m->addEntry("Блины", 10));
        QVERIFY(m->addEntry("Пирог", 4));
        // Пирог fails for want of Сметана, so the total is that of Блины alone: 450000 + 765000 +
        // 249000 = 1464000, or 146.40 roubles.
        const Expected e = expect({{"Блины", 10}, {"Пирог", 4}});
        QTemporaryDir out;
        QVERIFY(m->saveMenuPdf(out.filePath("menu.pdf")));
        const QString text = pdfText(out.filePath("menu.pdf"));
        QVERIFY2(text.contains("Меню: список покупок"), qPrintable(text));
        // The gap between the word and the sum depends on the page layout, hence \s+. The sum is
        // escaped because a point would otherwise match any character.
        QVERIFY(text.contains(
            QRegularExpression("Итого\\s+" + QRegularExpression::escape(kopecks(e.total, sep)))));
        QVERIFY(text.contains("Нет данных о необходимом продукте: Сметана"));
        // Emptied first, so that text left from before cannot pass for the copied menu.
        QGuiApplication::clipboard()->clear();
        QVERIFY(m->copyMenu());
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY2(copied.endsWith("Сумма: " + kopecks(e.total, sep) + " руб"), qPrintable(copied));
        QVERIFY(copied.contains("Пирог: Нет данных о необходимом продукте: Сметана"));
    }

    void previewPrintsThroughItsPrinter() {
        DishMenuWindow* m = open();
        QVERIFY(m);
        QVERIFY(m->addEntry("Сырники", 7));
        const Expected e = expect({{"Сырники", 7}});
        QTemporaryDir out;
        const QString path = out.filePath("menu-printed.pdf");
        // Must be in place before the print button is pressed, as it is what deals with the
        // preview and sends the print to `path`.
        PreviewPrinter preview(path);
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m));
        QTest::mouseClick(m->findChild<QPushButton*>("MenuPrintButton"), Qt::LeftButton);
        QVERIFY(preview.printed());
        const QString text = pdfText(path);
        QVERIFY2(text.contains("Меню: список покупок"), qPrintable(text));
        QVERIFY(text.contains(
            QRegularExpression("Итого\\s+" + QRegularExpression::escape(kopecks(e.total, sep)))));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestDishMenu)
#include "tst_dish_menu.moc"
