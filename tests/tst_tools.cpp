// The table files in the hands of other SQLite tools: the sqlite3 shell
// checks, compacts and changes them while the program is closed, and the
// program then sees exactly those rows. Files of the earlier form (indexes
// over the program's own folding function) are brought over on open.
#include "GuiHelpers.h"
#include "sqlite/Connection.h"

#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>

using namespace gui;

namespace {

// Runs SQL through the sqlite3 command-line shell; its output, or a failure.
QString shell(const QString& file, const QString& sqlText) {
    // A missing shell, a hang and an error each give a text in angle brackets. No caller expects
    // such a text, so its comparison fails and shows the reason.
    const QString exe = QStandardPaths::findExecutable("sqlite3");
    if (exe.isEmpty()) {
        qWarning("the sqlite3 shell is not installed (Debian package sqlite3)");
        return "<no shell>";
    }
    QProcess p;
    // With -bail the shell stops at the first failing statement, so later statements of a script
    // do not run on top of a half-made change.
    p.start(exe, {"-bail", "-batch", file});
    p.write(sqlText.toUtf8());
    // The end of input is what makes the shell finish; without it the wait below would run into
    // its limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return "<hung>";
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // Anything on the error stream counts as a failure, even with exit code 0. A script that
    // succeeds and prints nothing gives an empty text, which callers compare with QString().
    if (p.exitCode() != 0 || !err.isEmpty())
        return "<failed> " + err;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The whole content, for comparing a file byte for byte before and after a start of the program.
QByteArray bytesOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QStringList tableNames = {"Products", "Dishes", "Recipes"};

// Tables of the earlier form: every text column indexed over casefold().
void makeEarlierForm(const QString& tables) {
    QDir().mkpath(tables);
    // The scripts stand in the order of tableNames, since the loop below pairs them by index.
    const char* ddl[] = {
        "CREATE TABLE Products (Name VARCHAR(16) NOT NULL, Unit VARCHAR(2) NOT NULL, Price "
        "CURRENCY NOT NULL, Energy INTEGER, PRIMARY KEY (Name));"
        "CREATE INDEX Products_Name_fold ON Products (casefold(Name));"
        "CREATE INDEX Products_Unit_fold ON Products (casefold(Unit));"
        "INSERT INTO Products VALUES ('Мука', 'кг', 30, 3340), ('Сахар', 'кг', 80, NULL);"
        "PRAGMA user_version = 2;",
        "CREATE TABLE Dishes (Name VARCHAR(32) NOT NULL, Portions INTEGER NOT NULL, Category "
        "VARCHAR(10) NOT NULL, PRIMARY KEY (Name));"
        "CREATE INDEX Dishes_Name_fold ON Dishes (casefold(Name));"
        "CREATE INDEX Dishes_Category_fold ON Dishes (casefold(Category));"
        "INSERT INTO Dishes VALUES ('Блины', 4, 'второе'), ('Компот', 6, 'Напиток');"
        "PRAGMA user_version = 2;",
        "CREATE TABLE Recipes (Dish VARCHAR(32) NOT NULL, Product VARCHAR(16) NOT NULL, Count "
        "DOUBLE NOT NULL);"
        "CREATE INDEX Recipes_Dish_fold ON Recipes (casefold(Dish));"
        "CREATE INDEX Recipes_Product_fold ON Recipes (casefold(Product));"
        "INSERT INTO Recipes VALUES ('Блины', 'мука', 0.5), ('БЛИНЫ', 'Сахар', 0.1), "
        "('Компот', 'сахар', 0.3);"
        "PRAGMA user_version = 3;"};
    for (int i = 0; i < 3; ++i) {
        // The scripts go through the program's own connection because casefold() is not a function
        // of SQLite: the plain shell could not build these indexes.
        sql::Connection conn(tables + "/" + tableNames[i] + ".db", sql::Connection::Mode::Create);
        conn.exec(ddl[i]);
    }
}

} // namespace

// A Window holds the form and the directory with the table files. Resetting the form closes the
// program but keeps the files, the shell then works on them, and w->open() starts the program
// again over the same directory.
class TestTools : public QObject {
    Q_OBJECT

    std::unique_ptr<Window> w;
    // Valid only while the form exists, that is, not between w->form.reset() and the next
    // w->open().
    TMainForm& f() { return *w->form; }
    QString tables() const { return w->dir.filePath("Tables"); }
    QString file(const QString& table) const { return tables() + "/" + table + ".db"; }

    // VACUUM rewrites the whole file, so this is called while the program is closed. It prints
    // nothing when it succeeds.
    void checkAndVacuum() {
        for (const QString& t : tableNames) {
            QCOMPARE(shell(file(t), "PRAGMA integrity_check;"), QString("ok"));
            QCOMPARE(shell(file(t), "VACUUM;"), QString());
        }
    }

    void setPersons(int n) {
        auto* edit = w->get<QLineEdit>("Edit1");
        edit->setFocus();
        // Selecting the old number first makes the typed digits replace it instead of being added
        // to it.
        edit->selectAll();
        typeText(QString::number(n));
    }

    // The filter is set through the combo box, as a user would do it, and stays on afterwards.
    // Tests pick item 0 before they look for dishes of other categories.
    QStringList filteredDishes(const QString& category) {
        QComboBox* box = w->combo("ComboBox1");
        pickItem(box, box->findText(category));
        return column(f().DishesTbl, "Name");
    }

    // The first product the lookup picks for typed text, typed as keys.
    QString typedAhead(const QString& text) {
        auto* lookup = w->get<QComboBox>("DBLookupComboBox1");
        // The lookup is on the second tab, which has to be in front before the lookup can take the
        // keyboard focus.
        w->get<QTabWidget>("PageControl1")->setCurrentIndex(1);
        lookup->setFocus();
        QTest::qWait(2100); // a pause forgets earlier typing
        typeText(text);
        return lookup->currentText();
    }

private slots:
    void initTestCase() { titleApplication(); }
    // A failed check returns from the test at once, so the window is destroyed here and not at the
    // end of each test.
    void cleanup() { w.reset(); }

    // Made by the program, changed by the shell, seen by the program.
    void changesOfOtherToolsAreSeen() {
        w = std::make_unique<Window>();
        addProduct(f(), "Мука", "кг", 30);
        addProduct(f(), "Сахар", "кг", 80);
        addProduct(f(), "Соль", "кг", 20);
        addDish(f(), "Блины", 4, "второе");
        addDish(f(), "Компот", 6, "напиток");
        addIngredient(f(), "Блины", "Мука", 0.5);
        addIngredient(f(), "Блины", "Сахар", 0.1);
        addIngredient(f(), "Компот", "Сахар", 0.3);
        // The form is closed so that the shell has the files to itself; w still keeps the
        // directory.
        w->form.reset();

        checkAndVacuum();
        // The columns are named because the table has more of them, such as Name_key, which the
        // shell does not fill in. The program has to have them right when it opens the file.
        QCOMPARE(shell(file("Products"),
                       "INSERT INTO Products (Name, Unit, Price) VALUES ('Молоко', 'л', 90);"
                       "UPDATE Products SET Name = 'Тростник' WHERE Name = 'Сахар';"
                       "DELETE FROM Products WHERE Name = 'Соль';"),
                 QString());
        QCOMPARE(shell(file("Dishes"),
                       "INSERT INTO Dishes (Name, Portions, Category) VALUES ('Каша', 2, "
                       "'ВТОРОЕ');"
                       "UPDATE Dishes SET Name = 'Оладьи' WHERE Name = 'Блины';"
                       "DELETE FROM Dishes WHERE Name = 'Компот';"),
                 QString());
        // The recipe rows are given names in a different letter case from the dishes and products
        // they refer to, so they can be joined only by folded keys.
        QCOMPARE(shell(file("Recipes"),
                       "UPDATE Recipes SET Dish = 'ОЛАДЬИ' WHERE Dish = 'Блины';"
                       "UPDATE Recipes SET Product = 'тростник' WHERE Product = 'Сахар';"
                       "INSERT INTO Recipes (Dish, Product, Count) VALUES ('каша', 'МОЛОКО', "
                       "0.5);"
                       "DELETE FROM Recipes WHERE Dish = 'Компот';"),
                 QString());
        checkAndVacuum();

        // The answerer has to exist before the start, since a message box could come up during it.
        // A count of 0 shows that the changed files were opened without a complaint.
        BoxAnswerer box("OK");
        w->open();
        QCOMPARE(box.count(), 0);

        // The category filter and the dish's rows.
        QCOMPARE(filteredDishes("второе"), QStringList({"Каша", "Оладьи"}));
        // "Компот" was the one dish in this category and the shell deleted it; a stale key would
        // still show it here.
        QCOMPARE(filteredDishes("напиток"), QStringList());
        pickItem(w->combo("ComboBox1"), 0);
        QVERIFY(f().DishesTbl.locate("Name", QString("Оладьи"), false));
        // The rows were written for "ОЛАДЬИ" and are found from "Оладьи". Their own spelling is
        // shown as stored, so "тростник" stays in small letters.
        QCOMPARE(column(f().RecipesTbl, "Product"), QStringList({"Мука", "тростник"}));
        QVERIFY(f().DishesTbl.locate("Name", QString("Каша"), false));
        QCOMPARE(column(f().RecipesTbl, "Product"), QStringList({"МОЛОКО"}));

        // Locate, letter case ignored, finds the renamed and the added product.
        QVERIFY(f().ProductsTbl.locate("Name", QString("ТРОСТНИК"), true));
        QCOMPARE(f().ProductsTbl.fieldByName("Name").asString(), QString("Тростник"));
        // The old names must be gone from the look-up as well: one product was renamed and the
        // other deleted, and keys left from before would still lead to them.
        QVERIFY(!f().ProductsTbl.locate("Name", QString("сахар"), true));
        QVERIFY(!f().ProductsTbl.locate("Name", QString("соль"), true));

        // The estimate finds the renamed product through the ingredient row.
        QVERIFY(f().DishesTbl.locate("Name", QString("Оладьи"), false));
        // Four persons and a dish of four portions take the recipe once: 0.5 of "Мука" at 30 is
        // 15, 0.1 of "Тростник" at 80 is 8, and the sum is 23. The pattern allows either decimal
        // separator.
        setPersons(4);
        QTest::mouseClick(w->get<QPushButton>("Button1"), Qt::LeftButton);
        const QString report = w->memo();
        QVERIFY2(report.contains("Тростник") && report.contains("Мука"), qPrintable(report));
        QVERIFY2(report.contains(QRegularExpression("Сумма: 23[.,]00 руб")), qPrintable(report));

        // Typing in the lookup finds the product the shell added.
        QCOMPARE(typedAhead("мол"), QString("Молоко"));
        // The pause in typedAhead keeps this text apart from the one typed just before; run
        // together they would form one longer prefix that fits no product.
        QCOMPARE(typedAhead("тр"), QString("Тростник"));
        QCOMPARE(box.count(), 0);

        w->form.reset();
        for (const QString& t : tableNames)
            QCOMPARE(shell(file(t), "PRAGMA integrity_check;"), QString("ok"));
    }

    // The program's own writes keep the files whole for any tool, and the
    // keys it keeps are the ones it derives anew after a tool wrote.
    void programWritesLeaveNothingStale() {
        w = std::make_unique<Window>();
        addProduct(f(), "Суп", "кг", 1);
        // A rename that only changes letter case keeps the folded key.
        QVERIFY(f().ProductsTbl.locate("Name", QString("Суп"), false));
        // The folded form of both names is "суп", so the name changes under a key that stays the
        // same. The look-up and the stored pair below show that neither was lost.
        f().ProductsTbl.edit();
        f().ProductsTbl.fieldByName("Name").setValue(QString("суп"));
        f().ProductsTbl.post();
        QVERIFY(f().ProductsTbl.locate("Name", QString("СУП"), true));
        w->form.reset();
        QCOMPARE(shell(file("Products"), "SELECT Name || '/' || Name_key FROM Products;"),
                 QString("суп/суп"));
        QCOMPARE(shell(file("Products"), "PRAGMA integrity_check;"), QString("ok"));
    }

    // The sort keys are derived anew after a tool wrote, as the folded keys
    // are: the grids show the alphabet's order, and a tool ordering by the
    // key gets it from the key's index.
    void sortKeysFollowOtherTools() {
        w = std::make_unique<Window>();
        addProduct(f(), "Свинина", "кг", 300);
        addProduct(f(), "Мука", "кг", 30);
        addDish(f(), "Щи", 4, "первое");
        w->form.reset();
        // These rows test the order: "ё" has to sort as "е", and two names that differ only in
        // letter case have to come out in a settled order.
        QCOMPARE(shell(file("Products"),
                       "INSERT INTO Products (Name, Unit, Price) VALUES ('Свёкла', 'кг', 40), "
                       "('молоко', 'л', 90), ('Молоко', 'л', 95);"
                       "UPDATE Products SET Name = 'Мёд' WHERE Name = 'Мука';"),
                 QString());
        QCOMPARE(shell(file("Dishes"), "INSERT INTO Dishes (Name, Portions, Category) VALUES "
                                       "('ёжики', 2, 'второе'), ('Ежевичный морс', 3, 'напиток');"
                                       "UPDATE Dishes SET Name = 'Борщ' WHERE Name = 'Щи';"),
                 QString());

        BoxAnswerer box("OK");
        w->open();
        QCOMPARE(box.count(), 0);
        // The sort keys run мед, молоко, молоко, свекла, свинина. The two equal keys are settled
        // by the name itself, where the capital letter comes first.
        const QStringList products{"Мёд", "Молоко", "молоко", "Свёкла", "Свинина"};
        // Both later names begin with "еж" in their sort keys, and the next letter decides: "е"
        // comes before "и".
        const QStringList dishes{"Борщ", "Ежевичный морс", "ёжики"};
        QCOMPARE(column(f().ProductsTbl, "Name"), products);
        QCOMPARE(column(f().DishesTbl, "Name"), dishes);
        w->form.reset();

        // In rowid order the renamed "Мёд" keeps the second place, which "Мука" had. The keys are
        // in small letters with "ё" written as "е".
        QCOMPARE(shell(file("Products"), "SELECT Name || '/' || Name_sort FROM Products ORDER BY "
                                         "rowid;"),
                 QString("Свинина/свинина\nМёд/мед\nСвёкла/свекла\nмолоко/молоко\nМолоко/молоко"));
        for (const auto& [table, names] :
             {std::pair{QString("Products"), products}, std::pair{QString("Dishes"), dishes}}) {
            const QString ordered = "SELECT Name FROM " + table + " ORDER BY Name_sort, Name;";
            QCOMPARE(shell(file(table), ordered), names.join('\n'));
            // The plan must name the sort index and have no temporary B-tree, which SQLite would
            // use if it had to sort the rows itself.
            const QString plan = shell(file(table), "EXPLAIN QUERY PLAN " + ordered);
            QVERIFY2(plan.contains(table + "_Name_sort") && !plan.contains("TEMP B-TREE"),
                     qPrintable(plan));
            // No entry may be left in StaleKeys once the program has opened the file and closed it
            // again.
            QCOMPARE(shell(file(table), "SELECT count(*) FROM StaleKeys;"), QString("0"));
        }
    }

    // Files made before the tables were ordered alphabetically gain the sort
    // keys on open, and the folded keys' indexes end in the new order.
    void fileWithoutSortKeysIsBroughtUp() {
        // The program first makes files of its present form, and the shell then takes the sort
        // keys out of them.
        w = std::make_unique<Window>();
        w->form.reset();
        // The triggers and indexes go first, because SQLite refuses to drop a column that they
        // still use. The folded keys are written by hand and, unlike sort keys, keep the "ё".
        QCOMPARE(shell(file("Products"),
                       "DROP TRIGGER Products_Name_sort_insert; DROP TRIGGER "
                       "Products_Name_sort_update; DROP INDEX Products_Name_sort;"
                       "DROP INDEX Products_Name_key;"
                       "CREATE INDEX Products_Name_key ON Products (Name_key, Name);"
                       "ALTER TABLE Products DROP COLUMN Name_sort;"
                       "INSERT INTO Products VALUES ('Свинина', 'кг', 300, NULL, 'свинина'), "
                       "('Свёкла', 'кг', 40, NULL, 'свёкла');"),
                 QString());
        // Both folded indexes are made again with Name at the end, so that the program has to
        // replace them and not just add the new column.
        QCOMPARE(shell(file("Dishes"),
                       "DROP TRIGGER Dishes_Name_sort_insert; DROP TRIGGER "
                       "Dishes_Name_sort_update; DROP INDEX Dishes_Name_sort;"
                       "DROP INDEX Dishes_Name_key; DROP INDEX Dishes_Category_key;"
                       "CREATE INDEX Dishes_Name_key ON Dishes (Name_key, Name);"
                       "CREATE INDEX Dishes_Category_key ON Dishes (Category_key, Name);"
                       "ALTER TABLE Dishes DROP COLUMN Name_sort;"
                       "INSERT INTO Dishes VALUES ('Щи', 4, 'первое', 'щи', 'первое'), "
                       "('Ёжики', 2, 'второе', 'ёжики', 'второе'), "
                       "('Жаркое', 2, 'второе', 'жаркое', 'второе');"),
                 QString());

        BoxAnswerer box("OK");
        w->open();
        QCOMPARE(box.count(), 0);
        // By character code "ё" comes after "и", and "Свинина" would be first. This order shows
        // that the new sort keys are in use.
        QCOMPARE(column(f().ProductsTbl, "Name"), QStringList({"Свёкла", "Свинина"}));
        QCOMPARE(column(f().DishesTbl, "Name"), QStringList({"Ёжики", "Жаркое", "Щи"}));
        QCOMPARE(filteredDishes("второе"), QStringList({"Ёжики", "Жаркое"}));
        w->form.reset();
        // The column list shows that the old index was really replaced: rows of one category now
        // come in alphabetical order, with the name to settle equal keys.
        QCOMPARE(shell(file("Dishes"), "SELECT group_concat(name) FROM "
                                       "pragma_index_info('Dishes_Category_key');"),
                 QString("Category_key,Name_sort,Name"));
        for (const QString& t : tableNames)
            QCOMPARE(shell(file(t), "PRAGMA integrity_check;"), QString("ok"));
    }

    void earlierFormIsBroughtOver_data() {
        QTest::addColumn<bool>("locked");
        QTest::newRow("writable") << false;
        QTest::newRow("products locked by another program") << true;
    }

    void earlierFormIsBroughtOver() {
        QFETCH(bool, locked);
        w = std::make_unique<Window>();
        // The window is needed at first just for its directory. The tables it made are removed and
        // the earlier ones take their place.
        w->form.reset();
        QVERIFY(QDir(tables()).removeRecursively());
        makeEarlierForm(tables());
        // The shell stumbles over the unknown function, which proves that the files start out in
        // the earlier form.
        for (const QString& t : tableNames)
            QVERIFY(shell(file(t), "PRAGMA integrity_check;").contains("casefold"));
        const QByteArray products = bytesOf(file("Products"));
        // Another program in the middle of a change holds the file.
        sqlite3* other = nullptr;
        // This connection is opened in both cases but takes a lock only in the locked one. BEGIN
        // IMMEDIATE claims the right to write at once, without changing anything.
        QCOMPARE(sqlite3_open(QFile::encodeName(file("Products")).constData(), &other), SQLITE_OK);
        if (locked)
            QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

        BoxAnswerer box("OK");
        w->open();
        sqlite3_close(other); // its change never finished: rolled back
        // A single locked table costs one message and stays closed, while the other two are
        // brought over and opened.
        QCOMPARE(box.count(), locked ? 1 : 0);
        QCOMPARE(f().ProductsTbl.isOpen(), !locked);
        QVERIFY(f().DishesTbl.isOpen() && f().RecipesTbl.isOpen());
        const QStringList upgraded = locked ? QStringList{"Dishes", "Recipes"} : tableNames;
        for (const QString& t : upgraded) {
            QCOMPARE(shell(file(t), "PRAGMA integrity_check;"), QString("ok"));
            // The schema must no longer mention the function, or other tools would still fail on
            // the file.
            QCOMPARE(shell(file(t), "SELECT count(*) FROM sqlite_master WHERE sql LIKE "
                                    "'%casefold%';"),
                     QString("0"));
        }
        if (locked) {
            // The attempt on the locked file must leave it unchanged byte for byte, so that a
            // later start can bring it over.
            QCOMPARE(bytesOf(file("Products")), products);
            QVERIFY(box.texts.value(0).contains("Products"));
            return;
        }
        // The stored category is "Напиток"; it is found because the new keys are folded.
        QCOMPARE(filteredDishes("напиток"), QStringList({"Компот"}));
        pickItem(w->combo("ComboBox1"), 0);
        QVERIFY(f().DishesTbl.locate("Name", QString("Блины"), false));
        // The ingredients were stored under "Блины" and "БЛИНЫ", and both belong to the dish.
        QCOMPARE(column(f().RecipesTbl, "Product"), QStringList({"мука", "Сахар"}));
        setPersons(4);
        QTest::mouseClick(w->get<QPushButton>("Button1"), Qt::LeftButton);
        // The sum is again 0.5 × 30 + 0.1 × 80 = 23, which needs the recipe's "мука" to find the
        // product "Мука".
        QVERIFY2(w->memo().contains(QRegularExpression("Сумма: 23[.,]00 руб")),
                 qPrintable(w->memo()));
        // Ids go on above the highest the earlier file gave.
        addIngredient(f(), "Блины", "Мука", 1);
        w->form.reset();
        // The earlier file had three recipe rows, so the one just added gets 4.
        QCOMPARE(shell(file("Recipes"), "SELECT max(rowid) FROM Recipes;"), QString("4"));
        // Brought over once: a second start changes nothing.
        const QByteArray recipes = bytesOf(file("Recipes"));
        w->open();
        QCOMPARE(box.count(), 0);
        w->form.reset();
        // Equal bytes mean that opening a file already in the present form writes nothing to it.
        QCOMPARE(bytesOf(file("Recipes")), recipes);
    }
};

// The tests work real widgets, so they need the full application object and not the core one that
// tst_store_rows runs with.
QTEST_MAIN(TestTools)
#include "tst_tools.moc"
