// Start-up with the tables present, missing or out of reach; closing the window.
// Damaged and foreign table files: tst_damaged.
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
