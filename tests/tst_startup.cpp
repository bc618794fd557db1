// Start-up with the tables present, missing, damaged or out of reach; closing the window.
#include "DBNavigator.h"
#include "GuiHelpers.h"

#include <QToolButton>
#include <sqlite3.h>

using namespace gui;

namespace {

QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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

    void unreadableTableIsLeftAlone_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("not a database") << "text";
        QTest::newRow("damaged pages") << "pages";
        QTest::newRow("foreign structure") << "foreign";
        QTest::newRow("empty file") << "empty";
    }

    void unreadableTableIsLeftAlone() {
        QFETCH(QString, damage);
        QTemporaryDir dir;
        makeTables(dir.path());
        const QString file = dir.filePath("Tables/Dishes.db");
        if (damage == "text") {
            writeFile(file, "Блины;4;второе\n");
        } else if (damage == "pages") {
            QByteArray bytes = readAll(file);
            QVERIFY(bytes.size() > 4096);
            for (qsizetype i = 4096; i < bytes.size(); ++i)
                bytes[i] = char(0xA5);
            writeFile(file, bytes);
        } else if (damage == "foreign") {
            QFile::remove(file);
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
            sqlite3_exec(db, "CREATE TABLE Dishes (Title TEXT, Stars BLOB)", nullptr, nullptr,
                         nullptr);
            sqlite3_close(db);
        } else {
            writeFile(file, QByteArray());
        }
        const QByteArray before = readAll(file);
        {
            BoxAnswerer box("OK");
            TMainForm form(dir.path());
            form.show();
            QCOMPARE(box.count(), 1);
            QCOMPARE(box.titles.first(), QString("Рецепты"));
            QVERIFY2(box.texts.first().contains("DishesTbl"), qPrintable(box.texts.first()));
            QCOMPARE(openTables(form), QStringList({"ProductsTbl", "RecipesTbl"}));
            QCOMPARE(form.findChild<DBGrid*>("DBGrid2")->model()->rowCount(), 0);
            auto* nav = form.findChild<DBNavigator*>("DBNavigator1");
            QVERIFY(!nav->button(DBNavigator::Button::Insert)->isEnabled());
            // The estimate says what is wrong instead of failing silently.
            QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
            QCOMPARE(box.count(), 2);
            QCOMPARE(box.texts.last(), QString("DishesTbl: Field 'Portions' not found."));
        }
        QCOMPARE(readAll(file), before);
        QVERIFY(!QFile::exists(file + "-journal"));
    }

    void lockedTableIsLeftAlone() {
        QTemporaryDir dir;
        makeTables(dir.path());
        const QString file = dir.filePath("Tables/Products.db");
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        {
            BoxAnswerer box("OK");
            TMainForm form(dir.path());
            QCOMPARE(box.count(), 1);
            QVERIFY2(box.texts.first().contains("locked"), qPrintable(box.texts.first()));
            QCOMPARE(openTables(form), QStringList({"DishesTbl", "RecipesTbl"}));
        }
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        TMainForm again(dir.path());
        QCOMPARE(column(again.ProductsTbl, "Name"), QStringList{"Мука"});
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
        makeTables(w.dir.path());
        w.reopen();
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
