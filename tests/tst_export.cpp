// The estimate out of the window: the menu bar, PDF, CSV, print preview,
// copy, and the figures of one portion beside the report.
#include "ExampleReport.h"
#include "ExportHelpers.h"
#include "GuiHelpers.h"
#include "PrintHelpers.h"
#include "TestUtil.h"
#include "costingwindow/CostingCardWindow.h"
#include "dishmenu/DishMenuWindow.h"
#include "export/Naming.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolTip>
#include <cmath>
#include <csignal>
#include <map>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace gui;
using namespace exported;

namespace {
// While it lives, no file of this process grows past `bytes`: a write past
// that is taken only in part, as by a disk that fills up midway.
class FileSizeLimit {
public:
    // The limit holds for the whole process, any other file it writes included, so the object
    // should live only around the one call under test.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        // The default action of SIGXFSZ ends the process. Ignored, the signal lets the write fail
        // with an error the program can handle. It is set before the limit, so that no write can
        // meet the limit with the default action in force.
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Only the soft limit is lowered. The hard one stays, since a process without privileges
        // could not raise it again in the destructor.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse: the limit goes first, while the signal is still ignored.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    // A copy would lift the limit as soon as it was destroyed, while the first object was still
    // meant to hold it.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    // Both limits as they were found, soft and hard, to be put back together.
    rlimit old_{};
    void (*handler_)(int) = nullptr;
};
} // namespace

// Checks that whatever leaves the window, as PDF, CSV, print or clipboard text, carries the
// figures of the report box. The box is read through memoCosts() and memoTotal(), and some tests
// also work the sums out again from the ingredients list, which blini() fills along with the
// tables. Output is reached by calling the form's methods or by the keys and dialogs a user would
// meet; objects that answer a box or a dialog are created before the action that opens it. Each
// test and data row has a window of its own and writes into a temporary folder.
class TestExport : public QObject {
    Q_OBJECT

    std::unique_ptr<Window> w;
    // The decimal separator of the system locale. It also settles the separator of CSV cells: a
    // semicolon where decimals take a comma, a comma otherwise.
    QChar sep = '.';

    TMainForm& f() { return *w->form; }

    // Takes the energy as a Value so that it can be null: a product without calories is not one
    // with 0 of them.
    void product(const QString& name, const QString& unit, double price, const Value& energy) {
        addRow(f().ProductsTbl,
               {{"Name", name}, {"Unit", unit}, {"Price", price}, {"Energy", energy}});
    }

    // Блины as in the example, with calories, and a line whose quantity has
    // more digits than the report shows.
    struct Ingredient {
        QString product;
        // For one batch of the dish; the tests multiply it by the number of batches.
        double count;
        double price;
        // Calories of one unit of the product, null when they are not known.
        Value energy;
    };
    // Both the input and the source of the expected figures. It belongs to the test object, which
    // outlives the windows, so a test that reads it must call blini() first.
    QList<Ingredient> ingredients;

    // The names with a comma and with quotes try the quoting of CSV cells, Соль has no calories,
    // and the order here is the order of the report's lines.
    void blini() {
        ingredients = {{"Мука", 0.5, 30.00, std::int32_t(3640)},
                       {"Молоко", 1, 25.50, std::int32_t(640)},
                       {"Яйцо", 2, 4.15, std::int32_t(70)},
                       {"Соль, мелкая", 0.1, 0.37, Value()},
                       {"Сода \"Экстра\"", 0.0123456789, 12.34, std::int32_t(1)}};
        // Matched to the ingredients by position, so the two lists must stay equally long and in
        // the same order.
        const QStringList units = {"кг", "л", "шт", "г", "г"};
        for (int i = 0; i < ingredients.size(); ++i)
            product(ingredients[i].product, units[i], ingredients[i].price, ingredients[i].energy);
        // 4 portions against the starting 10 persons give 3 batches, which is where the factor 3
        // in the expected quantities comes from.
        addDish(f(), "Блины", 4, "второе");
        for (const Ingredient& i : ingredients)
            addIngredient(f(), "Блины", i.product, i.count);
        f().DishesTbl.first();
    }

    void press() { QTest::mouseClick(w->get<QPushButton>("Button1"), Qt::LeftButton); }

    // A CSV the program wrote, past its BOM.
    static QByteArray csvBytes(const QString& path) { return readAll(path).mid(3); }

    // The report's cost column and total, as the box shows them.
    QStringList memoCosts() const {
        // Only ingredient lines hold " ..". Such a line has the name, the quantity and the cost
        // with ".." between them, so section 2 is the cost: "Шафран .. 0.3 г .. 3.08" gives
        // "3.08". A product name with ".." in it would shift the sections.
        QStringList out;
        for (const QString& line : w->memo().split('\n'))
            if (line.contains(" .."))
                out << line.section("..", 2).trimmed();
        return out;
    }
    // The second word of the last line: "Сумма: 12.34 руб" gives "12.34". It has a meaning only
    // for a report that reached its total.
    QString memoTotal() const { return w->memo().split('\n').last().section(' ', 1, 1); }

private slots:
    // When the locale does not give the separator named in EXPECT_DECIMAL this fails, and Qt Test
    // then runs none of the tests.
    void initTestCase() {
        titleApplication();
        sep = QLocale::system().decimalPoint().front();
        const QByteArray expected = qgetenv("EXPECT_DECIMAL");
        if (!expected.isEmpty())
            QCOMPARE(sep, QChar(expected.front()));
    }
    void init() { w = std::make_unique<Window>(); }
    void cleanup() { w.reset(); }

    // Every file name proposed from a name is one plain file name in the
    // folder the cook picks, whatever the name holds.
    void proposedFileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("plain") << "Блины"
                               << ".csv"
                               << "Блины.csv";
        // The dots at the front are dropped and the slash becomes an underscore, so nothing is
        // left that could lead out of the folder.
        QTest::newRow("parent folder") << "../x"
                                       << ".csv"
                                       << "_x.csv";
        QTest::newRow("subfolder") << "a/b"
                                   << ".pdf"
                                   << "a_b.pdf";
        QTest::newRow("backslash and colon") << "C:\\temp\\x"
                                             << ".csv"
                                             << "C__temp_x.csv";
        // Windows keeps CON for a device, also with an extension, so the name gets an underscore
        // in front.
        QTest::newRow("device name") << "CON"
                                     << ".csv"
                                     << "_CON.csv";
        // The part before the first dot decides, whatever its letter case.
        QTest::newRow("device name, small letters, with a dot") << "lpt1.блюдо"
                                                                << ""
                                                                << "_lpt1.блюдо";
        // Only the single digits after COM are device names, so COM10 passes unchanged.
        QTest::newRow("not a device name") << "COM10"
                                           << ".csv"
                                           << "COM10.csv";
        // Once the dots at the ends are gone nothing remains, and the stand-by name is used as for
        // an empty one.
        QTest::newRow("dots only") << "..."
                                   << ".csv"
                                   << "Без названия.csv";
        QTest::newRow("nothing") << ""
                                 << ".pdf"
                                 << "Без названия.pdf";
        QTest::newRow("blanks and dots at the ends") << " .Суп. "
                                                     << ".csv"
                                                     << "Суп.csv";
        QTest::newRow("control characters") << QString("a\tb\nc") + QChar(0x7f) << ".csv"
                                            << "a_b_c_.csv";
        // The limit counts bytes of UTF-8, suffix included. ж takes two: 125 of them and ".csv"
        // make 254 bytes, and one more would make 256.
        QTest::newRow("long Russian name")
            << QString(200, QChar(u'ж')) << ".csv" << QString(125, QChar(u'ж')) + ".csv";
        // 125 letters, the blank and the suffix come to exactly 255 bytes, so the cut falls after
        // the blank. It must still go, so the ends are trimmed after cutting too.
        QTest::newRow("long name cut before a blank")
            << QString(125, QChar(u'ж')) + " " + QString(100, QChar(u'ж')) << ".csv"
            << QString(125, QChar(u'ж')) + ".csv";
        // Each sign takes four bytes and two QChars: 62 of them with the suffix make 252 bytes, 63
        // would make 256. A cut between the two QChars would leave half a sign.
        QTest::newRow("surrogate pairs kept whole")
            << QString::fromUtf8("🍲").repeated(100) << ".csv"
            << QString::fromUtf8("🍲").repeated(62) + ".csv";
    }
    // Besides the exact name, every row must meet the general rules: at most 255 bytes, no slash
    // of either kind, and a path that lies directly in the chosen folder.
    void proposedFileNames() {
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        QFETCH(QString, proposed);
        const QString made = doc::proposedFileName(name, suffix);
        QCOMPARE(made, proposed);
        QVERIFY(made.toUtf8().size() <= 255);
        QVERIFY(!made.contains(u'/') && !made.contains(u'\\'));
        QCOMPARE(QFileInfo(QDir(w->dir.path()).filePath(made)).absolutePath(),
                 QFileInfo(w->dir.path()).absoluteFilePath());
        // These two hold no slash and yet name folders, so the checks above do not rule them out
        // by themselves.
        QVERIFY(made != "." && made != "..");
    }

    // The ampersand stands before the letter that opens the menu with Alt, and is part of the
    // title as the action returns it.
    void menuBarInRussianWithKeys() {
        QStringList titles;
        for (QAction* a : f().menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles, QStringList({"&Файл", "&Смета", "Спр&авка"}));
        // Finds the action by its object name. PortableText writes the keys the same way in every
        // language and on every platform.
        auto keys = [this](const char* name) {
            return w->get<QAction>(name)->shortcut().toString(QKeySequence::PortableText);
        };
        QCOMPARE(keys("QuitAction"), QString("Ctrl+Q"));
        QCOMPARE(keys("PrintAction"), QString("Ctrl+P"));
        QCOMPARE(keys("PdfAction"), QString("Ctrl+Shift+P"));
        QCOMPARE(keys("CsvAction"), QString("Ctrl+Shift+S"));
        QCOMPARE(keys("CopyAction"), QString("Ctrl+Shift+C"));
        QCOMPARE(keys("DishMenuAction"), QString("Ctrl+M"));
        QCOMPARE(keys("AboutAction"), QString("F1"));
    }

    void aboutNamesVersionTablesQtAndSqlite() {
        BoxAnswerer box("OK");
        // F1 is pressed with the focus in a grid, so the shortcut must work from there and not be
        // swallowed by the grid.
        w->grid("DBGrid2")->setFocus();
        key(Qt::Key_F1);
        QTRY_COMPARE(box.count(), 1);
        const QString text = box.texts.first();
        QVERIFY2(text.contains("версия 1.0"), qPrintable(text));
        QVERIFY(text.contains(QDir::toNativeSeparators(f().tablesDir())));
        // The versions come from the libraries at run time. The window runs in the process of the
        // test, so both ask the same ones.
        QVERIFY(text.contains(QString("Qt ") + qVersion()));
        QVERIFY(text.contains(QString("SQLite ") + sqlite3_libversion()));
    }

    void quitClosesTheWindow() {
        // Makes sure that there is something to close; a window that was never shown would pass
        // the last check.
        QVERIFY(f().isVisible());
        w->grid("DBGrid2")->setFocus();
        key(Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!f().isVisible());
    }

    void pdfHoldsTheReportsFigures() {
        blini();
        press();
        QTemporaryDir out;
        const QString path = out.filePath("smeta.pdf");
        QVERIFY(f().saveEstimatePdf(path));
        const QString text = pdfText(path);
        QVERIFY2(text.contains("Смета: Блины"), qPrintable(text));
        // The gap between label and number depends on how the text is taken out of the page, so
        // any run of blanks will do.
        QVERIFY(text.contains(QRegularExpression("Персон:\\s+10")));
        QVERIFY(text.contains(QRegularExpression("Партий:\\s+3")));
        // 3 batches of 4 portions: more than the 10 persons asked for, since batches are not
        // divided.
        QVERIFY(text.contains(QRegularExpression("Порций получится:\\s+12")));
        // Every cost and the total as the report prints them.
        const QStringList costs = memoCosts();
        // Guards the indexing below: cost i has to belong to ingredient i.
        QCOMPARE(costs.size(), ingredients.size());
        for (int i = 0; i < ingredients.size(); ++i) {
            // Four letters are enough to tell the five products apart, and they spare the check
            // the comma and the quotes further on in the names.
            const QString line = text.split('\n').filter(ingredients[i].product.left(4)).value(0);
            // The blank in front keeps a cost from matching the tail of a longer number, as 5.00
            // would in 45.00.
            QVERIFY2(line.contains(" " + costs[i]), qPrintable(line + " / " + costs[i]));
            // The quantity to 15 significant digits: it reads back to count x
            // batches taken to them.
            const double q = QString::number(ingredients[i].count * 3, 'g', 15).toDouble();
            QString full = QString::number(q, 'g', 17);
            bool found = false;
            // Looks for one word on the line that reads back to the quantity. A word that is no
            // number reads as 0, which no quantity here is.
            for (const QString& word : line.split(' ', Qt::SkipEmptyParts)) {
                QString dotted = word;
                // The separator must be there exactly when the quantity is not whole: 1.5 needs
                // it, while the 3 л of milk must stand as "3", so that an amount such as 3.00 is
                // not taken for it.
                if (dotted.replace(sep, '.').toDouble() == q &&
                    word.contains(sep) == (q != std::floor(q)))
                    found = true;
            }
            QVERIFY2(found, qPrintable(text + "\n" + line + " lacks " + full));
        }
        // The total is escaped because its decimal point would otherwise match any character.
        QVERIFY(text.contains(
            QRegularExpression("Итого\\s+" + QRegularExpression::escape(memoTotal()))));
    }

    // Splits the file back into cells and checks each figure twice over: against the sums done
    // here and against the report box.
    void csvReadsBackToTheExactFigures() {
        blini();
        press();
        QTemporaryDir out;
        const QString path = out.filePath("smeta.csv");
        QVERIFY(f().saveEstimateCsv(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // The cell separator must differ from the decimal one, or numbers would fall into two
        // cells.
        const QChar list = sep == ',' ? ';' : ',';
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
        // The table starts below the heading lines, so its header is searched for and must not be
        // the first line.
        const int header = int(lines.indexOf(lines.filter("Продукт").value(0)));
        QVERIFY(header > 0);
        QCOMPARE(splitCsv(lines[header], list).size(), 5);
        const QStringList costs = memoCosts();
        long long total = 0;
        for (int i = 0; i < ingredients.size(); ++i) {
            const QStringList cells = splitCsv(lines[header + 1 + i], list);
            QCOMPARE(cells.size(), 5);
            // The name has to come back whole, with its comma and quotes, and without the quoting
            // around it.
            QCOMPARE(cells[0], ingredients[i].product);
            QString q = cells[1];
            // To 15 digits 0.1 x 3 is 0.3, where the bare product of doubles is
            // 0.30000000000000004.
            QCOMPARE(q.replace(sep, '.').toDouble(),
                     QString::number(ingredients[i].count * 3, 'g', 15).toDouble());
            // Cost: price ticks x quantity, rounded to even ticks, then to kopecks.
            const long long price = std::llrint(ingredients[i].price * 10000.0L);
            // llrint() rounds halves to even in the default mode. Соль: 3700 ticks x 0.3 = 1110,
            // printed 0.11. Сода: 123400 x 0.0370370367 = 4570.37, so 4570 ticks, printed 0.46.
            const long long cost =
                std::llrint(price * static_cast<long double>(ingredients[i].count * 3));
            // The sum is kept in ticks and rounded only when printed: 1464000 + 1110 + 4570 =
            // 1469680, which is 146.97.
            total += cost;
            QCOMPARE(cells[3], kopecks(price, sep));
            QCOMPARE(cells[4], kopecks(cost, sep));
            QCOMPARE(cells[4], costs[i]);
        }
        // The total must follow the last ingredient at once, so a missing or an extra row shows up
        // here.
        const QStringList last = splitCsv(lines[header + 1 + int(ingredients.size())], list);
        QCOMPARE(last.first(), QString("Итого"));
        QCOMPARE(last.last(), kopecks(total, sep));
        QCOMPARE(last.last(), memoTotal());
    }

    // The file proposed names the dish and the persons, with nothing a file
    // system refuses; the file's heading names them too, and the status bar
    // the file written.
    void savedEstimateNamesDishAndPersons_data() {
        QTest::addColumn<QString>("dish");
        QTest::addColumn<QString>("persons");
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("heading");
        // The three rows also cover the forms the word takes after a number: 10 персон, 21
        // персону, 3 персоны.
        QTest::newRow("pdf") << "Блины"
                             << "10" << int(Qt::Key_P) << ".pdf"
                             << "Смета - Блины на 10 персон.pdf"
                             << "Смета: Блины на 10 персон";
        // The colon, quotes, slash and question mark become underscores in the file name, while
        // the heading inside the file keeps the dish as it is written.
        QTest::newRow("csv, refused characters") << "Суп: \"Дачный\" 1/2?"
                                                 << "21" << int(Qt::Key_S) << ".csv"
                                                 << "Смета - Суп_ _Дачный_ 1_2_ на 21 персону.csv"
                                                 << "Смета: Суп: \"Дачный\" 1/2? на 21 персону";
        QTest::newRow("csv, three persons") << "Каша"
                                            << "3" << int(Qt::Key_S) << ".csv"
                                            << "Смета - Каша на 3 персоны.csv"
                                            << "Смета: Каша на 3 персоны";
    }

    // Goes the way of the user: keys, the save dialog, the file. The dialog's proposal is only
    // compared; the file itself goes to the path given here.
    void savedEstimateNamesDishAndPersons() {
        QFETCH(QString, dish);
        QFETCH(QString, persons);
        QFETCH(int, keyCode);
        QFETCH(QString, suffix);
        QFETCH(QString, fileName);
        QFETCH(QString, heading);
        product("Мука", "кг", 30, Value());
        addDish(f(), dish, 4, "второе");
        addIngredient(f(), dish, "Мука", 0.5);
        f().DishesTbl.first();
        auto* edit = w->get<QLineEdit>("Edit1");
        edit->setFocus();
        edit->selectAll();
        typeText(persons);
        QTemporaryDir out;
        const QString path = out.filePath("saved" + suffix);
        FileDialogAnswer answer(path);
        // Takes the focus out of the persons box, so the keys are pressed from a grid.
        w->grid("DBGrid2")->setFocus();
        key(keyCode, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(answer.seen());
        QCOMPARE(answer.proposedName(), fileName);
        QVERIFY(QFileInfo::exists(path));
        const QChar list = sep == ',' ? ';' : ',';
        // In a CSV the heading is the first cell of the first line; splitCsv() takes off the
        // quoting that the quotes in a dish name call for.
        const QString first = QString::fromUtf8(csvBytes(path)).section("\r\n", 0, 0);
        const QString text = suffix == ".pdf" ? pdfText(path) : splitCsv(first, list).value(0);
        QVERIFY2(text.contains(heading), qPrintable(text));
        const QString status = w->get<QStatusBar>("StatusBar1")->currentMessage();
        QVERIFY2(status.contains(QDir::toNativeSeparators(path)), qPrintable(status));
    }

    // A quantity as a person writes it: 0.3 x 3 is 0.9, not 0.8999999999999999.
    void csvQuantitiesAsWrittenByHand_data() {
        QTest::addColumn<double>("count");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("0.3 x 3") << 0.3 << "0.9";
        QTest::newRow("0.1 x 3") << 0.1 << "0.3";
        QTest::newRow("1.1 x 3") << 1.1 << "3.3";
        QTest::newRow("digits kept") << 0.0123456789 << "0.0370370367";
    }

    // 3 persons at 1 portion make the 3 batches. The button is never pressed, so saving has to
    // draw up the estimate by itself.
    void csvQuantitiesAsWrittenByHand() {
        QFETCH(double, count);
        QFETCH(QString, quantity);
        product("Сахар", "кг", 80, Value());
        addDish(f(), "Компот", 1, "третье");
        addIngredient(f(), "Компот", "Сахар", count);
        f().DishesTbl.first();
        auto* edit = w->get<QLineEdit>("Edit1");
        edit->setFocus();
        edit->selectAll();
        typeText("3");
        QTemporaryDir out;
        const QString path = out.filePath("smeta.csv");
        QVERIFY(f().saveEstimateCsv(path));
        const QChar list = sep == ',' ? ';' : ',';
        const QStringList row = splitCsv(
            QString::fromUtf8(csvBytes(path)).split("\r\n").filter("Сахар").value(0), list);
        // The expected texts are written with a point and get the locale's separator here.
        QCOMPARE(row.value(1), QString(quantity).replace('.', sep));
    }

    void nothingLeavesAnEstimateThatStopped_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing product") << "missing"
                                         << "Нет данных о необходимом продукте: Сметана";
        QTest::newRow("no portions") << "zero"
                                     << "Division by zero";
        QTest::newRow("overflow") << "overflow"
                                  << "Invalid floating point operation";
    }

    // Each of the three ways out must return false, show its own box with the reason, and leave
    // the folder empty. The "overflow" row reaches its error by the price of 900000000000000 times
    // the quantity.
    void nothingLeavesAnEstimateThatStopped() {
        QFETCH(QString, setup);
        QFETCH(QString, reason);
        product("Мука", "кг", setup == "overflow" ? 900000000000000.0 : 30, Value());
        addDish(f(), "Каша", setup == "zero" ? 0 : 2, "второе");
        addIngredient(f(), "Каша", "Мука", 100);
        if (setup == "missing")
            addIngredient(f(), "Каша", "Сметана", 1);
        f().DishesTbl.first();
        QTemporaryDir out;
        // One answerer serves all three calls, which is why three boxes are counted at the end.
        BoxAnswerer box("OK");
        QVERIFY(!f().saveEstimatePdf(out.filePath("a.pdf")));
        QVERIFY(!f().saveEstimateCsv(out.filePath("a.csv")));
        QVERIFY(!f().copyEstimate());
        QTRY_COMPARE(box.count(), 3);
        for (const QString& text : box.texts) {
            QVERIFY2(text.startsWith("Смету нельзя вывести"), qPrintable(text));
            QVERIFY2(text.contains(reason), qPrintable(text));
        }
        QVERIFY(QDir(out.path()).isEmpty());
    }

    void aFileTheDiskTakesInPartIsNotLeft_data() {
        // The names are also the keys of the map in the test body, so a new row needs an entry
        // there.
        QTest::addColumn<QString>("file");
        QTest::newRow("estimate pdf") << "smeta.pdf";
        QTest::newRow("estimate csv") << "smeta.csv";
        QTest::newRow("products csv") << "products.csv";
        QTest::newRow("dish csv") << "dish.csv";
    }

    void aFileTheDiskTakesInPartIsNotLeft() {
        QFETCH(QString, file);
        blini();
        press();
        QTemporaryDir out;
        const QString path = out.filePath(file);
        const std::map<QString, bool (TMainForm::*)(const QString&)> save = {
            {"smeta.pdf", &TMainForm::saveEstimatePdf},
            {"smeta.csv", &TMainForm::saveEstimateCsv},
            {"products.csv", &TMainForm::exportProductsCsv},
            {"dish.csv", &TMainForm::exportDishCsv}};
        BoxAnswerer box("OK");
        // Starts as true, so that the check below can pass only if the call itself returned false.
        bool saved = true;
        {
            // The block ends the limit right after the call, before the checks and the second
            // saving.
            const FileSizeLimit limit(100);
            saved = (f().*save.at(file))(path);
        }
        QVERIFY(!saved);
        QTRY_COMPARE(box.count(), 1);
        const QString text = box.texts.first();
        QVERIFY2(text.startsWith("Не удалось записать файл " + QDir::toNativeSeparators(path)),
                 qPrintable(text));
        // The folder must be quite empty: neither the cut file nor a temporary one may stay. What
        // was found is listed in the failure message.
        QVERIFY2(
            QDir(out.path()).isEmpty(),
            qPrintable(
                QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(", ")));
        // With room again the same file is written whole.
        QVERIFY((f().*save.at(file))(path));
        // Shows that the whole file is larger than the limit; if it were not, the first part of
        // the test would have cut nothing.
        QVERIFY(QFileInfo(path).size() > 100);
    }

    // Every CSV the program writes marks a text a spreadsheet would run as a
    // formula, and leaves its numbers numbers: products, a dish, the
    // estimate, the menu of dishes and the costing card.
    void everyCsvMarksFormulas_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"products", "dish", "estimate", "menu", "card"})
            QTest::newRow(kind) << QString(kind);
    }
    // Writes one CSV of the given kind and then checks two things: no cell starts like a formula
    // unless it is a number, and the names are there with their mark.
    void everyCsvMarksFormulas() {
        QFETCH(QString, kind);
        product("=1+1", "шт", 1.5, Value());
        product("@SUM(1+1)", "кг", 2, Value());
        // The quotes make marking and CSV quoting meet in one cell.
        const QString dish = "=HYPERLINK(\"x\")";
        addDish(f(), dish, 1, "второе");
        addIngredient(f(), dish, "=1+1", 2);
        addIngredient(f(), dish, "@SUM(1+1)", 0.5);
        f().DishesTbl.first();
        QTemporaryDir out;
        const QString path = out.filePath(kind + ".csv");
        if (kind == "products") {
            QVERIFY(f().exportProductsCsv(path));
        } else if (kind == "dish") {
            QVERIFY(f().exportDishCsv(path));
        } else if (kind == "estimate") {
            QVERIFY(f().saveEstimateCsv(path));
        } else if (kind == "menu") {
            DishMenuWindow* menu = f().openDishMenu();
            QVERIFY(menu);
            QVERIFY(menu->addEntry(dish, 3));
            QVERIFY(menu->saveMenuCsv(path));
        } else {
            CostingCardWindow* card = f().openCostingCard();
            QVERIFY(card);
            // The card is saved through a file dialog, so the answer has to be waiting before the
            // button is clicked.
            FileDialogAnswer save(path);
            QTest::mouseClick(card->findChild<QPushButton*>("CostingCsvButton"), Qt::LeftButton);
            QTRY_VERIFY(save.seen());
            QTRY_VERIFY(QFileInfo::exists(path));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll()).mid(1); // after the BOM
        // The separator between cells, not the decimal one; it hides the member of the same name.
        const QChar sep = f().decimalSeparator() == ',' ? ';' : ',';
        QStringList cells;
        for (const QString& line : text.split("\r\n"))
            cells += exported::splitCsv(line, sep);
        // A signed number such as -5 or +1,5 also begins with one of the listed characters, but it
        // has to stay a number and so is let through.
        const QRegularExpression number("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$");
        for (const QString& cell : cells)
            QVERIFY2(cell.isEmpty() || !QString("=+-@\t\r").contains(cell.front()) ||
                         number.match(cell).hasMatch(),
                     qPrintable(kind + ": " + cell));
        // Without this part a file that left the names out altogether would pass.
        QStringList names = {"=1+1", "@SUM(1+1)"};
        if (kind != "products")
            names << dish;
        // The apostrophe is the mark. Quotes inside a cell are doubled in the file, so the dish is
        // looked for as '=HYPERLINK(""x"").
        for (const QString& name : names)
            QVERIFY2(text.contains("'" + QString(name).replace("\"", "\"\"")),
                     qPrintable(kind + " lacks " + name + ":\n" + text));
    }

    void copyPutsTheReportOnTheClipboard() {
        blini();
        press();
        // Emptied first, so that a text left by something else cannot pass for the copy.
        QGuiApplication::clipboard()->clear();
        w->grid("DBGrid2")->setFocus();
        key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), w->memo());
    }

    void previewPrintsThroughItsPrinter() {
        blini();
        QTemporaryDir out;
        const QString path = out.filePath("printed.pdf");
        // Must be in place before the keys open the preview; it has the preview print into this
        // file.
        PreviewPrinter preview(path);
        w->grid("DBGrid2")->setFocus();
        key(Qt::Key_P, Qt::ControlModifier);
        QVERIFY(preview.printed());
        QVERIFY(QFileInfo(path).size() > 0);
        // Only now is the button pressed, so the preview had drawn up its own estimate. The report
        // is needed here for its total.
        press();
        const QString text = pdfText(path);
        QVERIFY2(text.contains("Смета: Блины"), qPrintable(text));
        QVERIFY(text.contains(
            QRegularExpression("Итого\\s+" + QRegularExpression::escape(memoTotal()))));
    }

    // Works out the label's figures from the ingredients. Cost: 1469680 ticks / 12 portions =
    // 122473, printed 12.25. Calories: 5460 + 1920 + 420 and a trace from Сода, divided by 12,
    // give 650.0.
    void perPortionBesideTheReport() {
        blini();
        press();
        const QString report = w->memo();
        // The search heeds letter case, so "Порций" in the report's second line does not count.
        QVERIFY(!report.contains("порци"));
        const QString label = w->get<QLabel>("PerPortionLabel")->text();
        // Independently: 3 batches of 4 portions.
        long long total = 0;
        long double calories = 0;
        for (const Ingredient& i : ingredients) {
            const long long price = std::llrint(i.price * 10000.0L);
            total += std::llrint(price * static_cast<long double>(i.count * 3));
            // A product without calories adds nothing to the sum, and the label has to name it.
            if (!i.energy.isNull())
                calories += static_cast<long double>(i.count * 3) * i.energy.asInt();
        }
        const long long perPortion = std::llrint(static_cast<long double>(total) / 12);
        QVERIFY2(label.contains("Порций получится: 12"), qPrintable(label));
        QVERIFY2(label.contains("Одна порция стоит: " + kopecks(perPortion, sep) + " руб"),
                 qPrintable(label));
        const QString cal = QString::number(double(calories / 12), 'f', 1).replace('.', sep);
        QVERIFY2(label.contains("Калорий в одной порции: " + cal), qPrintable(label + " " + cal));
        // Сода has 1 calorie and not null, so it must not be listed beside Соль.
        QVERIFY2(label.contains("Без калорий, не учтены: Соль, мелкая"), qPrintable(label));
        // An estimate that stops shows no portion.
        addIngredient(f(), "Блины", "Сметана", 1);
        f().DishesTbl.first();
        press();
        // The label still held the figures of the first estimate, so the one that stopped has to
        // clear it.
        QVERIFY(w->get<QLabel>("PerPortionLabel")->text().isEmpty());
    }

    void caloriesColumnSaysPerUnit() {
        DBGrid* grid = w->grid("DBGrid1");
        QHeaderView* header = grid->horizontalHeader();
        // The column is found by its title, so the test does not depend on the order of columns;
        // -1 stands for not found.
        int energy = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == "Калории")
                energy = c;
        QVERIFY(energy >= 0);
        const QPoint at(header->sectionViewportPosition(energy) + 5, header->height() / 2);
        // The event is made by hand in place of hovering, so no real pointer is needed. The point
        // lies inside the header section, given both in the viewport and on the screen.
        QHelpEvent help(QEvent::ToolTip, at, header->viewport()->mapToGlobal(at));
        QApplication::sendEvent(header->viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains("одну единицу"), qPrintable(QToolTip::text()));
    }
};

QTEST_MAIN(TestExport)
#include "tst_export.moc"
