// What the program keeps between runs: the folder each kind of file dialog
// last used, and the window's place, page, dish and persons; the status bar
// after an import the cook cancelled.
#include "FoodMain/UpDown.h"
#include "GuiHelpers.h"
#include "sqlite/SqliteEngine.h"

#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

using namespace gui;

class TestRemembered : public QObject {
    Q_OBJECT

    QTemporaryDir config, documents;
    std::unique_ptr<Window> w;
    TMainForm& f() { return *w->form; }
    QString currentDish() { return f().DishesTbl.fieldByName("Name").asString(); }
    QTabWidget* pages() { return w->get<QTabWidget>("PageControl1"); }
    int persons() { return w->get<UpDown>("UpDown1")->position(); }

    // A new run of the program over the same tables.
    void restart() {
        w->form.reset();
        w->open();
    }

    // Opens «Файл» on the menu bar and clicks the item, with the mouse.
    void menuItem(const char* name) { clickFileMenuItem(*w, name); }

private slots:
    void initTestCase() {
        // The settings and the documents folder of this test alone.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
        QFile dirs(config.filePath("user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(documents.path()) + "\"\n");
        dirs.close();
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                 documents.path());
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        titleApplication();
    }
    void init() {
        QFile::remove(config.filePath("Recipes/recipes.ini"));
        w = std::make_unique<Window>();
    }
    void cleanup() { w.reset(); }

    void windowStateAcrossARestart() {
        for (const char* dish : {"Борщ", "Каша", "Суп"})
            addDish(f(), dish, 2, "первое");
        f().DishesTbl.first();
        pages()->setCurrentIndex(1);
        clickCell(w->grid("DBGrid2"), 1, 1);
        QCOMPARE(currentDish(), QString("Каша"));
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(w->get<UpDown>("UpDown1")->upButton(), Qt::LeftButton);
        QCOMPARE(persons(), 13);
        pages()->setCurrentIndex(0);
        f().resize(f().size() + QSize(120, 80));
        const QSize left = f().size();

        restart();
        // The start is the start, whatever the last run left.
        QCOMPARE(currentDish(), QString("Борщ"));
        QCOMPARE(f().oldDishName(), QString("Борщ"));
        QCOMPARE(pages()->currentIndex(), 1);
        QCOMPARE(persons(), 10);
        QVERIFY(!f().placeRestored());
        QVERIFY(f().size() != left);
        // Then what the cook left.
        f().restoreRemembered();
        QCOMPARE(currentDish(), QString("Каша"));
        QCOMPARE(f().oldDishName(), QString("Каша"));
        QCOMPARE(pages()->currentIndex(), 0);
        QCOMPARE(persons(), 13);
        QVERIFY(f().placeRestored());
        QCOMPARE(f().size(), left);

        // A dish that is gone by the next run leaves the start's dish current.
        const QString tables = f().tablesDir();
        w->form.reset();
        {
            Table dishes("Check");
            dishes.setEngine(fileEngine());
            dishes.setTablePath(tables + "/Dishes");
            dishes.open();
            QVERIFY(dishes.locate("Name", QString("Каша"), false));
            dishes.remove();
        }
        w->open();
        f().restoreRemembered();
        QCOMPARE(currentDish(), QString("Борщ"));
        QCOMPARE(persons(), 13);
    }

    void foldersRememberedPerKind() {
        QDir(documents.path()).mkpath("Выгрузка");
        const QString folder = documents.filePath("Выгрузка");
        {
            FileDialogAnswer answer(folder + "/Продукты.csv");
            w->get<QAction>("ExportProductsAction")->trigger();
            QTRY_VERIFY(answer.seen());
            QCOMPARE(answer.folder, documents.path());
        }
        QTRY_VERIFY(QFile::exists(folder + "/Продукты.csv"));
        restart();
        {
            FileDialogAnswer answer;
            w->get<QAction>("ExportProductsAction")->trigger();
            QTRY_VERIFY(answer.seen());
            QCOMPARE(answer.folder, folder);
        }
        {
            // Another kind keeps its own folder.
            FileDialogAnswer answer;
            w->get<QAction>("ImportProductsAction")->trigger();
            QTRY_VERIFY(answer.seen());
            QCOMPARE(answer.folder, documents.path());
        }
    }

    // The status bar names the tables' folder all along; a cancelled import
    // leaves no message of its own beside it.
    void statusBarAfterCancelledImport() {
        const QString line = "Таблицы: " + QDir::toNativeSeparators(f().tablesDir());
        auto* place = f().statusBar()->findChild<QLabel*>("StoreLabel");
        QVERIFY(place);
        QCOMPARE(place->text(), line);
        f().statusBar()->showMessage("Импорт из прайса.csv: добавлено 1, изменено 0");
        FileDialogAnswer cancel;
        menuItem("ImportProductsAction");
        QTRY_VERIFY(cancel.seen());
        QTRY_COMPARE(f().statusBar()->currentMessage(), QString());
        QCOMPARE(place->text(), line);
    }
};

QTEST_MAIN(TestRemembered)
#include "tst_remembered.moc"
