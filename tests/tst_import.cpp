// The catalogue in and out through the window: the import with its preview,
// all of it or nothing stored, the exports read back, and ingredient rows
// whose product is gone drawn marked.
#include "ExportHelpers.h"
#include "GuiHelpers.h"
#include "ImportHelpers.h"
#include "TestUtil.h"
#include "csvimport/FileImport.h"
#include "dbctrls/DBNavigator.h"
#include "kitchen/Definitions.h"

#include <QMenuBar>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <sys/stat.h>

using namespace gui;
using namespace importing;

// Drives the application's window as a user would and then checks three places: what is stored in
// the tables folder, what the in-memory tables hold, and what the grids show. Each test function
// and data row gets its own window from init, fills it through the add helpers, and puts its
// dialog and message-box answerers in place before the action that opens those dialogs. The
// answerers also count what they met, so a test can assert that a preview or a message did not
// appear. Failure tests compare the stored rows with those before the attempt, and several then
// repeat the action unhindered.
class TestImport : public QObject {
    Q_OBJECT

    std::unique_ptr<Window> w;
    // Lives as long as the test object, not the window, so files written by one test or data row
    // are still there for the next. A test that needs a file to be absent must use a name that no
    // other test writes, as "missing.csv" and "none.csv" are.
    QTemporaryDir out;

    TMainForm& f() { return *w->form; }

    // Opens «Файл» on the menu bar and clicks the item, with the mouse.
    void menuItem(const char* name) { clickFileMenuItem(*w, name); }

    // Looks the row up in the table and clicks the same row number in the grid, so it relies on
    // both having the same order. The last check proves that the click moved the table's current
    // record. A failed check returns from this helper only; the calling test goes on.
    void selectProduct(const QString& name) {
        const int row = column(f().ProductsTbl, "Name").indexOf(name);
        QVERIFY2(row >= 0, qPrintable(name));
        clickCell(w->grid("DBGrid1"), row, 1);
        QCOMPARE(f().ProductsTbl.fieldByName("Name").asString(), name);
    }

    // Goes through the cell editor and then the navigator's Post button; the Browse state at the
    // end shows that no edit is left pending. If the new name will raise a question, the caller
    // must have a BoxAnswerer in place first, because the question opens during this call.
    void renameCurrentProduct(const QString& name) {
        clickCell(w->grid("DBGrid1"), f().ProductsTbl.currentRow(), 0);
        typeText(name);
        key(Qt::Key_Return);
        QTest::mouseClick(w->get<DBNavigator>("DBNavigator3")->button(DBNavigator::Button::Post),
                          Qt::LeftButton);
        QCOMPARE(f().ProductsTbl.state(), Table::State::Browse);
    }

    // The mark's explanation is read from the tooltip of the row's first column. A row without a
    // tooltip gives an invalid variant, which becomes an empty string, so an empty result means
    // unmarked.
    QString markOf(int row) {
        return w->grid("DBGrid3")->model()->index(row, 0).data(Qt::ToolTipRole).toString();
    }

private slots:
    void initTestCase() { titleApplication(); }
    void init() {
        // The tests compare whole tables with short lists, so they count on a new window starting
        // with no products and no dishes.
        w = std::make_unique<Window>();
        // The helpers click in the products grid, so its page has to be in front. A test that
        // clicks in DBGrid3 switches to page 1 itself.
        w->get<QTabWidget>("PageControl1")->setCurrentIndex(0);
    }
    void cleanup() { w.reset(); }

    // One file is imported three times over, each time leaving the preview by another button. Мука
    // costs 30 in the catalogue and 35 in the file, so its price tells the first two cases apart,
    // while Соль is new and appears in both; cancelling leaves the two original rows.
    void importThroughTheMenu_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("add and update")
            << "AddAndUpdateButton" << QStringList{"Мука|кг|35", "Соль|кг|12.5", "Яйцо|шт|4"};
        QTest::newRow("add only") << "AddOnlyButton"
                                  << QStringList{"Мука|кг|30", "Соль|кг|12.5", "Яйцо|шт|4"};
        QTest::newRow("cancel") << "CancelButton" << QStringList{"Мука|кг|30", "Яйцо|шт|4"};
    }

    void importThroughTheMenu() {
        QFETCH(QString, button);
        QFETCH(QStringList, stored);
        addProduct(f(), "Мука", "кг", 30);
        addProduct(f(), "Яйцо", "шт", 4);
        selectProduct("Яйцо");
        const QString path = out.filePath("prices.csv");
        // Each line lands in a different count of the summary: мука changes from 30 to 35, Соль is
        // new, Перец is refused, and яйцо is the same as stored. The lower-case names must match
        // Мука and Яйцо, or they would be counted as additions. The price 12,5 has a decimal
        // comma, which works because the fields are split at semicolons.
        writeFile(path, "Наименование;Ед. изм.;Цена;Калории\r\nмука;кг;35;\r\nСоль;кг;12,5;\r\n"
                        "Перец;пуд;1;\r\nяйцо;шт;4;\r\n");
        DialogAnswerer answer(path, button);
        BoxAnswerer box("OK");
        menuItem("ImportProductsAction");
        QCOMPARE(answer.files, 1);
        QCOMPARE(answer.summaries.size(), 1);
        QVERIFY2(answer.summaries.first().contains(
                     "Добавятся: 1. Изменятся: 1. Без изменений: 1. Отказано: 1."),
                 qPrintable(answer.summaries.first()));
        // The refused line is reported in the preview only; neither storing nor cancelling may
        // raise a message box.
        QCOMPARE(box.count(), 0);
        QCOMPARE(storedProducts(f().tablesDir()), stored);
        // The grid shows what is stored, and the product that was current still is.
        DBGrid* grid = w->grid("DBGrid1");
        QCOMPARE(grid->model()->rowCount(), stored.size());
        for (int r = 0; r < stored.size(); ++r)
            QCOMPARE(cell(grid, r, 0), stored[r].section('|', 0, 0));
        // Яйцо was in row 1 before the import. When Соль is stored it goes in between and Яйцо
        // moves to row 2, so keeping the row number instead of the product would leave Соль
        // current.
        QCOMPARE(f().ProductsTbl.fieldByName("Name").asString(), QString("Яйцо"));
    }

    // The file's values are taken as the grid takes them: a line with a price
    // or calories below zero, or a name holding a tab or a line break, is
    // refused with its reason; blanks around a name go. Nothing refused is
    // stored, whichever button.
    void importTakesWhatTheGridTakes_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("refused"); // "row|name|reason"; empty: taken
        QTest::addColumn<QString>("stored");  // "Name|Unit|Price" when taken
        QTest::newRow("price below zero")
            << QByteArray("Укроп;г;-5;") << "2|Укроп|цена не может быть меньше нуля («-5»)"
            << "";
        QTest::newRow("calories below zero")
            << QByteArray("Укроп;г;5;-3") << "2|Укроп|калории не могут быть меньше нуля («-3»)"
            << "";
        // Both faults of the line are reported, joined by a semicolon: checking must not stop at
        // the first one.
        QTest::newRow("price and calories below zero")
            << QByteArray("Укроп;г;-0,5;-3")
            << "2|Укроп|цена не может быть меньше нуля («-0,5»); калории не могут быть меньше "
               "нуля («-3»)"
            << "";
        QTest::newRow("a tab in the name")
            << QByteArray("\"Укроп\tсвежий\";г;5;")
            << "2|Укроп\tсвежий|в названии не может быть табуляции или перевода строки"
            << "";
        // Inside quotes a line break belongs to the field, so this is still one record, reported
        // under the line it starts on.
        QTest::newRow("a line break in the name")
            << QByteArray("\"Укроп\nсвежий\";г;5;")
            << "2|Укроп\nсвежий|в названии не может быть табуляции или перевода строки"
            << "";
        QTest::newRow("blanks around the name") << QByteArray("\"  Укроп \";г;5;0") << ""
                                                << "Укроп|г|5";
        QTest::newRow("nothing below zero") << QByteArray("Укроп;г;0;0") << ""
                                            << "Укроп|г|0";
    }

    void importTakesWhatTheGridTakes() {
        QFETCH(QByteArray, line);
        QFETCH(QString, refused);
        QFETCH(QString, stored);
        addProduct(f(), "Мука", "кг", 30);
        const QString path = out.filePath("prices.csv");
        writeFile(path, "Название;Ед.;Цена;Калории\r\n" + line + "\r\n");
        // A refused line is the only one in its file, which leaves nothing to add, so that preview
        // is closed with cancel. A line that should be taken is really stored, to compare the
        // result.
        DialogAnswerer answer(path, refused.isEmpty() ? "AddOnlyButton" : "CancelButton");
        BoxAnswerer box("OK");
        menuItem("ImportProductsAction");
        QCOMPARE(answer.summaries.size(), 1);
        QCOMPARE(answer.refused, refused.isEmpty() ? QStringList() : QStringList{refused});
        QCOMPARE(box.count(), 0);
        QStringList expected{"Мука|кг|30"};
        if (!stored.isEmpty())
            expected << stored;
        QCOMPARE(storedProducts(f().tablesDir()), expected);
    }

    // The failure is provoked inside the database, by a trigger that raises an error, so the
    // import meets it in the middle of storing and not while checking the file. SQLite can raise
    // it in the trigger body; the server needs a function first, hence the two statements in one
    // string.
    void allOrNothingWhenTheFileRefuses_data() {
        QTest::addColumn<QByteArray>("trigger");
        QTest::addColumn<QString>("serverTrigger"); // the same on a server
        const QString refuse = "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$ BEGIN RAISE EXCEPTION 'disk full'; END $$; ";
        // By the time this row is refused, the 149 new products before it in the file may already
        // have been sent, and they have to be undone as well.
        QTest::newRow("the 150th insert")
            << QByteArray("CREATE TRIGGER refuse BEFORE INSERT ON Products WHEN NEW.Name = "
                          "'Продукт 150' BEGIN SELECT RAISE(ABORT, 'disk full'); END")
            << refuse + "CREATE TRIGGER refuse BEFORE INSERT ON \"Products\" FOR EACH ROW "
                        "WHEN (NEW.\"Name\" = 'Продукт 150') EXECUTE FUNCTION refuse()";
        // The trigger has no condition, because the file changes just one existing row: Мука from
        // 30 to 31.
        QTest::newRow("the change")
            << QByteArray("CREATE TRIGGER refuse BEFORE UPDATE ON Products BEGIN SELECT "
                          "RAISE(ABORT, 'disk full'); END")
            << refuse + "CREATE TRIGGER refuse BEFORE UPDATE ON \"Products\" FOR EACH ROW "
                        "EXECUTE FUNCTION refuse()";
    }

    void allOrNothingWhenTheFileRefuses() {
        QFETCH(QByteArray, trigger);
        QFETCH(QString, serverTrigger);
        addProduct(f(), "Мука", "кг", 30);
        addProduct(f(), "Яйцо", "шт", 4);
        QByteArray file = "Название;Единица;Цена\nМука;кг;31\n";
        for (int i = 1; i <= 300; ++i)
            file += QString("Продукт %1;г;%2\n").arg(i).arg(i).toUtf8();
        const QString path = out.filePath("big.csv");
        writeFile(path, file);
        // Taken before the trigger is created and the import is run, so the later comparison
        // covers names, units and prices of both products.
        const QStringList before = storedProducts(f().tablesDir());
        if (onServer())
            QVERIFY(sqlOnServer(serverTrigger));
        else
            QVERIFY(sqlOn(f().ProductsTbl.fileName(), trigger.constData()));
        DialogAnswerer answer(path, "AddAndUpdateButton");
        BoxAnswerer box("OK");
        QVERIFY(!f().importProductsCsv(path));
        QCOMPARE(answer.summaries.size(), 1);
        QCOMPARE(box.count(), 1);
        QVERIFY2(box.texts.first().startsWith(
                     "Продукты не импортированы, в каталоге ничего не изменено."),
                 qPrintable(box.texts.first()));
        QVERIFY2(box.texts.first().contains("disk full"), qPrintable(box.texts.first()));
        QCOMPARE(storedProducts(f().tablesDir()), before);
        // Besides the stored rows, the table in memory must be back as it was: no product of the
        // failed batch may be left in it, and the price of Мука must still be 30, not 31.
        QCOMPARE(column(f().ProductsTbl, "Name"), QStringList({"Мука", "Яйцо"}));
        QCOMPARE(f().ProductsTbl.rowValue(0, 2).asDouble(), 30.0);

        // Once the file takes them, the same import stores every line.
        if (onServer())
            QVERIFY(sqlOnServer("DROP TRIGGER refuse ON \"Products\""));
        else
            QVERIFY(sqlOn(f().ProductsTbl.fileName(), "DROP TRIGGER refuse"));
        w->activate();
        QVERIFY(f().importProductsCsv(path));
        // The count covers both imports, so 1 means that the second one raised no message. The
        // same answerer presses AddAndUpdateButton for it.
        QCOMPARE(box.count(), 1);
        // The two products from the start plus 300 from the file. Мука is in the file too, but as
        // a change, so it adds no row.
        QCOMPARE(storedProducts(f().tablesDir()).size(), 302);
        QCOMPARE(storedProducts(f().tablesDir()).first(), QString("Мука|кг|31"));
    }

    // The batch underneath: whatever stops it midway, nothing of it is stored.
    void batchStoresAllOrNothing_data() {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("error");
        QTest::newRow("stopped by its progress") << "progress"
                                                 << "";
        QTest::newRow("a row changed meanwhile") << "conflict"
                                                 << "Строку изменили";
        QTest::newRow("a required field empty") << "required"
                                                << "Field 'Price' must have a value";
        QTest::newRow("no such row") << "row"
                                     << "Строки 7 больше нет";
    }

    void batchStoresAllOrNothing() {
        QFETCH(QString, stop);
        QFETCH(QString, error);
        addProduct(f(), "Мука", "кг", 30);
        Table& t = f().ProductsTbl;
        // The row as the caller last read it. An update carries it along with the new values, so a
        // row that someone else has changed since can be recognised: in the conflict case the
        // stored price is 29 while this copy says 30.
        const Row read = {"Мука", "кг", 30.0, Value()};
        std::vector<Row> inserts;
        for (int i = 0; i < 20; ++i)
            inserts.push_back({QString("Продукт %1").arg(i), "г", double(i), Value()});
        // Row 10 of 20, so there are good rows on both sides of the one without a price.
        if (stop == "required")
            inserts[10][2] = Value();
        // Rows are counted from zero here and from one in the message: index 6 gives «Строки 7
        // больше нет». The table has a single row, so only index 0 exists.
        std::vector<Table::RowUpdate> updates = {
            {stop == "row" ? 6 : 0, read, {"Мука", "г", 31.0, Value()}}};
        if (stop == "conflict" && onServer())
            QVERIFY(sqlOnServer("UPDATE \"Products\" SET \"Price\" = 29"));
        else if (stop == "conflict")
            QVERIFY(sqlOn(t.fileName(), "UPDATE Products SET Price = 29"));
        const QStringList before = storedProducts(f().tablesDir());
        int calls = 0;
        const QString got = errorOf([&] {
            // There are two ways to fail. A progress callback that returns false makes storeRows
            // return false with no error; in the other three cases an error leaves the call, and
            // errorOf gives its text. The callback says yes for 1 to 14 and no at 15, so exactly
            // 15 calls also prove that it is called once a row and not again after the refusal.
            QVERIFY(!t.storeRows(inserts, updates, [&](int done) {
                ++calls;
                return stop != "progress" || done < 15;
            }));
        });
        QVERIFY2(error.isEmpty() ? got.isEmpty() : got.contains(error), qPrintable(got));
        QCOMPARE(storedProducts(f().tablesDir()), before);
        QCOMPARE(column(t, "Name"), QStringList{"Мука"});
        if (stop == "progress")
            QCOMPARE(calls, 15);
        // And the same batch, unhindered, stores every row.
        if (stop == "conflict")
            updates[0].read[2] = 29.0;
        if (stop == "required")
            inserts[10][2] = 10.0;
        if (stop == "row")
            updates[0].row = 0;
        // The failed attempt must leave the table usable, without a reload: 20 inserts and the one
        // existing row make 21, and the update turns Мука from кг at 30 into г at 31.
        QVERIFY(t.storeRows(inserts, updates));
        QCOMPARE(storedProducts(f().tablesDir()).size(), 21);
        QCOMPARE(storedProducts(f().tablesDir()).first(), QString("Мука|г|31"));
    }

    void badFilesStoreNothing_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");
        // The length is given because the data ends in three zero bytes; without it QByteArray
        // would stop at the first of them and hold 8 bytes instead of 11.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11)
                                << "Это не текстовый файл CSV";
        QTest::newRow("empty") << QByteArray() << "Файл пуст";
        QTest::newRow("one column") << QByteArray("Название\nМука\n") << "один столбец";
    }

    void badFilesStoreNothing() {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        addProduct(f(), "Мука", "кг", 30);
        const QString path = out.filePath("bad.csv");
        writeFile(path, file);
        DialogAnswerer answer(path, "AddAndUpdateButton");
        BoxAnswerer box("OK");
        QVERIFY(!f().importProductsCsv(path));
        // The file is turned down before any preview, so the only thing the user meets is the one
        // message with the reason.
        QCOMPARE(answer.summaries.size(), 0);
        QCOMPARE(box.count(), 1);
        QVERIFY2(box.texts.first().contains(reason), qPrintable(box.texts.first()));
        QCOMPARE(storedProducts(f().tablesDir()), QStringList{"Мука|кг|30"});
    }

    // What cannot be a products file is refused before anything of it is
    // read, with the reason, and nothing changes: a folder, a pipe (whose
    // reading would wait for ever), a file past the limit, no file at all.
    void refusedBeforeReading_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder") << "folder"
                                << "не обычный файл";
        QTest::newRow("pipe") << "pipe"
                              << "не обычный файл";
        // In bytes: one past the limit must not read as the limit rounded.
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        QTest::newRow("too large") << "large"
                                   << QString("слишком велик для каталога продуктов: в нём %1 байт")
                                          .arg(russian.toString(catalog::maxImportBytes + 1));
        // The test has no branch for this kind: the path is simply never created.
        QTest::newRow("missing") << "missing"
                                 << "нет";
    }
    void refusedBeforeReading() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        addProduct(f(), "Мука", "кг", 30);
        const QString path = out.filePath(kind + ".csv");
        if (kind == "folder") {
            QVERIFY(QDir(out.path()).mkdir(kind + ".csv"));
        } else if (kind == "pipe") {
            // Nothing ever opens the other end for writing, so an import that opened the pipe to
            // read would hang the test instead of failing it.
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "large") {
            QFile big(path);
            QVERIFY(big.open(QIODevice::WriteOnly));
            // The file begins as a good products file, so its size is the only ground for refusing
            // it.
            big.write("Название;Ед.;Цена\nСоль;кг;1\n");
            QVERIFY(big.resize(catalog::maxImportBytes + 1)); // sparse: nothing written
        }
        DialogAnswerer answer(path, "AddAndUpdateButton");
        BoxAnswerer box("OK");
        QVERIFY(!f().importProductsCsv(path));
        QCOMPARE(answer.summaries.size(), 0);
        // Waits for the message while events are processed, instead of expecting it as soon as the
        // import returns.
        QTRY_COMPARE(box.count(), 1);
        QVERIFY2(
            box.texts.first().startsWith("Файл не импортирован, в каталоге ничего не изменено.\n"),
            qPrintable(box.texts.first()));
        QVERIFY2(box.texts.first().contains(reason), qPrintable(box.texts.first()));
        QVERIFY2(box.texts.first().contains(QDir::toNativeSeparators(path)),
                 qPrintable(box.texts.first()));
        QCOMPARE(storedProducts(f().tablesDir()), QStringList{"Мука|кг|30"});
    }

    // A long file is read and planned aside, the progress shown; «Отмена»
    // there gives it up, and nothing changes.
    void cancelWhileReading() {
        addProduct(f(), "Мука", "кг", 30);
        QByteArray file = "Название;Ед.;Цена\n";
        // The number of lines has to keep the reading going long enough for the progress dialog to
        // open. If it finished sooner, the dialog would not be met and the check of the cancelled
        // flag would fail.
        for (int i = 0; i < 400000; ++i)
            file += "Продукт " + QByteArray::number(i) + ";г;" + QByteArray::number(i % 97) + "\n";
        const QString path = out.filePath("long.csv");
        writeFile(path, file);
        bool cancelled = false;
        WhenModal<QProgressDialog> cancel([&](QProgressDialog* dialog) {
            QCOMPARE(dialog->objectName(), QString("ImportProgress"));
            // The progress dialog's push button is its cancel button, so the dialog is left the
            // way a user would leave it.
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
            cancelled = true;
        });
        // Only a guard: if the preview opened in spite of the cancelling, this would close it and
        // the summary count would show it.
        DialogAnswerer answer(path, "CancelButton");
        QVERIFY(!f().importProductsCsv(path));
        QVERIFY(cancelled);
        QCOMPARE(answer.summaries.size(), 0);
        QCOMPARE(storedProducts(f().tablesDir()), QStringList{"Мука|кг|30"});
    }

    // The values are chosen to be hard to write and read back. The names hold a comma, quotes and
    // a semicolon, which need quoting; 0.1 + 0.2 is 0.30000000000000004, not 0.3; 1e-7 is very
    // small; and an empty calorie value must stay different from a number.
    void exportReadsBackUnchanged() {
        addRow(
            f().ProductsTbl,
            {{"Name", "Соль, мелкая"}, {"Unit", "г"}, {"Price", 0.1 + 0.2}, {"Energy", Value()}});
        addRow(f().ProductsTbl, {{"Name", "Сода \"Экстра\""},
                                 {"Unit", "уп"},
                                 {"Price", 12.34},
                                 {"Energy", std::int32_t(5)}});
        addRow(f().ProductsTbl,
               {{"Name", "Перец; молотый"}, {"Unit", "мг"}, {"Price", 1e-7}, {"Energy", Value()}});
        const QString path = out.filePath("Продукты.csv");
        {
            DialogAnswerer answer(path, "CancelButton");
            menuItem("ExportProductsAction");
            QCOMPARE(answer.files, 1);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // Where the comma is the decimal sign the fields are separated by semicolons, otherwise by
        // commas, so a price is not split in two.
        const QChar list = f().decimalSeparator() == ',' ? ';' : ',';
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
        QCOMPARE(exported::splitCsv(lines[0], list),
                 QStringList({"Название", "Единица", "Цена", "Калории"}));
        QCOMPARE(lines.size(), 5); // and the empty rest after the last line end

        DialogAnswerer answer(path, "CancelButton");
        menuItem("ImportProductsAction");
        QCOMPARE(answer.summaries.size(), 1);
        // All three products count as unchanged only if every price comes back exactly. An export
        // that rounded to 0.3 would show up here as a change.
        QVERIFY2(answer.summaries.first().contains(
                     "Добавятся: 0. Изменятся: 0. Без изменений: 3. Отказано: 0."),
                 qPrintable(answer.summaries.first()));
        QCOMPARE(answer.addOnly, QList<bool>{false});
        QCOMPARE(answer.addAndUpdate, QList<bool>{false});
    }

    void dishExportHoldsItsIngredients() {
        addProduct(f(), "Мука", "кг", 30);
        addProduct(f(), "Молоко", "л", 25.5);
        addDish(f(), "Блины", 4, "второе");
        addIngredient(f(), "Блины", "Мука", 0.5);
        // Written in lower case while the product is Молоко: the export must keep the recipe's
        // spelling and still find the unit л. Сахар is not in the catalogue at all, so its unit
        // stays empty.
        addIngredient(f(), "Блины", "молоко", 1);
        addIngredient(f(), "Блины", "Сахар", 0.05);
        f().DishesTbl.first();
        const QString path = out.filePath("Блины.csv");
        {
            DialogAnswerer answer(path, "CancelButton");
            menuItem("ExportDishAction");
            QCOMPARE(answer.files, 1);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QString dec = f().decimalSeparator();
        const QString list = dec == "," ? ";" : ",";
        QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
        // Splitting leaves an empty piece after the last line end. Taking it off also checks that
        // the last line is ended like the others.
        QCOMPARE(lines.takeLast(), QString());
        const QStringList expected = {
            "Рецепт: Блины",
            QString("Блюдо") + list + "Блины",
            QString("Порции") + list + "4",
            QString("Категория") + list + "второе",
            "",
            QStringList{"Продукт", "Количество", "Ед."}.join(list),
            QStringList{"Мука", QString("0") + dec + "5", "кг"}.join(list),
            QStringList{"молоко", "1", "л"}.join(list),
            QStringList{"Сахар", QString("0") + dec + "05", ""}.join(list)};
        QCOMPARE(lines, expected);
    }

    // A dish whose name would lead elsewhere is proposed as one plain file
    // in the export folder.
    void dishExportProposesAPlainName() {
        addDish(f(), "../Блины", 4, "второе");
        f().DishesTbl.first();
        FileDialogAnswer save;
        menuItem("ExportDishAction");
        QTRY_VERIFY(save.seen());
        // The leading "../" becomes a single underscore, so the proposal cannot climb out of the
        // folder; the next check confirms that it lies directly in it.
        QCOMPARE(save.proposedName(), QString("_Блины.csv"));
        QCOMPARE(QFileInfo(save.proposed).absolutePath(), save.folder);
    }

    void noDishNoExport() {
        DialogAnswerer answer(out.filePath("none.csv"), "CancelButton");
        BoxAnswerer box("OK");
        menuItem("ExportDishAction");
        QCOMPARE(box.count(), 1);
        QVERIFY2(box.texts.first().startsWith("Нет блюда для экспорта"),
                 qPrintable(box.texts.first()));
        // The message comes instead of the file dialog, not after it: the user is not asked for a
        // name when there is nothing to save.
        QCOMPARE(answer.files, 0);
        QVERIFY(!QFile::exists(out.filePath("none.csv")));
    }

    void ingredientOfAMissingProductIsMarked() {
        addProduct(f(), "Мука", "кг", 30);
        addProduct(f(), "Соль", "кг", 10);
        addDish(f(), "Блины", 4, "второе");
        addIngredient(f(), "Блины", "Мука", 0.5);
        // The product is Соль, so the row is unmarked only if letter case is ignored.
        addIngredient(f(), "Блины", "соль", 0.01);
        f().DishesTbl.first();
        QAbstractItemModel* ingredients = w->grid("DBGrid3")->model();
        QCOMPARE(ingredients->rowCount(), 2);
        QCOMPARE(markOf(0), QString());
        QCOMPARE(markOf(1), QString());
        QVERIFY(!ingredients->index(0, 0).data(Qt::BackgroundRole).isValid());

        // The rename changes no ingredient row, yet the look of one does. The model must announce
        // that with dataChanged, or the view could go on showing the old colours.
        QSignalSpy repaints(ingredients, &QAbstractItemModel::dataChanged);
        selectProduct("Мука");
        {
            // Its rows kept under the old name when asked.
            BoxAnswerer keep("Нет");
            renameCurrentProduct("Мука в/с");
            QCOMPARE(keep.count(), 1);
        }
        w->activate();
        QVERIFY(!repaints.isEmpty());
        QVERIFY2(markOf(0).contains("Продукта «Мука» нет в каталоге"), qPrintable(markOf(0)));
        QCOMPARE(markOf(1), QString());
        // The whole row is coloured, so each column has to give both colours, the unit column
        // included.
        for (int c = 0; c < ingredients->columnCount(); ++c) {
            QCOMPARE(ingredients->index(0, c).data(Qt::BackgroundRole).value<QBrush>().color(),
                     QColor(255, 220, 220));
            QCOMPARE(ingredients->index(0, c).data(Qt::ForegroundRole).value<QBrush>().color(),
                     QColor(139, 0, 0));
        }
        // The data is as it was: the row still names Мука.
        QCOMPARE(allIngredients(f().tablesDir()), QStringList({"Блины/Мука", "Блины/соль"}));

        // Back under its name (in another letter case, as the estimate finds it): unmarked.
        renameCurrentProduct("МУКА");
        QCOMPARE(markOf(0), QString());
        QVERIFY(!ingredients->index(0, 1).data(Qt::BackgroundRole).isValid());

        // Deleted, then imported back.
        selectProduct("Соль");
        {
            BoxAnswerer box("OK");
            QTest::mouseClick(
                w->get<DBNavigator>("DBNavigator3")->button(DBNavigator::Button::Delete),
                Qt::LeftButton);
            QCOMPARE(box.count(), 1);
        }
        // The mark quotes the name as the ingredient row has it, in lower case, not as the deleted
        // product had it.
        QVERIFY2(markOf(1).contains("Продукта «соль» нет в каталоге"), qPrintable(markOf(1)));
        const QString path = out.filePath("salt.csv");
        writeFile(path, "Название;Ед.;Цена\nСОЛЬ;кг;10\n");
        DialogAnswerer answer(path, "AddOnlyButton");
        QVERIFY(f().importProductsCsv(path));
        // The mark goes as soon as the import returns, with no activation or other step between.
        // The file says СОЛЬ, so the match again ignores case.
        QCOMPARE(markOf(1), QString());
        QCOMPARE(markOf(0), QString());
    }

    // Beside the quantity, the unit of the product as the catalogue has it,
    // found as the estimate finds it (letter case ignored); empty and marked
    // when the product is not there. It follows the product's unit.
    void unitBesideTheQuantity() {
        // Three ingredient rows cover the three cases: мука differs from its product in case, Соль
        // matches exactly, and Сахар has no product.
        addProduct(f(), "Мука", "кг", 30);
        addProduct(f(), "Соль", "г", 1);
        addDish(f(), "Блины", 4, "второе");
        addIngredient(f(), "Блины", "мука", 0.5);
        addIngredient(f(), "Блины", "Соль", 2);
        addIngredient(f(), "Блины", "Сахар", 0.1);
        f().DishesTbl.first();
        DBGrid* grid = w->grid("DBGrid3");
        QAbstractItemModel* ingredients = grid->model();
        QCOMPARE(ingredients->columnCount(), 3);
        QCOMPARE(ingredients->headerData(0, Qt::Horizontal).toString(),
                 QString("Требуемый продукт"));
        QCOMPARE(ingredients->headerData(1, Qt::Horizontal).toString(), QString("Кол-во"));
        QCOMPARE(ingredients->headerData(2, Qt::Horizontal).toString(), QString("Ед."));
        QCOMPARE(cell(grid, 0, 2), QString("кг"));
        QCOMPARE(cell(grid, 1, 2), QString("г"));
        QCOMPARE(cell(grid, 2, 2), QString());
        QVERIFY(!ingredients->index(0, 2).data(Qt::BackgroundRole).isValid());
        QCOMPARE(ingredients->index(2, 2).data(Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(255, 220, 220));
        QVERIFY(!(ingredients->flags(ingredients->index(0, 2)) & Qt::ItemIsEditable));

        // The unit set for Мука on the products page.
        selectProduct("Мука");
        // The unit is picked by its position in kitchen::units(), so the test does not depend on
        // the order of that list.
        pickItem(w->combo("ComboBox3"), kitchen::units().indexOf("г"));
        QCOMPARE(f().ProductsTbl.fieldByName("Unit").asString(), QString("г"));
        // Read at once after the pick: the cell has to follow the catalogue and may not keep the
        // кг it showed before.
        QCOMPARE(cell(grid, 0, 2), QString("г"));
        // Сахар added to the catalogue: found, unmarked.
        addProduct(f(), "САХАР", "кг", 80);
        QCOMPARE(cell(grid, 2, 2), QString("кг"));
        QVERIFY(!ingredients->index(2, 2).data(Qt::BackgroundRole).isValid());
    }

    // The unit column is never typed into, and Tab passes it by.
    void unitColumnTakesNoTyping() {
        addProduct(f(), "Мука", "кг", 30);
        addDish(f(), "Блины", 4, "второе");
        addIngredient(f(), "Блины", "Мука", 0.5);
        // A second row gives Tab somewhere to go. From the quantity in row 0 it must reach the
        // product name in row 1, and Shift+Tab must come back to the quantity, both skipping
        // column 2.
        addIngredient(f(), "Блины", "Мука", 1);
        f().DishesTbl.first();
        w->get<QTabWidget>("PageControl1")->setCurrentIndex(1);
        DBGrid* grid = w->grid("DBGrid3");
        clickCell(grid, 0, 1);
        key(Qt::Key_Tab);
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(grid->currentIndex().column(), 0);
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(grid->currentIndex().column(), 1);
        clickCell(grid, 0, 2);
        typeText("5");
        QVERIFY(!grid->isEditing());
        // Typing in the unit cell must not even begin an edit of the recipe row, and the quantity
        // beside it must still be 0.5, so the 5 did not land there either.
        QCOMPARE(f().RecipesTbl.state(), Table::State::Browse);
        QCOMPARE(cell(grid, 0, 2), QString("кг"));
        QCOMPARE(f().RecipesTbl.rowValue(0, f().RecipesTbl.fieldIndex("Count")).asDouble(), 0.5);
    }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included after it
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestImport)
#include "tst_import.moc"
