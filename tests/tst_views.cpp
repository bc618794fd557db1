// The grids stay in step with the current dish, whatever fails, and every
// sum comes from stored rows: the ingredient grid never shows one dish's
// rows under another (a read that fails shows none, and they come by
// themselves once they can be read; a pending ingredient row keeps its dish
// current), and the estimate, its PDF and CSV store what is pending first or
// make nothing.
#include "ExportHelpers.h"
#include "SessionFixture.h"
#include "TestUtil.h"
#include "costingwindow/CostingCardWindow.h"
#include "dishmenu/DishMenuWindow.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>

using namespace gui;

namespace {

// Another program's exclusive hold of a table file (the sqlite3 shell's
// BEGIN EXCLUSIVE, a backup tool), let go when this goes.
class FileHeld {
public:
    explicit FileHeld(const QString& file) {
        if (sqlite3_open(QFile::encodeName(file).constData(), &db_) != SQLITE_OK ||
            sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("cannot hold %s: %s", qPrintable(file), sqlite3_errmsg(db_));
    }
    ~FileHeld() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    FileHeld(const FileHeld&) = delete;
    FileHeld& operator=(const FileHeld&) = delete;

private:
    sqlite3* db_ = nullptr;
};

} // namespace

class TestViews : public SessionFixture {
    Q_OBJECT

    DBGrid* dishes() { return w->grid("DBGrid2"); }
    DBGrid* ingredients() { return w->grid("DBGrid3"); }
    QLabel* unreadNote() { return ingredients()->findChild<QLabel*>("UnreadNote"); }
    void press() { QTest::mouseClick(w->get<QPushButton>("Button1"), Qt::LeftButton); }
    QStringList shownProducts() {
        QStringList out;
        for (int r = 0; r < ingredients()->model()->rowCount(); ++r)
            out << cell(ingredients(), r, 0);
        return out;
    }

    // Картофельное пюре (Картофель, Молоко) and Рис отварной (Рис), the
    // purée current, on the page «Рецепты».
    void purée() {
        addProduct(f(), "Картофель", "кг", 40);
        addProduct(f(), "Молоко", "л", 80);
        addProduct(f(), "Рис", "кг", 120);
        addDish(f(), "Картофельное пюре", 4, "второе");
        addDish(f(), "Рис отварной", 4, "второе");
        addIngredient(f(), "Картофельное пюре", "Картофель", 1.5);
        addIngredient(f(), "Картофельное пюре", "Молоко", 0.3);
        addIngredient(f(), "Рис отварной", "Рис", 0.5);
        page(1);
        f().DishesTbl.first();
        QCOMPARE(currentDish(), QString("Картофельное пюре"));
        QCOMPARE(shownProducts(), QStringList({"Картофель", "Молоко"}));
    }

private slots:
    void init() { w = std::make_unique<Window>(); }
    void cleanup() { w.reset(); }

    // Moving to another dish while another program holds the ingredient
    // rows' file: the dish moves, its rows are said to be unreadable (none
    // of the purée's shows, the estimate and a new row are refused), and
    // once the file is let go the rice's rows come by themselves.
    void ingredientFileHeld() {
        SKIP_ON_SERVER("holds a table file");
        purée();
        const QString before = w->memo();
        {
            FileHeld held(f().tablesDir() + "/Recipes.db");
            BoxAnswerer box("OK");
            clickCell(dishes(), 1, 0);
            QTRY_COMPARE(box.count(), 1);
            QCOMPARE(currentDish(), QString("Рис отварной"));
            QCOMPARE(dishes()->currentIndex().row(), 1);
            QVERIFY(f().RecipesTbl.isUnread());
            QCOMPARE(f().RecipesTbl.rowCount(), 0);
            QVERIFY(!shownProducts().contains("Картофель"));
            QVERIFY(unreadNote()->isVisible());
            QVERIFY2(unreadNote()->text().contains(f().RecipesTbl.unreadReason()),
                     qPrintable(unreadNote()->text()));

            press();
            QTRY_COMPARE(box.count(), 2);
            QCOMPARE(w->memo(), before);

            w->activate();
            ingredients()->setFocus();
            key(Qt::Key_Insert);
            QTRY_COMPARE(box.count(), 3);
            QCOMPARE(f().RecipesTbl.state(), Table::State::Browse);
            for (const QString& text : box.texts)
                QVERIFY2(text.startsWith("RecipesTbl: "), qPrintable(text));
        }
        QTRY_VERIFY(!f().RecipesTbl.isUnread());
        QCOMPARE(shownProducts(), QStringList({"Рис"}));
        QVERIFY(!unreadNote()->isVisible());
        press();
        QVERIFY2(w->memo().startsWith("ГОТОВИМ: Рис отварной\n"), qPrintable(w->memo()));
        QVERIFY2(w->memo().contains(QRegularExpression("\\nРис +\\.\\. +1.5 кг")),
                 qPrintable(w->memo()));
        QVERIFY(!w->memo().contains("Картофель"));

        // A row added now goes to the rice and shows there.
        w->activate();
        ingredients()->setFocus();
        key(Qt::Key_Insert);
        lookup()->setFocus();
        typeText("Мол");
        key(Qt::Key_Return);
        f().RecipesTbl.fieldByName("Count").setValue(0.2);
        f().RecipesTbl.post();
        QCOMPARE(shownProducts(), QStringList({"Рис", "Молоко"}));
        QCOMPARE(allIngredients(f().tablesDir()).last(), QString("Рис отварной/Молоко"));
    }

    // The dishes' file held as another dish becomes current: its name cannot
    // be read, so neither can its rows, and none shows; once the file is
    // free both are read by themselves, and a rename carries the rows.
    void dishFileHeld() {
        SKIP_ON_SERVER("holds a table file");
        purée();
        f().DishesTbl.refresh(); // the rows' values are read anew when needed
        BoxAnswerer box("OK");   // the grid may meet the held file as it draws
        {
            FileHeld held(f().tablesDir() + "/Dishes.db");
            const QString error = errorOf([&] { f().DishesTbl.next(); });
            QVERIFY2(error.startsWith("DishesTbl: "), qPrintable(error));
            QVERIFY(f().RecipesTbl.isUnread());
            QCOMPARE(f().RecipesTbl.rowCount(), 0);
            QVERIFY(f().oldDishName().isEmpty());
            QTest::qWait(1200); // tried again meanwhile, in vain
            QVERIFY(f().RecipesTbl.isUnread());
        }
        QTRY_VERIFY(!f().RecipesTbl.isUnread());
        QCOMPARE(currentDish(), QString("Рис отварной"));
        QCOMPARE(f().oldDishName(), QString("Рис отварной"));
        QCOMPARE(shownProducts(), QStringList({"Рис"}));
        f().DishesTbl.edit();
        f().DishesTbl.fieldByName("Name").setValue("Рис рассыпчатый");
        f().DishesTbl.post();
        QCOMPARE(allIngredients(f().tablesDir()).last(), QString("Рис рассыпчатый/Рис"));
        QCOMPARE(shownProducts(), QStringList({"Рис"}));
    }

    // A new ingredient row that cannot be stored (no product) keeps its dish
    // current: the dishes grid does not move, and the row stays pending
    // among its dish's rows; dropped, the move goes through.
    void pendingIngredientKeepsItsDish() {
        purée();
        ingredients()->setFocus();
        key(Qt::Key_Insert);
        QCOMPARE(f().RecipesTbl.state(), Table::State::Insert);
        BoxAnswerer box("OK");
        clickCell(dishes(), 1, 0);
        QTRY_COMPARE(box.count(), 1);
        QCOMPARE(box.texts.first(), QString("Field 'Product' must have a value."));
        QCOMPARE(currentDish(), QString("Картофельное пюре"));
        QCOMPARE(dishes()->currentIndex().row(), 0);
        // Nothing marks the dish clicked: the one current is the one selected.
        QApplication::processEvents();
        const QModelIndexList selected = dishes()->selectionModel()->selectedIndexes();
        QVERIFY(!selected.isEmpty());
        for (const QModelIndex& index : selected)
            QCOMPARE(index.row(), 0);
        QCOMPARE(f().RecipesTbl.state(), Table::State::Insert);
        QCOMPARE(f().RecipesTbl.filterValue(), QString("Картофельное пюре"));

        w->activate();
        ingredients()->setFocus();
        key(Qt::Key_Escape);
        QCOMPARE(f().RecipesTbl.state(), Table::State::Browse);
        clickCell(dishes(), 1, 0);
        QCOMPARE(box.count(), 1);
        QCOMPARE(currentDish(), QString("Рис отварной"));
        QCOMPARE(shownProducts(), QStringList({"Рис"}));
    }

    // Each way out stores the pending row first: the portions typed (2, where
    // 4 are stored) are stored and used; a row that cannot be stored (a new
    // ingredient with no product) stops it with the reason, and nothing is
    // made.
    void sumsFromStoredRows_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("made");
        QTest::newRow("Посчитать") << "calculate"
                                   << "Порций на 10 персон: 5\n";
        QTest::newRow("PDF") << "pdf"
                             << "Порций в партии: +2\n";
        QTest::newRow("CSV") << "csv"
                             << "Порций в партии\"?[;,]\"?2\"?\r?\n";
        QTest::newRow("копия отчёта") << "copy"
                                      << "Порций на 10 персон: 5\n";
    }
    void sumsFromStoredRows() {
        QFETCH(QString, way);
        QFETCH(QString, made);
        purée();
        const QString path = way == "pdf"   ? w->dir.filePath("смета.pdf")
                             : way == "csv" ? w->dir.filePath("смета.csv")
                                            : QString();
        const auto out = [&]() -> QString {
            if (way == "calculate") {
                press();
                return w->memo();
            }
            if (way == "copy") {
                f().copyEstimate();
                return QGuiApplication::clipboard()->text();
            }
            if (way == "pdf")
                return f().saveEstimatePdf(path) ? exported::pdfText(path) : QString();
            return f().saveEstimateCsv(path) ? QString::fromUtf8(readAll(path)) : QString();
        };
        QGuiApplication::clipboard()->setText("прежнее");
        const QString before = way == "copy"        ? QString("прежнее")
                               : way == "calculate" ? w->memo()
                                                    : QString();

        // A row that cannot be stored: nothing is made.
        ingredients()->setFocus();
        key(Qt::Key_Insert);
        {
            BoxAnswerer box("OK");
            QCOMPARE(out(), before);
            QTRY_COMPARE(box.count(), 1);
            QCOMPARE(box.texts.first(), QString("Field 'Product' must have a value."));
        }
        QVERIFY(path.isEmpty() || !QFile::exists(path));
        w->activate();
        ingredients()->setFocus();
        key(Qt::Key_Escape);

        // Portions typed over the stored 4 and not yet handed over.
        clickCell(dishes(), 0, 1);
        typeText("2");
        QCOMPARE(f().DishesTbl.storedValue(f().DishesTbl.fieldIndex("Portions")).asInt(), 4);
        const QString text = out();
        QVERIFY2(text.contains(QRegularExpression(made)), qPrintable(text));
        QCOMPARE(f().DishesTbl.state(), Table::State::Browse);
        QCOMPARE(f().DishesTbl.storedValue(f().DishesTbl.fieldIndex("Portions")).asInt(), 2);
        // Escape has nothing left to undo: what went out is what is stored.
        w->activate();
        dishes()->setFocus();
        key(Qt::Key_Escape);
        QCOMPARE(f().DishesTbl.fieldByName("Portions").asInt(), 2);
    }

    // The menu of dishes and the costing card store the main window's pending
    // rows before their figures go out or are approved: a row that cannot be
    // stored stops them with the reason, nothing made or approved; portions
    // typed and not yet handed over are stored and used.
    void otherWindowsStoreFirst_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("меню блюд, CSV") << "menu";
        QTest::newRow("калькуляция, утвердить") << "card";
    }
    void otherWindowsStoreFirst() {
        QFETCH(QString, window);
        purée();
        const QString path = w->dir.filePath("меню.csv");
        std::function<bool()> out;
        if (window == "menu") {
            DishMenuWindow* menu = f().openDishMenu();
            QVERIFY(menu);
            QVERIFY(menu->addEntry("Картофельное пюре", 10));
            out = [menu, path] { return menu->saveMenuCsv(path); };
        } else {
            CostingCardWindow* card = f().openCostingCard();
            QVERIFY(card);
            out = [card] { return card->approve(); };
        }
        w->activate();
        ingredients()->setFocus();
        key(Qt::Key_Insert);
        {
            BoxAnswerer box("OK");
            QVERIFY(!out());
            QTRY_COMPARE(box.count(), 1);
            QCOMPARE(box.texts.first(), QString("Field 'Product' must have a value."));
        }
        QVERIFY(!QFile::exists(path));
        QCOMPARE(f().RecipesTbl.state(), Table::State::Insert);
        w->activate();
        ingredients()->setFocus();
        key(Qt::Key_Escape);

        clickCell(dishes(), 0, 1);
        typeText("2");
        if (window == "card") {
            // The portions stored first change the card's figures: what was
            // shown is not approved; the card shows the new ones.
            BoxAnswerer box("OK");
            QVERIFY(!out());
            QTRY_COMPARE(box.count(), 1);
            QVERIFY2(box.texts.first().contains("цифры изменились"), qPrintable(box.texts.first()));
            QCOMPARE(f().DishesTbl.state(), Table::State::Browse);
        }
        QVERIFY(out());
        QCOMPARE(f().DishesTbl.state(), Table::State::Browse);
        QCOMPARE(f().DishesTbl.storedValue(f().DishesTbl.fieldIndex("Portions")).asInt(), 2);
        if (window == "menu")
            QVERIFY2(QString::fromUtf8(readAll(path))
                         .contains(QRegularExpression("Картофельное пюре\"?[;,]\"?10\"?[;,]\"?5")),
                     qPrintable(QString::fromUtf8(readAll(path))));
    }
};

QTEST_MAIN(TestViews)
#include "tst_views.moc"
