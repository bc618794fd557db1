// Start-up with the tables present, missing or out of reach; closing the window.
// Damaged and foreign table files: tst_damaged.
#include "GuiHelpers.h"
#include "TestUtil.h"
#include "dbctrls/DBNavigator.h"
#include "dishmenu/DishMenuWindow.h"
#include "menutable/MenuTable.h"
#include "sqlite/FolderLock.h"
#include "sqlite/SqliteEngine.h"

#include <QLibraryInfo>
#include <QMenuBar>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>
#include <sqlite3.h>

using namespace gui;

namespace {

void writeFile(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A table file of the program's, with the given rows of Products.
void makeTables(const QString& base) {
    TMainForm form(base);
    addProduct(form, "Мука", "кг", 30);
    addDish(form, "Блины", 4, "второе");
    addIngredient(form, "Блины", "Мука", 0.5);
}

// Every file of a folder with its bytes, the lock file apart.
QMap<QString, QByteArray> filesIn(const QString& folder) {
    QMap<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (name != QFileInfo(FolderLock::fileName(folder)).fileName())
            out[name] = readAll(QDir(folder).filePath(name));
    return out;
}

// Reads exactly n bytes from the socket, or less when it gives up.
QByteArray readExactly(QTcpSocket& socket, qint64 n) {
    while (socket.bytesAvailable() < n && socket.waitForReadyRead(10000)) {
    }
    return socket.read(n);
}

// A viewer of the program's screen over VNC (the RFB protocol, version 3.3,
// no authentication): connects, and sends keys as the person at it would.
class VncViewer {
public:
    bool connect(quint16 port) {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        if (!socket_.waitForConnected(1000))
            return false;
        if (readExactly(socket_, 12) != "RFB 003.003\n")
            return false;
        socket_.write("RFB 003.003\n");
        if (readExactly(socket_, 4) != QByteArray("\0\0\0\1", 4)) // no authentication
            return false;
        socket_.write(QByteArray(1, 1)); // shared
        const QByteArray init = readExactly(socket_, 24);
        if (init.size() != 24)
            return false;
        const quint32 nameLength = (quint8(init[20]) << 24) | (quint8(init[21]) << 16) |
                                   (quint8(init[22]) << 8) | quint8(init[23]);
        return readExactly(socket_, nameLength).size() == qint64(nameLength);
    }
    // Return pressed and let go.
    bool pressReturn() {
        for (char down : {1, 0}) {
            const char event[8] = {4, down, 0, 0, 0, 0, char(0xff), 0x0d};
            socket_.write(event, sizeof event);
        }
        return socket_.waitForBytesWritten(1000) || socket_.bytesToWrite() == 0;
    }

private:
    QTcpSocket socket_;
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

    static QStringList openTables(TMainForm& f) {
        QStringList out;
        for (Table* t : {&f.ProductsTbl, &f.DishesTbl, &f.RecipesTbl})
            if (t->isOpen())
                out << t->name();
        return out;
    }

private slots:
    void initTestCase() { titleApplication(); }

    void firstStartMakesEverything() {
        QTemporaryDir dir;
        BoxAnswerer box("OK");
        TMainForm form(dir.path());
        QCOMPARE(box.count(), 0);
        QCOMPARE(form.windowTitle(), QString("Рецепты"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QString("Рецепты"));
        QCOMPARE(form.tablesDir(), dir.filePath("Tables"));
        for (const char* name : {"Products.db", "Dishes.db", "Recipes.db"})
            QVERIFY(QFile::exists(dir.filePath(QString("Tables/") + name)));
        QCOMPARE(openTables(form), QStringList({"ProductsTbl", "DishesTbl", "RecipesTbl"}));
        QCOMPARE(form.findChild<QComboBox*>("ComboBox1")->currentIndex(), 0);
        // A first start gives usable grids: typing starts a new row.
        QVERIFY(form.DishesTbl.isEmpty());
        auto* nav = form.findChild<DBNavigator*>("DBNavigator1");
        QVERIFY(nav->button(DBNavigator::Button::Insert)->isEnabled());
    }

    void secondStartOpensWhatIsThere() {
        QTemporaryDir dir;
        makeTables(dir.path());
        BoxAnswerer box("OK");
        TMainForm form(dir.path());
        QCOMPARE(box.count(), 0);
        QCOMPARE(column(form.ProductsTbl, "Name"), QStringList{"Мука"});
        QCOMPARE(column(form.RecipesTbl, "Product"), QStringList{"Мука"});
    }

    void missingTableIsCreated() {
        QTemporaryDir dir;
        makeTables(dir.path());
        QVERIFY(QFile::remove(dir.filePath("Tables/Recipes.db")));
        BoxAnswerer box("OK");
        TMainForm form(dir.path());
        QCOMPARE(box.count(), 0);
        QCOMPARE(openTables(form), QStringList({"ProductsTbl", "DishesTbl", "RecipesTbl"}));
        QCOMPARE(column(form.DishesTbl, "Name"), QStringList{"Блины"});
        QVERIFY(form.RecipesTbl.isEmpty());
    }

    // A second copy on the same tables is told at once and changes nothing;
    // the first goes on, and once it is closed the tables open again.
    void secondCopyIsToldAndChangesNothing() {
        QTemporaryDir dir;
        makeTables(dir.path());
        auto first = std::make_unique<TMainForm>(dir.path());
        QStringList files;
        QList<QByteArray> before;
        for (const char* name : {"Products.db", "Dishes.db", "Recipes.db"}) {
            files << dir.filePath(QString("Tables/") + name);
            before << readAll(files.last());
        }
        {
            BoxAnswerer box("OK");
            TMainForm second(dir.path());
            second.show();
            QCOMPARE(box.count(), 1);
            QCOMPARE(box.icons.first(), QMessageBox::Critical);
            QVERIFY2(box.texts.first().contains("уже открыты другой копией программы"),
                     qPrintable(box.texts.first()));
            QVERIFY(box.texts.first().contains(QDir::toNativeSeparators(second.tablesDir())));
            QCOMPARE(openTables(second), QStringList{});
            for (const char* nav : {"DBNavigator1", "DBNavigator2", "DBNavigator3"})
                QVERIFY(!second.findChild<DBNavigator*>(nav)
                             ->button(DBNavigator::Button::Insert)
                             ->isEnabled());
        }
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(readAll(files[i]), before[i]);
        addDish(*first, "Щи", 2, "первое");
        first.reset();
        BoxAnswerer box("OK");
        TMainForm again(dir.path());
        QCOMPARE(box.count(), 0);
        QCOMPARE(column(again.DishesTbl, "Name"), QStringList({"Блины", "Щи"}));
    }

    // A copy refused the tables opens none of them, nor the menu's, from the
    // menu bar or otherwise, and the import changes nothing: every file in the
    // folder stays as it was while the first copy works on.
    void refusedCopyOpensNothing() {
        QTemporaryDir dir;
        makeTables(dir.path());
        const QString tables = dir.filePath("Tables");
        {
            Table menu("MenuTbl");
            menu.setEngine(fileEngine());
            menu::prepareTable(menu, tables);
            addRow(menu, {{"Dish", QString("Блины")}, {"Persons", std::int32_t(4)}});
        }
        const QString csv = dir.filePath("products.csv");
        writeFile(csv, "Name;Unit;Price\nСоль;кг;20\n");
        auto first = std::make_unique<TMainForm>(dir.path());
        QVERIFY(!first->refused());
        const auto before = filesIn(tables);
        QVERIFY(before.contains("Menu.db"));
        {
            BoxAnswerer box("OK");
            TMainForm second(dir.path());
            QCOMPARE(box.count(), 1);
            QVERIFY(second.refused());
            QCOMPARE(openTables(second), QStringList{});
            second.show();
            QVERIFY(QTest::qWaitForWindowActive(&second));
            QTest::keyClick(&second, Qt::Key_M, Qt::ControlModifier);
            QVERIFY(second.findChildren<DishMenuWindow*>().isEmpty());
            QVERIFY(!second.menuBar()->isEnabled());
            QCOMPARE(second.openDishMenu(), nullptr);
            QVERIFY(!second.importProductsCsv(csv));
            QCOMPARE(box.count(), 2);
            QCOMPARE(box.texts.last(), box.texts.first());
            QCOMPARE(openTables(second), QStringList{});
        }
        QCOMPARE(filesIn(tables), before);
        // The first copy works on: its menu is there as it was.
        DishMenuWindow* menu = first->openDishMenu();
        QVERIFY(menu);
        QCOMPARE(menu->entries().size(), size_t(1));
        QVERIFY(menu->removeEntry(0));
        QVERIFY(menu->entries().empty());
    }

    // The way out that the program takes after making its window: a refused
    // copy shows nothing and ends with a failure status; the copy that holds
    // the tables shows its window and runs until it is closed.
    void refusedCopyEndsWithAFailureStatus() {
        QTemporaryDir dir;
        TMainForm first(dir.path());
        BoxAnswerer box("OK");
        TMainForm second(dir.path());
        QCOMPARE(box.count(), 1);
        // Were it shown, it would be closed at once (as its user would).
        bool refusedShown = false;
        QTimer::singleShot(0, &second, [&] {
            refusedShown = second.isVisible();
            second.close();
        });
        const int refusedStatus = runMainWindow(second);
        QVERIFY(refusedStatus != 0);
        QCOMPARE(refusedStatus, refusedExitStatus);
        QVERIFY(!second.isVisible());
        QTest::qWait(0);
        QVERIFY(!refusedShown);
        bool shown = false;
        QTimer::singleShot(0, &first, [&] {
            shown = first.isVisible() && first.isMaximized();
            first.close();
        });
        QCOMPARE(runMainWindow(first), 0);
        QVERIFY(shown);
        QCOMPARE(box.count(), 1);
    }

    // The program itself started a second time on the same tables: it says
    // why and, once the box is answered with Return from a viewer of its
    // screen, ends with a failure status, having changed nothing.
    void secondProgramEndsOnceItsBoxIsAnswered() {
        const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
        if (QDir(plugins).entryList({"*qvnc*"}).isEmpty())
            QSKIP("the VNC platform plugin of Qt is not installed");
        QTemporaryDir dir;
        const QString exe = dir.filePath("recipes");
        QVERIFY(QFile::copy(RECIPES_EXE, exe));
        makeTables(dir.path());
        const QString tables = dir.filePath("Tables");
        TMainForm first(dir.path());
        const auto before = filesIn(tables);

        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", QString("vnc:size=1024x768:port=%1").arg(port));
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(exe, {});
        QVERIFY(second.waitForStarted());
        VncViewer viewer;
        QVERIFY(QTest::qWaitFor([&] { return viewer.connect(port); }, 30000));
        // Return until the box has come up and gone: before it nothing takes it.
        QVERIFY(QTest::qWaitFor(
            [&] {
                viewer.pressReturn();
                return second.waitForFinished(200);
            },
            30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY(second.exitCode() != 0);
        QCOMPARE(second.exitCode(), refusedExitStatus);
        QCOMPARE(filesIn(tables), before);
        QVERIFY(!first.refused());
    }

    void unwritableLocation() {
        QTemporaryDir dir;
        writeFile(dir.filePath("Tables"), "a file where the folder should be");
        BoxAnswerer box("OK");
        TMainForm form(dir.path());
        form.show();
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.titles.first(), QString("Рецепты"));
        QCOMPARE(box.icons.first(), QMessageBox::Critical);
        QVERIFY2(box.texts.first().startsWith("ProductsTbl: Файл таблицы не открывается"),
                 qPrintable(box.texts.first()));
        QCOMPARE(box.texts.first().count("ProductsTbl"), 1);
        QCOMPARE(readAll(dir.filePath("Tables")), QByteArray("a file where the folder should be"));
        QVERIFY(form.isVisible());
        QCOMPARE(openTables(form), QStringList{});
        for (const char* nav : {"DBNavigator1", "DBNavigator2", "DBNavigator3"})
            for (int b = 0; b < 5; ++b)
                QVERIFY(!form.findChild<DBNavigator*>(nav)
                             ->button(DBNavigator::Button(b))
                             ->isEnabled());
        QCOMPARE(form.findChild<DBGrid*>("DBGrid1")->model()->rowCount(), 0);
    }

    void closingStoresAPendingChange() {
        Window w;
        w.form.reset(); // one copy of the program per folder at a time
        makeTables(w.dir.path());
        w.open();
        clickCell(w.grid("DBGrid2"), 0, 1);
        typeText("6");
        // The text is still in the cell's editor when the window closes.
        BoxAnswerer box("OK");
        QVERIFY(w.form->close());
        QCOMPARE(box.count(), 0);
        w.reopen();
        QCOMPARE(w.form->DishesTbl.fieldByName("Portions").asInt(), 6);
    }

    void closingAsksAboutAChangeThatCannotBeStored() {
        Window w;
        w.grid("DBGrid2")->setFocus();
        key(Qt::Key_Insert);
        typeText("Уха"); // no portions, no category
        key(Qt::Key_Return);
        {
            BoxAnswerer back("Вернуться");
            QVERIFY(!w.form->close());
            QCOMPARE(back.count(), 1);
            QVERIFY(back.texts.first().contains("Field 'Portions' must have a value"));
            QCOMPARE(w.form->DishesTbl.state(), Table::State::Insert);
        }
        BoxAnswerer drop("Закрыть без сохранения");
        QVERIFY(w.form->close());
        QCOMPARE(drop.count(), 1);
        w.reopen();
        QVERIFY(w.form->DishesTbl.isEmpty());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
