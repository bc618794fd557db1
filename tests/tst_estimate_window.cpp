// The estimate drawn up through the window: button, persons field and report box.
#include "ExampleReport.h"
#include "GuiHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>

using namespace gui;

// Drives the estimate by simulated mouse clicks and keystrokes, and compares the report box, the
// persons box, tooltips, colours and message boxes with the expected ones. A test fills the tables
// through the helpers, makes a dish current with DishesTbl.first(), types the persons if the
// starting 10 will not do, and presses the button. What the estimate then says is read back
// through w->memo(). The window is made anew for every test and data row; only the expected
// decimal separator is kept for the whole run.
class TestEstimateWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<Window> w;
    // The separator expected in the report: a point unless EXPECT_DECIMAL names another.
    // exampleReport() checks that the form has come to the same one.
    QChar sep = '.';

    // Looks the form up at each call, so that after a test has closed and reopened the form it
    // yields the new one. It must not be called in between, when there is no form.
    TMainForm& f() { return *w->form; }

    // The example dish. For the starting 10 persons, 4 portions make 10 / 4 = 2.5, rounded up to 3
    // batches: 1.5 кг of flour for 45.00, 3 л of milk for 76.50 and 6 eggs for 24.90.
    void blini(int portions = 4) {
        addProduct(f(), "Мука", "кг", 30.00);
        addProduct(f(), "Молоко", "л", 25.50);
        addProduct(f(), "Яйцо", "шт", 4.15);
        addDish(f(), "Блины", portions, "второе");
        addIngredient(f(), "Блины", "Мука", 0.5);
        addIngredient(f(), "Блины", "Молоко", 1);
        addIngredient(f(), "Блины", "Яйцо", 2);
        // The estimate is drawn up for the current dish, so each test settles which one that is
        // once the rows are in.
        f().DishesTbl.first();
    }

    // Goes through the keyboard and not setText(), so that the box treats the text as typed by the
    // user. The focus stays in the box, which the "tab" and "F9" rows further down build on.
    void setPersons(const QString& text) {
        auto* edit = w->get<QLineEdit>("Edit1");
        edit->setFocus();
        // Without the selection the new digits would join the old ones instead of replacing them.
        edit->selectAll();
        typeText(text);
    }

    // The click is handled before this returns, so the box can be read on the next line. For the
    // same reason a test that expects a message box creates its BoxAnswerer before calling this.
    void press() { QTest::mouseClick(w->get<QPushButton>("Button1"), Qt::LeftButton); }

    // The report's numbers use the user's decimal separator.
    QString withSep(const QString& text) const { return withDecimal(text, sep); }

private slots:
    // Runs once, before the first test. An unset EXPECT_DECIMAL and an empty one count alike, and
    // of a longer value only the first character is used.
    void initTestCase() {
        titleApplication();
        const QByteArray expected = qgetenv("EXPECT_DECIMAL");
        if (!expected.isEmpty())
            sep = QChar(expected.front());
    }
    // Qt Test calls init() and cleanup() around each test function and each data row, also when a
    // failed check has returned early, so no row inherits a window.
    void init() { w = std::make_unique<Window>(); }
    void cleanup() { w.reset(); }

    void exampleReport() {
        // Before the first estimate the box holds an invitation, and its line break is part of the
        // expected text.
        QCOMPARE(w->memo(),
                 QString("Выберите блюдо, количество \nперсон и нажмите \"Посчитать\"."));
        blini();
        press();
        // Checked ahead of the report, so that a wrong locale shows as a wrong separator and not
        // as a difference somewhere in a long text.
        QCOMPARE(f().decimalSeparator(), sep);
        QCOMPARE(w->memo(), withSep((blinyHeading + blinyLines + blinyTotal).join('\n')));
        // The walk leaves the ingredient view on its last row, the products on the last found.
        QCOMPARE(f().RecipesTbl.fieldByName("Product").asString(), QString("Яйцо"));
        QCOMPARE(f().ProductsTbl.fieldByName("Name").asString(), QString("Яйцо"));
    }

    // Once the dish or the persons change, or what the estimate reads (a
    // product's price, an ingredient's quantity), the report is an old one:
    // greyed with the figures of one portion beneath it, its text kept, its
    // tooltip naming what it was drawn up for, until the estimate is made again.
    void staleReportUntilCalculatedAgain_data() {
        // The test body branches on this word and takes "quantity" for whatever matches no other
        // branch, so a new row needs a branch of its own.
        QTest::addColumn<QString>("change");
        QTest::newRow("persons typed") << "persons";
        QTest::newRow("another dish") << "dish";
        QTest::newRow("a price typed") << "price";
        QTest::newRow("a quantity typed") << "quantity";
    }

    // All four changes must mark the report stale. The price and quantity rows then calculate
    // again and return early, as their figures differ; the persons and dish rows go on to the look
    // of a stale report and to undoing the change.
    void staleReportUntilCalculatedAgain() {
        QFETCH(QString, change);
        blini();
        // Gives the "dish" row a neighbour to move to; first() then goes back to Блины, which the
        // tooltip check names.
        addDish(f(), "Каша", 2, "второе");
        f().DishesTbl.first();
        auto* memo = w->get<QPlainTextEdit>("Memo1");
        auto* perPortion = w->get<QLabel>("PerPortionLabel");
        // The fresh colours are taken from the widgets themselves, so the later checks hold under
        // any palette.
        const QColor freshText = memo->palette().color(QPalette::Text);
        const QColor freshLabel = perPortion->palette().color(QPalette::WindowText);
        press();
        const QString report = w->memo();
        // A property that was never set would read as false too; the check for true after the
        // change tells the two apart.
        QCOMPARE(memo->property("stale").toBool(), false);
        QVERIFY(memo->toolTip().isEmpty());
        if (change == "persons") {
            // Nothing is pressed and the focus does not leave the box, so the report has to go
            // stale from the typing alone.
            setPersons("21");
        } else if (change == "dish") {
            w->grid("DBGrid2")->setFocus();
            key(Qt::Key_Down);
            QCOMPARE(f().DishesTbl.fieldByName("Name").asString(), QString("Каша"));
        } else if (change == "price") {
            w->get<QTabWidget>("PageControl1")->setCurrentIndex(0);
            // The grid does not follow the order of adding: Мука went in first, yet Молоко is on
            // top. The check makes sure that the click below lands on the price of milk.
            QCOMPARE(cell(w->grid("DBGrid1"), 0, 0), QString("Молоко"));
            clickCell(w->grid("DBGrid1"), 0, 2);
            typeText("27");
            key(Qt::Key_Return);
            // The row must be stored before the estimate can count it. After Return and Down the
            // table is back in Browse, so nothing is pending any more.
            key(Qt::Key_Down);
            QCOMPARE(f().ProductsTbl.state(), Table::State::Browse);
            w->get<QTabWidget>("PageControl1")->setCurrentIndex(1);
        } else {
            // No ingredient of Блины has the quantity 3 (they have 0.5, 1 and 2), so the figures
            // must change whichever of them is on the first row.
            clickCell(w->grid("DBGrid3"), 0, 1);
            typeText("3");
            key(Qt::Key_Return);
            key(Qt::Key_Down);
            QCOMPARE(f().RecipesTbl.state(), Table::State::Browse);
        }
        QCOMPARE(memo->property("stale").toBool(), true);
        QVERIFY(perPortion->palette().color(QPalette::WindowText) != freshLabel);
        if (change == "price" || change == "quantity") {
            // Made again, the report tells the new figures.
            press();
            QCOMPARE(memo->property("stale").toBool(), false);
            // A cleared flag alone would not do: with milk at 27 its line goes from 76.50 to
            // 81.00, so the text has to differ.
            QVERIFY(w->memo() != report);
            QCOMPARE(perPortion->palette().color(QPalette::WindowText), freshLabel);
            return;
        }
        QCOMPARE(w->memo(), report);
        const QColor staleText = memo->palette().color(QPalette::Text);
        QVERIFY(staleText != freshText);
        // No saturation means a pure grey, and the bounds on lightness, on a scale of 0 to 255,
        // keep it well away from both black and white.
        QCOMPARE(staleText.saturation(), 0);
        QVERIFY2(staleText.lightness() > 64 && staleText.lightness() < 192,
                 qPrintable(staleText.name()));
        // The tooltip tells what the old report was for, not what is chosen now: in the "persons"
        // row the box already shows 21.
        QVERIFY2(memo->toolTip().contains("«Блины» на 10 персон"), qPrintable(memo->toolTip()));
        // Going back does not make the old report a fresh one.
        if (change == "persons")
            setPersons("10");
        else
            key(Qt::Key_Up);
        QCOMPARE(memo->property("stale").toBool(), true);
        press();
        QCOMPARE(memo->property("stale").toBool(), false);
        QCOMPARE(memo->palette().color(QPalette::Text), freshText);
        QVERIFY(memo->toolTip().isEmpty());
    }

    // The number at the end of the line is the batches, persons divided by portions and rounded
    // up: 10 / 4 gives 3, 8 / 4 gives 2, 1 / 4 gives 1. In the last two rows the typed text is
    // refused, so the line is that of the starting 10 persons.
    void batches_data() {
        QTest::addColumn<int>("portions");
        QTest::addColumn<QString>("persons");
        QTest::addColumn<QString>("line");
        QTest::newRow("10 persons, 4 portions") << 4 << "10"
                                                << "Порций на 10 персон: 3";
        QTest::newRow("8 persons") << 4 << "8"
                                   << "Порций на 8 персон: 2";
        QTest::newRow("1 person") << 4 << "1"
                                  << "Порций на 1 персон: 1";
        QTest::newRow("32000 persons, 1 portion") << 1 << "32000"
                                                  << "Порций на 32000 персон: 32000";
        QTest::newRow("out of range keeps the last") << 4 << "100000"
                                                     << "Порций на 10 персон: 3";
        QTest::newRow("no number keeps the last") << 4 << "много"
                                                  << "Порций на 10 персон: 3";
    }

    void batches() {
        QFETCH(int, portions);
        QFETCH(QString, persons);
        QFETCH(QString, line);
        blini(portions);
        setPersons(persons);
        press();
        // value(1) yields an empty string for a report of one line, so the comparison fails where
        // an index would run past the end.
        QCOMPARE(w->memo().split('\n').value(1), line);
    }

    // What the persons box shows is what the estimate computes with: a typed
    // number that is no whole number from 1 to 32000 gives way to the last
    // one accepted, in the box too, once the estimate reads it or the box
    // loses the focus.
    void personsShownAreThoseComputed_data() {
        QTest::addColumn<QString>("before"); // typed and computed first; empty: none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how"); // "click", "tab" then click, or "F9"
        QTest::addColumn<int>("persons");
        QTest::newRow("zero") << "25"
                              << "0"
                              << "click" << 25;
        QTest::newRow("zero, the focus leaves first") << "25"
                                                      << "0"
                                                      << "tab" << 25;
        QTest::newRow("zero, F9 in the box") << "25"
                                             << "0"
                                             << "F9" << 25;
        QTest::newRow("too many") << "9999"
                                  << "100000"
                                  << "click" << 9999;
        // Just past the upper bound, with nothing accepted before it, so the box returns to its
        // starting 10.
        QTest::newRow("one too many") << ""
                                      << "32001"
                                      << "F9" << 10;
        QTest::newRow("letters") << ""
                                 << "много"
                                 << "click" << 10;
        QTest::newRow("below one") << "7"
                                   << "-3"
                                   << "tab" << 7;
        // A fraction is neither cut to 12 nor read as 125; the 7 accepted before comes back.
        QTest::newRow("a fraction") << "7"
                                    << "12,5"
                                    << "F9" << 7;
        QTest::newRow("accepted") << "25"
                                  << "40"
                                  << "click" << 40;
        QTest::newRow("accepted, the most") << "25"
                                            << "32000"
                                            << "F9" << 32000;
    }

    // Takes the three ways on which a typed number gets read: a click on the button, leaving the
    // box by Tab, and F9 with the focus still in it. Whichever it is, the report and the box must
    // end on the same number.
    void personsShownAreThoseComputed() {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(int, persons);
        blini();
        auto* edit = w->get<QLineEdit>("Edit1");
        // Calculating once makes this number the last one accepted, the one a refused entry falls
        // back to.
        if (!before.isEmpty()) {
            setPersons(before);
            press();
        }
        setPersons(typed);
        if (how == "tab") {
            key(Qt::Key_Tab);
            QVERIFY(!edit->hasFocus());
            // Checked before the button is pressed, so losing the focus must be enough to correct
            // the box. The number is written as the system locale does it, which may group the
            // digits: 9999 can read 9,999.
            QCOMPARE(edit->text(), QLocale::system().toString(persons));
            press();
        } else if (how == "F9") {
            key(Qt::Key_F9);
            // The focus has not moved, so here the correction can only have come from the estimate
            // reading the box.
            QVERIFY(edit->hasFocus());
        } else {
            press();
        }
        const QString line = w->memo().split('\n').value(1);
        // The report writes the persons as bare digits, without the grouping the box may use.
        const QRegularExpression heading("^Порций на (\\d+) персон: \\d+$");
        const QRegularExpressionMatch m = heading.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        QCOMPARE(m.captured(1).toInt(), persons);
        QCOMPARE(QLocale::system().toInt(edit->text()), persons);
        QCOMPARE(edit->text(), QLocale::system().toString(persons));
    }

    // A file that already holds what the grids no longer take (no portions, a
    // price below zero) opens and works as before: its rows change in their
    // other fields, and the estimate says what it always said.
    void storedValuesAreReadAsTheyAre() {
        blini();
        // The file names are fetched while the form still exists; after the reset f() has nothing
        // to refer to.
        const QString dishes = f().DishesTbl.fileName();
        const QString products = f().ProductsTbl.fileName();
        w->form.reset();
        // Written straight into the tables, past the checks of the grids, and while the form is
        // closed.
        QVERIFY(sqlOn(dishes, "UPDATE Dishes SET Portions = 0"));
        QVERIFY(sqlOn(products, "UPDATE Products SET Price = -5 WHERE Name = 'Мука'"));
        w->open();
        // Lives to the end of the test, so its list shows that neither edit raised a box, and then
        // that the estimate raised exactly one.
        BoxAnswerer box("OK");
        DBGrid* grid = w->grid("DBGrid2");
        clickCell(grid, 0, 0);
        typeText("Оладьи");
        key(Qt::Key_Return);
        // Stores the new name together with the untouched 0 portions; this must succeed, though
        // the grid would not take such a number typed in.
        f().DishesTbl.post();
        w->get<QTabWidget>("PageControl1")->setCurrentIndex(0);
        // Lets the events that follow the change of page run before one of its cells is clicked.
        QApplication::processEvents();
        DBGrid* productsGrid = w->grid("DBGrid1");
        // The row is looked up by name, since the grid's order is not the order in which the
        // products were added.
        const int flour = column(f().ProductsTbl, "Name").indexOf("Мука");
        clickCell(productsGrid, flour, 3);
        typeText("3640");
        key(Qt::Key_Return);
        f().ProductsTbl.post();
        QCOMPARE(box.texts, QStringList());
        QCOMPARE(f().DishesTbl.fieldByName("Name").asString(), QString("Оладьи"));
        QCOMPARE(f().DishesTbl.fieldByName("Portions").asInt(), 0);
        QCOMPARE(f().ProductsTbl.rowValue(flour, f().ProductsTbl.fieldIndex("Price")).asDouble(),
                 -5.0);
        QCOMPARE(f().ProductsTbl.rowValue(flour, f().ProductsTbl.fieldIndex("Energy")).asInt(),
                 3640);
        w->get<QTabWidget>("PageControl1")->setCurrentIndex(1);
        press();
        QCOMPARE(box.texts, QStringList{"Division by zero."});
    }

    // One batch. Halves of a kopeck go to the even one: 12.34 x 0.25 = 3.085 prints 3.08, and
    // 12.34 x 0.75 = 9.255 prints 9.26. The quantity column rounds 0.25 up to 0.3. The total is
    // taken from unrounded costs: 3.085 + 9.255 + 0.0012 + 0.0038 = 12.345, where the printed
    // lines also happen to add up to 12.34. The two lines of Шафран are not merged.
    void roundingAndTotal() {
        addProduct(f(), "Шафран", "г", 12.34);
        addProduct(f(), "Ваниль", "г", 0.01);
        addProduct(f(), "Корица", "г", 0.03);
        addDish(f(), "Пряность", 1, "десерт");
        addIngredient(f(), "Пряность", "Шафран", 0.25);
        addIngredient(f(), "Пряность", "Шафран", 0.75);
        addIngredient(f(), "Пряность", "Ваниль", 0.125);
        addIngredient(f(), "Пряность", "Корица", 0.125);
        f().DishesTbl.first();
        setPersons("1");
        press();
        QCOMPARE(w->memo(), withSep("ГОТОВИМ: Пряность\n"
                                    "Порций на 1 персон: 1\n"
                                    "\n"
                                    "Шафран           ..    0.3 г  ..   3.08\n"
                                    "Шафран           ..    0.8 г  ..   9.26\n"
                                    "Ваниль           ..    0.1 г  ..   0.00\n"
                                    "Корица           ..    0.1 г  ..   0.00\n"
                                    "\n"
                                    "Сумма: 12.34 руб")); // 12.345 to even
    }

    // Сметана is in the recipe but not among the products. The lines before it stay, and the error
    // takes the place of the total; the Мука added after it must not appear, which shows that the
    // walk ends there.
    void missingProductStops() {
        blini();
        addIngredient(f(), "Блины", "Сметана", 0.2);
        addIngredient(f(), "Блины", "Мука", 0.1);
        f().DishesTbl.first();
        press();
        const QStringList stop = {"ОШИБКА!!!", "Нет данных о необходимом продукте: Сметана"};
        QCOMPARE(w->memo(), withSep((blinyHeading + blinyLines + stop).join('\n')));
    }

    void productFoundWhateverTheLetterCase() {
        addProduct(f(), "Мука", "кг", 30.00);
        addDish(f(), "Лепёшка", 1, "второе");
        addIngredient(f(), "Лепёшка", "мука", 0.2);
        f().DishesTbl.first();
        setPersons("1");
        press();
        QCOMPARE(w->memo().split('\n').value(3),
                 withSep("Мука             ..    0.2 кг ..   6.00"));
    }

    // The blank lines above and below the list both stay when the list is empty, and the total is
    // a plain zero.
    void dishWithoutIngredients() {
        addDish(f(), "Вода", 1, "напиток");
        f().DishesTbl.first();
        press();
        QCOMPARE(w->memo(), withSep("ГОТОВИМ: Вода\nПорций на 10 персон: 10\n\n\nСумма: 0.00 руб"));
    }

    // An empty message means that no box is expected; the test then looks for a report and does
    // not consult memoKept.
    void failuresBeforeTheReport_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("memoKept");
        QTest::newRow("no portions") << "zero"
                                     << "Division by zero." << true;
        QTest::newRow("no dish") << "empty"
                                 << "Invalid variant type conversion." << true;
        // Leaving the grid for the button drops a new row in which nothing was typed.
        QTest::newRow("new dish, nothing typed") << "new"
                                                 << "" << false;
        // Only stored rows are summed: the new dish is stored first, and
        // without a name it cannot be; the box keeps what it held.
        QTest::newRow("new dish with portions only") << "unnamed"
                                                     << "Field 'Name' must have a value." << true;
    }

    void failuresBeforeTheReport() {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QFETCH(bool, memoKept);
        if (setup != "empty")
            addDish(f(), "Каша", setup == "zero" ? 0 : 2, "второе");
        f().DishesTbl.first();
        if (setup == "new" || setup == "unnamed") {
            w->grid("DBGrid2")->setFocus();
            // Starts a new row in the grid. In the "unnamed" case column 1, the portions, is then
            // filled in and the name left empty.
            key(Qt::Key_Insert);
            if (setup == "unnamed") {
                clickCell(w->grid("DBGrid2"), 0, 1);
                typeText("3");
                key(Qt::Key_Return);
            }
        }
        const QString before = w->memo();
        BoxAnswerer box("OK");
        press();
        if (message.isEmpty()) {
            QCOMPARE(box.count(), 0);
            QVERIFY(w->memo().startsWith("ГОТОВИМ: Каша\n"));
            return;
        }
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.texts.first(), message);
        QCOMPARE(w->memo(), memoKept ? before : QString());
        // The refused row is still being entered, so what was typed into it is not lost.
        if (setup == "unnamed")
            QCOMPARE(f().DishesTbl.state(), Table::State::Insert);
    }

    // Amounts are counted in ten-thousandths. The price alone, 9 x 10^18 of them, still fits 64
    // bits, whose limit is about 9.22 x 10^18; times 100 it does not. The line already written
    // stays and no total follows.
    void overflowingCostStops() {
        addProduct(f(), "Соль", "г", 1);
        addProduct(f(), "Трюфель", "г", 900000000000000.0);
        addDish(f(), "Ужин", 1, "второе");
        addIngredient(f(), "Ужин", "Соль", 1);
        addIngredient(f(), "Ужин", "Трюфель", 100);
        f().DishesTbl.first();
        setPersons("1");
        BoxAnswerer box("OK");
        press();
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.texts.first(), QString("Invalid floating point operation."));
        QCOMPARE(w->memo(), withSep("ГОТОВИМ: Ужин\nПорций на 1 персон: 1\n\n"
                                    "Соль             ..    1.0 г  ..   1.00"));
    }

    // Only stored rows are summed: a pending row that cannot be stored stops
    // the estimate before it starts, and the box keeps what it held.
    void pendingIngredientWithoutProductStops() {
        blini();
        // No estimate has been made yet, so this is the opening invitation.
        const QString before = w->memo();
        w->grid("DBGrid3")->setFocus();
        key(Qt::Key_Insert); // a new row that names no product
        BoxAnswerer box("OK");
        press();
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.texts.first(), QString("Field 'Product' must have a value."));
        QCOMPARE(w->memo(), before);
        QCOMPARE(f().RecipesTbl.state(), Table::State::Insert);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it; without
// that the test would not link.
QTEST_MAIN(TestEstimateWindow)
#include "tst_estimate_window.moc"
