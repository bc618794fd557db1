// Start-up over table files that are damaged, foreign, out of reach or not
// files at all: the program never crashes, never changes such a file, says
// what is wrong once, and works with the other tables.
#include "GuiHelpers.h"
#include "TestUtil.h"
#include "dbctrls/DBNavigator.h"
#include "sqlite/SqliteEngine.h"

#include <QRandomGenerator>
#include <QToolButton>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace gui;

namespace {

// Returns false when the file can't be opened or takes fewer bytes than given. Old contents are
// cut off first, and the file is closed on return, so the next reader sees just these bytes.
bool writeFile(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// Tables of the program's own, with a product, a dish and its ingredient.
void makeTables(const QString& base) {
    // The form is local, so it is destroyed on return and the callers alter the files with no form
    // of their own still using them.
    TMainForm form(base);
    addProduct(form, "Мука", "кг", 30);
    addDish(form, "Блины", 4, "второе");
    addIngredient(form, "Блины", "Мука", 0.5);
}

// What stands at a path, described so that any change to it shows.
QString entry(const QString& path) {
    struct stat st {};
    // lstat looks at the link itself rather than its target, so a dangling link is told apart from
    // an absent file.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return "none";
    if (S_ISLNK(st.st_mode))
        return "link to " + QFile::symLinkTarget(path);
    if (S_ISDIR(st.st_mode))
        return "folder";
    // This has to be answered before the file is read below: opening a pipe that has no writer
    // would block the test.
    if (S_ISFIFO(st.st_mode))
        return "pipe";
    // The mask keeps the permission bits and drops the file type, and the mode is printed in
    // octal, so a plain 0644 file gives "file 644" followed by its bytes in hex. A change of mode
    // shows as well as a change of contents.
    return QString("file %1 %2")
        .arg(st.st_mode & 07777, 0, 8)
        .arg(QString::fromLatin1(readAll(path).toHex()));
}

// The program's folding, for a plain connection that writes rows.
void registerFold(sqlite3* db) {
    // SQLite functions belong to a connection and are not stored in the file, so a second
    // connection that runs a statement needing casefold has to register it itself. The
    // deterministic flag is what SQLite demands of a function used in an index.
    sqlite3_create_function(
        db, "casefold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
        [](sqlite3_context* ctx, int, sqlite3_value** argv) {
            const QByteArray folded =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])))
                    .toCaseFolded()
                    .toUtf8();
            // The folded bytes die when the lambda returns; SQLITE_TRANSIENT makes SQLite take its
            // own copy.
            sqlite3_result_text(ctx, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
        },
        nullptr, nullptr);
}

// Root passes over permission bits, so a case built on forbidden reading or writing proves nothing
// there and is skipped.
bool isRoot() {
    return ::geteuid() == 0;
}

// The order is fixed by the loop, Products, Dishes, Recipes, so callers can compare the result
// with a literal list.
QStringList openTables(TMainForm& f) {
    QStringList out;
    for (Table* t : {&f.ProductsTbl, &f.DishesTbl, &f.RecipesTbl})
        if (t->isOpen())
            out << t->name();
    return out;
}

// One character of the block U+0400 to U+04FF is enough; empty text gives false.
bool hasCyrillic(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    return false;
}

// The program's columns of each table, as the program declares them, with the
// value of one row that they hold.
struct Column {
    // The value is an SQL literal, pasted as it is into the INSERT, which is why text carries its
    // own single quotes.
    QString name, declared, value;
};
// The list is built on the first call and lives until the program ends, so the test data functions
// can walk it by reference.
const QList<QPair<QString, QList<Column>>>& tableColumns() {
    static const QList<QPair<QString, QList<Column>>> tables = {
        {"Products",
         {{"Name", "VARCHAR(16) NOT NULL", "'Мука'"},
          {"Unit", "VARCHAR(2) NOT NULL", "'кг'"},
          {"Price", "CURRENCY NOT NULL", "30"},
          {"Energy", "INTEGER", "3340"}}},
        {"Dishes",
         {{"Name", "VARCHAR(32) NOT NULL", "'Блины'"},
          {"Portions", "INTEGER NOT NULL", "4"},
          {"Category", "VARCHAR(10) NOT NULL", "'второе'"}}},
        {"Recipes",
         {{"Dish", "VARCHAR(32) NOT NULL", "'Блины'"},
          {"Product", "VARCHAR(16) NOT NULL", "'Мука'"},
          {"Count", "DOUBLE NOT NULL", "0.5"}}}};
    return tables;
}

// A table file made by another tool: the program's columns but `without`,
// and `extra` after them, keyed by Name where it has one; one row.
bool makeTable(const QString& file, const QString& table, const QString& without,
               const QString& extra) {
    // The lists grow in step, so the n-th name belongs to the n-th value in the INSERT.
    QStringList columns, names, values;
    for (const auto& [name, columnsOf] : tableColumns()) {
        if (name != table)
            continue;
        for (const auto& [field, declared, value] : columnsOf) {
            if (field == without)
                continue;
            columns << field + " " + declared;
            names << field;
            values << value;
        }
    }
    if (!extra.isEmpty()) {
        columns << extra;
        // The first word of the declaration is the field's name: "Note VARCHAR(40)" gives "Note".
        names << extra.section(' ', 0, 0);
        values << "'из другой программы'";
    }
    // The key goes into the column list alone, since it is a constraint and takes no value.
    // Products or Dishes made without Name get no key, because it would refer to a column that
    // isn't there.
    if (names.contains("Name") && table != "Recipes")
        columns << "PRIMARY KEY (Name)";
    // Dishes without Portions becomes CREATE TABLE Dishes (Name VARCHAR(32) NOT NULL, Category
    // VARCHAR(10) NOT NULL, PRIMARY KEY (Name)); INSERT INTO Dishes (Name, Category) VALUES
    // ('Блины', 'второе');
    const QString sql = QString("CREATE TABLE %1 (%2); INSERT INTO %1 (%3) VALUES (%4);")
                            .arg(table, columns.join(", "), names.join(", "), values.join(", "));
    return sqlOn(file, sql.toUtf8().constData());
}
} // namespace

// The tests build their tables in temporary folders of their own, so they can run alone or in any
// order. The recurring shape is to make good tables through a form, alter a file while no form is
// open, start a fresh form and then compare messages, open tables and bytes.
class TestDamaged : public QObject {
    Q_OBJECT

    // Puts the damage in place of Dishes.db, or beside it.
    static void damage(const QString& kind, const QString& tables) {
        const QString file = tables + "/Dishes.db";
        // Read before any branch removes or overwrites the file, since several kinds of damage are
        // made out of the good bytes.
        const QByteArray good = readAll(file);
        // The damage to the second page needs bytes past the first 4096. A failed check here
        // leaves this function alone, not the test that called it, so callers ask
        // currentTestFailed() afterwards.
        QVERIFY(good.size() > 4096);
        const auto replace = [&](const QByteArray& bytes) { QVERIFY(writeFile(file, bytes)); };
        if (kind == "empty") {
            replace({});
        } else if (kind == "text") {
            replace("Блины;4;второе\n");
        } else if (kind == "png") {
            static const char png[] =
                "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0";
            // The array holds zero bytes, so its length is given outright; minus one leaves out
            // the terminator of the literal.
            replace(QByteArray(png, sizeof png - 1));
        } else if (kind == "random") {
            QByteArray bytes(8192, 0);
            // A fixed seed gives the same bytes on each run, so a failure can be repeated.
            QRandomGenerator rng(17);
            for (auto& b : bytes)
                b = char(rng.bounded(256));
            replace(bytes);
        } else if (kind == "random after header") {
            // The first 100 bytes are the header of an SQLite database. Keeping them lets the file
            // pass as a database at first sight, while the rest, up to the old size, is noise.
            QByteArray bytes = good.left(100);
            QRandomGenerator rng(18);
            while (bytes.size() < good.size())
                bytes += char(rng.bounded(256));
            replace(bytes);
        } else if (kind == "truncated") {
            // 5096 bytes remain: the first 4096 whole and 1000 of what followed.
            replace(good.left(4096 + 1000));
        } else if (kind == "page smashed") {
            QByteArray bytes = good;
            // Indexes 4096 to 8191 are overwritten, so the file must be at least 8192 bytes long.
            // The header and the rest of the first 4096 bytes stay good.
            for (qsizetype i = 4096; i < 2 * 4096; ++i)
                bytes[i] = char(0xA5);
            replace(bytes);
        } else if (kind == "foreign") {
            // A sound database whose table has the right name but none of the program's fields, so
            // the trouble is found in the columns and not in the file format.
            QVERIFY(QFile::remove(file));
            QVERIFY(sqlOn(file, "CREATE TABLE Dishes (Title TEXT, Stars BLOB)"));
        } else if (kind == "write-ahead log") {
            // SQLite keeps this journal mode in the database file itself, so it is still in force
            // for whoever opens the file next.
            QVERIFY(sqlOn(file, "PRAGMA journal_mode=WAL"));
        } else if (kind == "no table") {
            QVERIFY(QFile::remove(file));
            // Setting the version forces SQLite to write a real database file; merely opening a
            // new one would leave it without bytes.
            QVERIFY(sqlOn(file, "PRAGMA user_version = 7"));
        } else if (kind == "junk journal") {
            // The table stays good here. SQLite looks for a rollback journal under the database's
            // name with "-journal" added, so it meets this file when it opens the table.
            QVERIFY(writeFile(file + "-journal", "not a journal of SQLite at all"));
        } else if (kind == "journal is a folder") {
            QVERIFY(QDir().mkdir(file + "-journal"));
        } else if (kind == "folder") {
            QVERIFY(QFile::remove(file));
            QVERIFY(QDir().mkdir(file));
        } else if (kind == "pipe") {
            QVERIFY(QFile::remove(file));
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0644), 0);
        } else if (kind == "dangling link") {
            QVERIFY(QFile::remove(file));
            // The first argument is the target, which doesn't exist, and the second is the link
            // that takes the table's place.
            QVERIFY(QFile::link(tables + "/nowhere.db", file));
        } else if (kind == "link to a table") {
            // The table behind the link is good, so this case is about the link alone.
            QVERIFY(QFile::rename(file, tables + "/elsewhere.db"));
            QVERIFY(QFile::link(tables + "/elsewhere.db", file));
        } else if (kind == "no read permission") {
            QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
        } else {
            // A kind misspelt in a data row fails here instead of testing an undamaged table.
            QFAIL(qPrintable("unknown damage " + kind));
        }
    }

private slots:
    void initTestCase() { titleApplication(); }

    void damagedTableStaysClosedAndUntouched_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("rootCanRead"); // the case holds only for other users
        for (const char* kind :
             {"text", "png", "random", "random after header", "truncated", "page smashed",
              "foreign", "write-ahead log", "junk journal", "journal is a folder", "folder", "pipe",
              "dangling link", "link to a table"})
            QTest::newRow(kind) << QString(kind) << false;
        QTest::newRow("no read permission") << "no read permission" << true;
    }

    void damagedTableStaysClosedAndUntouched() {
        QFETCH(QString, kind);
        QFETCH(bool, rootCanRead);
        if (rootCanRead && isRoot())
            QSKIP("permissions do not hold for root");
        QTemporaryDir dir;
        makeTables(dir.path());
        const QString tables = dir.filePath("Tables");
        damage(kind, tables);
        // A failed check inside damage() returned only from damage(), so the test has to stop
        // itself.
        if (QTest::currentTestFailed())
            return;
        const QString file = tables + "/Dishes.db";
        // The side files are watched too. One that doesn't exist is described as "none", so a file
        // newly made beside the table shows up as a difference.
        const QStringList names = {file, file + "-journal", file + "-wal", file + "-shm",
                                   file + ".new"};
        QStringList before;
        for (const QString& n : names)
            before << entry(n);
        {
            // Made before the form, because the message can come while the form is still being
            // constructed.
            BoxAnswerer box("OK");
            TMainForm form(dir.path());
            form.show();
            QCOMPARE(box.count(), 1);
            QCOMPARE(box.titles.first(), QString("Рецепты"));
            const QString text = box.texts.first();
            QVERIFY2(text.contains("DishesTbl: "), qPrintable(text));
            QCOMPARE(text.count("DishesTbl"), 1);
            // The reason is in the heading's language.
            const QString reason = text.section("DishesTbl: ", 1);
            QVERIFY2(hasCyrillic(reason) || reason.startsWith("Field '"), qPrintable(text));
            QCOMPARE(openTables(form), QStringList({"ProductsTbl", "RecipesTbl"}));
            QCOMPARE(form.findChild<DBGrid*>("DBGrid2")->model()->rowCount(), 0);
            auto* nav = form.findChild<DBNavigator*>("DBNavigator1");
            QVERIFY(!nav->button(DBNavigator::Button::Insert)->isEnabled());
            // The estimate says what is missing, the component named once.
            QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
            // The first box was the start-up message, so the click has added exactly one.
            QCOMPARE(box.count(), 2);
            QCOMPARE(box.texts.last(), QString("DishesTbl: Field 'Portions' not found."));
            // The other tables work.
            addProduct(form, "Соль", "г", 1);
            QCOMPARE(column(form.ProductsTbl, "Name"), QStringList({"Мука", "Соль"}));
            QCOMPARE(allIngredients(tables), QStringList{"Блины/Мука"});
        }
        // Taken after the form is gone, so that what closing it does to the files is covered as
        // well.
        QStringList after;
        for (const QString& n : names)
            after << entry(n);
        QCOMPARE(after, before);
    }

    // A file that holds nothing is a table whose making never finished: it is
    // made anew in its place, and nobody is bothered.
    void emptyTableIsMadeAnew_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no bytes") << "empty";
        QTest::newRow("database with no table") << "no table";
    }

    void emptyTableIsMadeAnew() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        makeTables(dir.path());
        const QString tables = dir.filePath("Tables");
        // The row names are for the test report; damage() gets the kind, "empty" or "no table".
        damage(kind, tables);
        if (QTest::currentTestFailed())
            return;
        {
            BoxAnswerer box("OK");
            TMainForm form(dir.path());
            QCOMPARE(box.count(), 0);
            QCOMPARE(openTables(form), QStringList({"ProductsTbl", "DishesTbl", "RecipesTbl"}));
            // The old dish is not expected back: the damage wiped it, and the table starts with no
            // rows.
            QVERIFY(form.DishesTbl.isEmpty());
            addDish(form, "Щи", 2, "первое");
        }
        // A second start shows that the new table was really stored and not just held by the first
        // form.
        TMainForm again(dir.path());
        QCOMPARE(column(again.DishesTbl, "Name"), QStringList{"Щи"});
        QVERIFY(!QFile::exists(tables + "/Dishes.db.new"));
    }

    // A journal left by an interrupted change is SQLite's own: opening rolls
    // the change back, and the table holds what it held before.
    void interruptedChangeIsRolledBack() {
        QTemporaryDir dir;
        makeTables(dir.path());
        const QString file = dir.filePath("Tables/Dishes.db");
        // The change is made on a copy, so the open transaction and its later rollback don't touch
        // the file that the form will open.
        const QString copy = dir.filePath("copy.db");
        QVERIFY(QFile::copy(file, copy));
        {
            // A change big enough to be written into the file before its commit,
            // caught half-way: the file and its journal as a crash leaves them.
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(copy).constData(), &db), SQLITE_OK);
            registerFold(db);
            // With a cache of 2 pages SQLite must write changed pages into the file before the
            // commit. The query makes 2000 rows, each name ending in 200 letters x, about 400000
            // bytes of names alone, far more than the cache holds.
            QCOMPARE(sqlite3_exec(db,
                                  "PRAGMA cache_size = 2; BEGIN; "
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                  "WHERE i < 2000) INSERT INTO Dishes (Name, Portions, Category) "
                                  "SELECT 'Dish ' || i || "
                                  "printf('%.200c', 'x'), i, 'первое' FROM n",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            QVERIFY(QFile::exists(copy + "-journal"));
            // QFile::copy refuses to overwrite, so the good table has to go first.
            QVERIFY(QFile::remove(file));
            QVERIFY(QFile::copy(copy, file));
            // Both copies must be taken while the transaction is open, since the ROLLBACK below
            // restores the copy and ends its journal. The journal is renamed to match the table,
            // or SQLite would not find it.
            QVERIFY(QFile::copy(copy + "-journal", file + "-journal"));
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        // Proves that the uncommitted rows did reach the file; otherwise the test would pass with
        // nothing to roll back.
        QVERIFY(readAll(file).size() > 100000);
        BoxAnswerer box("OK");
        TMainForm form(dir.path());
        QCOMPARE(box.count(), 0);
        QCOMPARE(column(form.DishesTbl, "Name"), QStringList{"Блины"});
        QVERIFY(!QFile::exists(file + "-journal"));
    }

    // A table without a field the program uses: said once, with its name once.
    void missingFieldIsNamedOnce() {
        QTemporaryDir dir;
        makeTables(dir.path());
        const QString file = dir.filePath("Tables/Recipes.db");
        QVERIFY(QFile::remove(file));
        QVERIFY(sqlOn(file, "CREATE TABLE Recipes (Product VARCHAR(16) NOT NULL, Count DOUBLE "
                            "NOT NULL)"));
        BoxAnswerer box("OK");
        TMainForm form(dir.path());
        QCOMPARE(box.count(), 1);
        // Matching the end of the text, from the line break on, shows that this line is the last
        // one and names the component once.
        QVERIFY2(box.texts.first().endsWith("\nRecipesTbl: Field 'Dish' not found."),
                 qPrintable(box.texts.first()));
        QCOMPARE(openTables(form), QStringList({"ProductsTbl", "DishesTbl"}));
    }

    // A table that lacks a field the program uses is not one it can work
    // with: it is not brought over to the program's form nor written at all,
    // stays closed, and the missing field is named once, with the table.
    void tableMissingAFieldIsLeftAsItWas_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        // One row for each field of each table, 4 + 3 + 3 = 10 in all, such as "Dishes without
        // Portions".
        for (const auto& [table, columns] : tableColumns())
            for (const auto& [field, declared, value] : columns)
                QTest::newRow(qPrintable(table + " without " + field)) << table << field;
    }

    void tableMissingAFieldIsLeftAsItWas() {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QTemporaryDir dir;
        makeTables(dir.path());
        const QString file = dir.filePath("Tables/" + table + ".db");
        QVERIFY(QFile::remove(file));
        QVERIFY(makeTable(file, table, field, {}));
        const QByteArray before = readAll(file);
        const QString component = table + "Tbl";
        // The second start must go just like the first, which shows that the first left nothing
        // behind to change the outcome. The box is made anew each time, so its count begins at 0.
        for (int start = 0; start < 2; ++start) {
            BoxAnswerer box("OK");
            TMainForm form(dir.path());
            form.show();
            QCOMPARE(box.count(), 1);
            const QString text = box.texts.first();
            QVERIFY2(text.endsWith("\n" + component + ": Field '" + field + "' not found."),
                     qPrintable(text));
            QCOMPARE(text.count(component), 1);
            QVERIFY(!openTables(form).contains(component));
            // Together with the line above, this means that both other tables are open.
            QCOMPARE(openTables(form).size(), 2);
        }
        QCOMPARE(readAll(file), before);
        QVERIFY(!QFile::exists(file + "-journal"));
        QVERIFY(!QFile::exists(file + ".new"));
    }

    // Fields beyond the program's are the file's own business: the table
    // opens, and rows are read and added as ever.
    void tableWithMoreFieldsOpens_data() {
        QTest::addColumn<QString>("table");
        for (const auto& [table, columns] : tableColumns())
            QTest::newRow(qPrintable(table)) << table;
    }

    void tableWithMoreFieldsOpens() {
        QFETCH(QString, table);
        QTemporaryDir dir;
        makeTables(dir.path());
        const QString file = dir.filePath("Tables/" + table + ".db");
        QVERIFY(QFile::remove(file));
        QVERIFY(makeTable(file, table, {}, "Note VARCHAR(40)"));
        {
            BoxAnswerer box("OK");
            TMainForm form(dir.path());
            QCOMPARE(box.count(), 0);
            QCOMPARE(openTables(form), QStringList({"ProductsTbl", "DishesTbl", "RecipesTbl"}));
            // A row goes into each of the three tables, so the one with the extra field is written
            // whichever it is. The product and the dish come before the ingredient that names
            // them.
            addProduct(form, "Соль", "г", 1);
            addDish(form, "Щи", 2, "первое");
            addIngredient(form, "Щи", "Соль", 5);
        }
        BoxAnswerer box("OK");
        TMainForm again(dir.path());
        QCOMPARE(box.count(), 0);
        QCOMPARE(column(again.ProductsTbl, "Name"), QStringList({"Мука", "Соль"}));
        QCOMPARE(column(again.DishesTbl, "Name"), QStringList({"Блины", "Щи"}));
        QCOMPARE(allIngredients(again.tablesDir()), QStringList({"Блины/Мука", "Щи/Соль"}));
        // A table object apart from the form reads the extra field straight from the file. The
        // engine and the path, given without ".db", are set before it is opened.
        Table whole("Check");
        whole.setEngine(fileEngine());
        whole.setTablePath(again.tablesDir() + "/" + table);
        whole.open();
        // The other tool's row keeps its text, and the row added by the form has nothing in Note,
        // which reads as an empty string.
        QCOMPARE(column(whole, "Note"), QStringList({"из другой программы", QString()}));
    }

    void lockedTableIsLeftAlone() {
        QTemporaryDir dir;
        makeTables(dir.path());
        const QString file = dir.filePath("Tables/Products.db");
        // The bytes are read before the lock is taken and again after it is released. On POSIX
        // systems closing any descriptor of a file drops the process's own locks on it, so reading
        // it in between could undo the lock.
        const QByteArray before = readAll(file);
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
        // An exclusive transaction keeps out readers as well as writers in SQLite's rollback
        // journal mode, so the form can't even read the table.
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        {
            BoxAnswerer box("OK");
            TMainForm form(dir.path());
            QCOMPARE(box.count(), 1);
            QVERIFY2(box.texts.first().contains("ProductsTbl: Таблица занята другой программой"),
                     qPrintable(box.texts.first()));
            QCOMPARE(openTables(form), QStringList({"DishesTbl", "RecipesTbl"}));
            addDish(form, "Щи", 2, "первое");
        }
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QCOMPARE(readAll(file), before);
        TMainForm again(dir.path());
        QCOMPARE(column(again.ProductsTbl, "Name"), QStringList{"Мука"});
        QCOMPARE(column(again.DishesTbl, "Name"), QStringList({"Блины", "Щи"}));
    }

    // A table locked by another program while the grid draws rows it has not
    // read yet: the cells are empty, the reason is shown once, the window goes
    // on, and the rows are there once the lock is gone.
    void readFailureWhileDrawingIsShownOnce() {
        QTemporaryDir dir;
        {
            TMainForm form(dir.path());
            // Three digits with leading zeros make the order by text the same as the order by
            // number, so row 299 holds "Продукт 299". Without them "Продукт 10" would sort before
            // "Продукт 2".
            for (int i = 0; i < 300; ++i)
                addProduct(form, QString("Продукт %1").arg(i, 3, 10, QChar('0')), "кг", i);
        }
        // A fresh form is used, so it starts without rows left over from adding them.
        TMainForm form(dir.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        DBGrid* grid = form.findChild<DBGrid*>("DBGrid1");
        QCOMPARE(cell(grid, 0, 0), QString("Продукт 000"));

        const QString file = dir.filePath("Tables/Products.db");
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        BoxAnswerer box("OK");
        // The click puts the focus on the grid before the keys are sent.
        clickCell(grid, 0, 0);
        for (int i = 0; i < 5; ++i)
            key(Qt::Key_PageDown);
        key(Qt::Key_End, Qt::ControlModifier);
        // repaint() draws at once, where update() would only queue the drawing, so the failed
        // reads happen here, under the lock.
        grid->viewport()->repaint();
        QCOMPARE(cell(grid, 299, 0), QString());
        // The message may come a little later than the drawing, so its count is waited for.
        QTRY_COMPARE(box.count(), 1);
        QVERIFY2(box.texts.first().startsWith("ProductsTbl: Таблица занята другой программой"),
                 qPrintable(box.texts.first()));
        // More drawing, more rows: still the one message.
        form.activateWindow();
        // The message box may have taken the activation, so the window gets it back before more
        // keys are sent.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        grid->setFocus();
        grid->viewport()->repaint();
        key(Qt::Key_PageUp);
        grid->viewport()->repaint();
        // Lets queued events run first; a second message still waiting in the queue would
        // otherwise escape the count.
        QApplication::processEvents();
        QCOMPARE(box.count(), 1);
        QVERIFY(form.isVisible());

        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // The same form shows the value without being restarted, so the failed read was not kept
        // as an empty cell.
        QCOMPARE(cell(grid, 299, 0), QString("Продукт 299"));
        QCOMPARE(box.count(), 1);
    }

    // The same for the list of the product lookup, drawn while the table is locked.
    void readFailureWhileTheLookupDrawsIsShownOnce() {
        QTemporaryDir dir;
        {
            TMainForm form(dir.path());
            for (int i = 0; i < 300; ++i)
                addProduct(form, QString("Продукт %1").arg(i, 3, 10, QChar('0')), "кг", i);
            addDish(form, "Щи", 2, "первое");
        }
        TMainForm form(dir.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* lookup = form.findChild<QComboBox*>("DBLookupComboBox1");
        // The list already knows its 300 rows before the lock is set; what fails later is reading
        // their contents.
        QCOMPARE(lookup->count(), 300);

        const QString file = dir.filePath("Tables/Products.db");
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        BoxAnswerer box("OK");
        QTest::mouseClick(lookup, Qt::LeftButton);
        QAbstractItemView* list = lookup->view();
        QTRY_VERIFY(list->isVisible());
        // Jumps to the far end of the list, to rows away from those shown first.
        QTest::keyClick(list, Qt::Key_End);
        list->viewport()->repaint();
        QTRY_COMPARE(box.count(), 1);
        QVERIFY2(box.texts.first().startsWith("ProductsTbl: Таблица занята другой программой"),
                 qPrintable(box.texts.first()));
        // The message may have closed the list, so it is drawn again only if it is still up.
        if (list->isVisible()) {
            list->viewport()->repaint();
            QApplication::processEvents();
        }
        QCOMPARE(box.count(), 1);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QCOMPARE(lookup->itemText(299), QString("Продукт 299"));
    }

    // A folder or file that cannot be written: the tables are read, nothing is
    // changed, and a change that is tried is refused with a clear reason.
    void readOnlyTables_data() {
        QTest::addColumn<bool>("folder");
        QTest::newRow("read-only file") << false;
        QTest::newRow("read-only folder") << true;
    }

    void readOnlyTables() {
        QFETCH(bool, folder);
        if (isRoot())
            QSKIP("permissions do not hold for root");
        QTemporaryDir dir;
        makeTables(dir.path());
        const QString tables = dir.filePath("Tables");
        const QString file = tables + "/Dishes.db";
        const QString target = folder ? tables : file;
        // Kept so that the rights can be given back at the end; a temporary folder can't be
        // emptied while its subfolder is read-only.
        const auto mode = QFile::permissions(target);
        // The folder keeps its execute bit, without which the files in it couldn't be reached at
        // all. In that case Dishes.db itself stays writable, but no journal can be made beside it,
        // so a change fails all the same.
        QVERIFY(QFile::setPermissions(target, folder
                                                  ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                  : QFileDevice::ReadOwner));
        // Taken after the rights are changed, since the description includes the file's mode.
        const QString before = entry(file);
        {
            BoxAnswerer box("OK");
            TMainForm form(dir.path());
            QCOMPARE(column(form.DishesTbl, "Name"), QStringList{"Блины"});
            // The failure is caught as text, which must name the table and give its reason in
            // Russian.
            const QString why = errorOf([&] { addDish(form, "Щи", 2, "первое"); });
            QVERIFY2(why.startsWith("DishesTbl: ") && hasCyrillic(why), qPrintable(why));
        }
        // Compared before the old rights return, because the mode is part of what is compared.
        QCOMPARE(entry(file), before);
        QFile::setPermissions(target, mode);
    }
};

// Supplies main() with an application object and runs the private slots. The moc output is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestDamaged)
#include "tst_damaged.moc"
