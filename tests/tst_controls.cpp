// The grids, navigators and lookup selector of the window, driven by keys and mouse.
#include "FoodMain/UpDown.h"
#include "GuiHelpers.h"
#include "TestUtil.h"
#include "dbctrls/DBLookupComboBox.h"
#include "dbctrls/DBNavigator.h"
#include "dbctrls/FieldText.h"
#include "kitchen/Definitions.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

using namespace gui;

// Drives a real window with key presses and mouse clicks and checks that its grids, navigators,
// selectors and tables agree. A new window is built before each test run, and records are put in
// either by helpers that write through the form or by typing as a user would. The checks then
// compare the table's state and fields with what the widgets show, and in places reopen the window
// to see what was stored. The state is the thread through most tests: typing turns Browse into
// Edit or Insert, and a post, a cancel or leaving an untouched new row turns it back.
class TestControls : public QObject {
    Q_OBJECT

    std::unique_ptr<Window> w;

    // Tests that click or type in DBGrid1 call this first. Events are processed at once so that
    // the page change has taken effect before the next click is aimed at a cell.
    void productsPage() {
        w->get<QTabWidget>("PageControl1")->setCurrentIndex(0);
        QApplication::processEvents();
    }

    static QToolButton* navButton(DBNavigator* nav, DBNavigator::Button b) {
        return nav->button(b);
    }

    // Gives the enabled buttons as one string, so that a failed comparison shows the whole set.
    // The names stand in the order of the enum's values 0 to 4: with buttons 0 and 4 enabled the
    // result is "Insert,Refresh". A change in the enum's order must be made in this array too.
    static QString enabledButtons(DBNavigator* nav) {
        QStringList on;
        const char* names[] = {"Insert", "Delete", "Post", "Cancel", "Refresh"};
        for (int i = 0; i < 5; ++i)
            if (nav->button(DBNavigator::Button(i))->isEnabled())
                on << names[i];
        return on.join(',');
    }

private slots:
    void initTestCase() { titleApplication(); }
    // Qt Test runs this before every row of a data table as well, so the tests can count on seeing
    // only the records they added themselves.
    void init() { w = std::make_unique<Window>(); }
    // The old window goes here and not in init(), because assigning a new one there would build it
    // while the old one still existed.
    void cleanup() { w.reset(); }

    void typeAndPostProduct() {
        productsPage();
        DBGrid* grid = w->grid("DBGrid1");
        // The table is still empty. Typing into the blank first row is what starts the new record,
        // with no Insert key.
        clickCell(grid, 0, 0);
        typeText("Мука");
        key(Qt::Key_Return);
        // Return stores the cell's text in the row but does not post the row, so the record is
        // still being inserted.
        QCOMPARE(w->form->ProductsTbl.state(), Table::State::Insert);
        clickCell(grid, 0, 2);
        typeText("30.5");
        key(Qt::Key_Return);
        pickItem(w->combo("ComboBox3"), 4); // кг: picking the unit posts the product
        QCOMPARE(w->form->ProductsTbl.state(), Table::State::Browse);

        // Reopening makes the checks below read what was stored and not what the widgets still
        // hold. The table is looked up through w->form only afterwards, since one taken earlier
        // could belong to the form before it.
        w->reopen();
        Table& p = w->form->ProductsTbl;
        QCOMPARE(p.fieldByName("Name").asString(), QString("Мука"));
        QCOMPARE(p.fieldByName("Unit").asString(), QString("кг"));
        QCOMPARE(p.fieldByName("Price").asDouble(), 30.5);
        // The field holds 30.5, while the grid shows prices with two decimals.
        QCOMPARE(cell(w->grid("DBGrid1"), 0, 2), QString("30.50"));
    }

    void typeAndPostDishAndIngredient() {
        // The product has to exist before the ingredient line is made, because the lookup selector
        // further down picks it by its index, 0.
        addProduct(*w->form, "Свёкла", "кг", 40);
        DBGrid* dishes = w->grid("DBGrid2");
        clickCell(dishes, 0, 0);
        typeText("Борщ");
        // Tab moves on to the next cell, so the 8 lands in Portions without a click.
        key(Qt::Key_Tab);
        typeText("8");
        key(Qt::Key_Return);
        pickItem(w->combo("ComboBox2"), 0); // первое: posts the dish
        QCOMPARE(w->form->DishesTbl.state(), Table::State::Browse);
        QCOMPARE(column(w->form->DishesTbl, "Category"), QStringList{"первое"});

        DBGrid* lines = w->grid("DBGrid3");
        // The Insert key goes to whichever widget has the focus, and the dishes grid was the last
        // one used. Without this the key would not reach the ingredient lines.
        lines->setFocus();
        key(Qt::Key_Insert);
        QCOMPARE(w->form->RecipesTbl.state(), Table::State::Insert);
        // Unlike the unit and category selectors, this one writes the product without posting the
        // line, so the quantity can still be typed into the same new row.
        pickItem(w->get<QComboBox>("DBLookupComboBox1"), 0);
        clickCell(lines, 0, 1);
        typeText("0.5");
        key(Qt::Key_Return);
        QCOMPARE(w->form->RecipesTbl.state(), Table::State::Insert); // typed, not posted
        key(Qt::Key_Up);                                             // moving off the row stores it
        QCOMPARE(w->form->RecipesTbl.state(), Table::State::Browse);
        // Nobody typed the dish's name into the line: it comes from the dish that was current when
        // the line was inserted.
        QCOMPARE(allIngredients(w->form->tablesDir()), QStringList{"Борщ/Свёкла"});
        QCOMPARE(cell(lines, 0, 0), QString("Свёкла"));
        QCOMPARE(cell(lines, 0, 1), QString("0.5"));
    }

    void downArrowAppendsAndUntouchedRowIsDropped() {
        addDish(*w->form, "А", 1, "первое");
        addDish(*w->form, "Б", 1, "первое");
        DBGrid* grid = w->grid("DBGrid2");
        clickCell(grid, 1, 0);
        // Row 1 is the last of the two, so Down has nowhere to go and appends row 2 as a new
        // record. The grid then has 3 rows.
        key(Qt::Key_Down);
        QCOMPARE(w->form->DishesTbl.state(), Table::State::Insert);
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->currentIndex().row(), 2);
        key(Qt::Key_Down); // nothing typed: no second new row
        QCOMPARE(grid->model()->rowCount(), 3);
        key(Qt::Key_Up);
        QCOMPARE(w->form->DishesTbl.state(), Table::State::Browse);
        QCOMPARE(grid->model()->rowCount(), 2);

        // Leaving the grid drops an untouched new row too.
        key(Qt::Key_Insert);
        QCOMPARE(grid->model()->rowCount(), 3);
        w->get<QLineEdit>("Edit1")->setFocus();
        // The drop follows from the change of focus and may come only once events are handled, so
        // this comparison is repeated until it holds or times out.
        QTRY_COMPARE(w->form->DishesTbl.state(), Table::State::Browse);
        QCOMPARE(grid->model()->rowCount(), 2);
    }

    void ctrlDeleteAsksFirst_data() {
        QTest::addColumn<QString>("answer");
        // The names that should remain once the question is answered; the current row is "А", so
        // only "OK" takes it away.
        QTest::addColumn<QStringList>("left");
        QTest::newRow("Cancel keeps the row") << "Cancel" << QStringList{"А", "Б"};
        QTest::newRow("OK deletes it") << "OK" << QStringList{"Б"};
    }

    void ctrlDeleteAsksFirst() {
        QFETCH(QString, answer);
        QFETCH(QStringList, left);
        addDish(*w->form, "А", 1, "первое");
        addDish(*w->form, "Б", 1, "первое");
        DBGrid* grid = w->grid("DBGrid2");
        clickCell(grid, 0, 0);
        // The answerer must be in place before the key is pressed, since the question has to be
        // answered while it is open.
        BoxAnswerer box(answer);
        key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.titles.first(), QString("Confirm"));
        QCOMPARE(box.texts.first(), QString("Delete record?"));
        QCOMPARE(box.icons.first(), QMessageBox::Question);
        QCOMPARE(column(w->form->DishesTbl, "Name"), left);
    }

    void navigatorDeleteAsksFirst() {
        addDish(*w->form, "А", 1, "первое");
        auto* nav = w->get<DBNavigator>("DBNavigator1");
        {
            // The block ends this answerer before the next one is made, so "Cancel" cannot answer
            // the second question and the count of 1 belongs to the first click alone.
            BoxAnswerer box("Cancel");
            QTest::mouseClick(nav->button(DBNavigator::Button::Delete), Qt::LeftButton);
            QCOMPARE(box.count(), 1);
            QCOMPARE(w->form->DishesTbl.rowCount(), 1);
        }
        BoxAnswerer box("OK");
        QTest::mouseClick(nav->button(DBNavigator::Button::Delete), Qt::LeftButton);
        QCOMPARE(w->form->DishesTbl.rowCount(), 0);
    }

    void escapeUndoesCellThenRow() {
        addDish(*w->form, "Каша", 2, "первое");
        DBGrid* grid = w->grid("DBGrid2");
        clickCell(grid, 0, 1);
        typeText("5");
        key(Qt::Key_Return);
        // This is another cell of the same row, so the row is not posted and the 5 stays a pending
        // change. Only then can the two Escapes below be told apart: the first drops "Суп" and
        // leaves 5, the second brings back 2.
        clickCell(grid, 0, 0);
        typeText("Суп");
        QVERIFY(grid->isEditing());
        key(Qt::Key_Escape); // the cell's text
        QVERIFY(!grid->isEditing());
        QCOMPARE(w->form->DishesTbl.fieldByName("Name").asString(), QString("Каша"));
        QCOMPARE(w->form->DishesTbl.fieldByName("Portions").asInt(), 5);
        QCOMPARE(w->form->DishesTbl.state(), Table::State::Edit);
        key(Qt::Key_Escape); // the row's change
        QCOMPARE(w->form->DishesTbl.state(), Table::State::Browse);
        QCOMPARE(w->form->DishesTbl.fieldByName("Portions").asInt(), 2);
        QCOMPARE(cell(grid, 0, 1), QString("2"));
    }

    void navigatorButtonsFollowTheState() {
        productsPage();
        auto* nav = w->get<DBNavigator>("DBNavigator3");
        // With no records there is nothing to delete, and in Browse there is nothing to post or
        // cancel.
        QCOMPARE(enabledButtons(nav), QString("Insert,Refresh"));
        addProduct(*w->form, "Соль", "г", 0.02);
        QCOMPARE(enabledButtons(nav), QString("Insert,Delete,Refresh"));
        clickCell(w->grid("DBGrid1"), 0, 2);
        typeText("1");
        // Post and Cancel come on with the first typed key, while the text is still in the open
        // cell and before Return has stored it.
        QCOMPARE(enabledButtons(nav), QString("Insert,Delete,Post,Cancel,Refresh"));
        // While a cell is open the focus may be in its editor, a child of the grid, so either
        // place counts. After the post the editor is closed and the grid itself must have the
        // focus.
        QVERIFY(w->grid("DBGrid1")->hasFocus() || w->grid("DBGrid1")->isAncestorOf(focused()));
        QTest::mouseClick(nav->button(DBNavigator::Button::Post), Qt::LeftButton);
        // The button took no focus, and the typed text went into the row before the post.
        QVERIFY(w->grid("DBGrid1")->hasFocus());
        QCOMPARE(enabledButtons(nav), QString("Insert,Delete,Refresh"));
        QCOMPARE(w->form->ProductsTbl.fieldByName("Price").asDouble(), 1.0);
        QCOMPARE(nav->button(DBNavigator::Button::Insert)->toolTip(), QString("Добавить продукт"));
        QCOMPARE(nav->button(DBNavigator::Button::Refresh)->toolTip(), QString("Обновить"));
        QCOMPARE(
            w->get<DBNavigator>("DBNavigator2")->button(DBNavigator::Button::Delete)->toolTip(),
            QString("Удалить ингридиент"));
    }

    void refreshKeepsTheRow() {
        for (const char* n : {"А", "Б", "В"})
            addDish(*w->form, n, 1, "первое");
        clickCell(w->grid("DBGrid2"), 1, 0);
        int scrolls = 0;
        // Listening starts after the click, because the click may itself move the table to another
        // row. What is counted is the refresh alone, which has to return to "Б" without reporting
        // a move.
        const EventConnection counting =
            w->form->DishesTbl.AfterScroll.listen([&](Table&) { ++scrolls; });
        QTest::mouseClick(w->get<DBNavigator>("DBNavigator1")->button(DBNavigator::Button::Refresh),
                          Qt::LeftButton);
        QCOMPARE(scrolls, 0);
        QCOMPARE(w->form->DishesTbl.fieldByName("Name").asString(), QString("Б"));
        QCOMPARE(w->grid("DBGrid2")->currentIndex().row(), 1);
    }

    // A letter in a number field is refused aloud, from the first key: it
    // stays in the cell as typed, with the note beside it, and nothing is
    // stored until the text is mended.
    void numberFieldRefusesLetters() {
        productsPage();
        addProduct(*w->form, "Соль", "г", 0.02);
        DBGrid* grid = w->grid("DBGrid1");
        clickCell(grid, 0, 2);
        // No message box is expected here, as the refusal is shown as a note at the cell. The
        // answerer is there to record any box that does appear, and the last check wants its list
        // empty.
        BoxAnswerer box("OK");
        const QString refused = "В поле «Цена» вводится число: знак «a» не принимается.";
        typeText("a");
        QVERIFY(grid->isEditing());
        QCOMPARE(refusalNote(grid), refused);
        // The cell now holds "a1x5". The note still names "a", the first character that does not
        // fit, and not the later "x".
        typeText("1x5");
        QCOMPARE(refusalNote(grid), refused);
        key(Qt::Key_Return);
        auto* editor = qobject_cast<QLineEdit*>(focused());
        QVERIFY(editor && grid->isAncestorOf(editor));
        QCOMPARE(editor->text(), QString("a1x5"));
        QCOMPARE(w->form->ProductsTbl.fieldByName("Price").asDouble(), 0.02);
        // The whole text is replaced, so no refused letter is left. The note goes as soon as the
        // text is a number, before Return stores it.
        editor->selectAll();
        typeText("15");
        QCOMPARE(refusalNote(grid), QString());
        key(Qt::Key_Return);
        QCOMPARE(w->form->ProductsTbl.fieldByName("Price").asDouble(), 15.0);
        QCOMPARE(box.texts, QStringList());
    }

    // Typed or pasted text is read whole: a NUL character does not end it.
    void numberTextIsReadWhole_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        // Built from a QChar, because a plain string literal would be cut at the NUL when it is
        // turned into a QString.
        const QString nul(QChar(u'\0'));
        // Both easy mistakes would give a valid integer here: stopping at the NUL gives -216, and
        // skipping it gives -21683648. The text has to be refused instead.
        QTest::newRow("integer") << int(FieldType::Integer) << "-216" + nul + "83648";
        QTest::newRow("integer, blank") << int(FieldType::Integer) << "99" + nul + " )";
        QTest::newRow("money") << int(FieldType::Currency) << "12.5" + nul + "7";
        QTest::newRow("float") << int(FieldType::Float) << "1e3" + nul + "x";
    }

    void numberTextIsReadWhole() {
        QFETCH(int, type);
        QFETCH(QString, text);
        QVERIFY(!errorOf([&] { fieldtext::parse(text, FieldType(type), u'.'); }).isEmpty());
        // The part before the NUL is a good number by itself, such as 12.5 in the money row. This
        // shows that the refusal above comes from what follows it.
        QCOMPARE(
            fieldtext::parse(text.left(text.indexOf(QChar(u'\0'))), FieldType(type), u'.').isNull(),
            false);
    }

    // A name past the field's size is never cut, typed or pasted: it stays
    // whole in the cell with the reason beside it, and is stored once it is
    // mended to fit.
    void nameIsNeverCut_data() {
        QTest::addColumn<bool>("paste");
        QTest::newRow("typed") << false;
        QTest::newRow("pasted") << true;
    }

    void nameIsNeverCut() {
        QFETCH(bool, paste);
        productsPage();
        addProduct(*w->form, "Соль", "г", 0.02);
        DBGrid* grid = w->grid("DBGrid1");
        clickCell(grid, 0, 0);
        const QString name = "Масло подсолнечное"; // 18 characters
        BoxAnswerer box("OK");
        if (paste) {
            QApplication::clipboard()->setText(name);
            key(Qt::Key_Return); // the cell opens
            // Selecting the old text makes the paste replace it. Otherwise the name would be
            // joined to "Соль", giving 22 characters and not the 18 the note speaks of.
            key(Qt::Key_A, Qt::ControlModifier);
            key(Qt::Key_V, Qt::ControlModifier);
        } else {
            typeText(name);
        }
        const QString why =
            "Текст в поле «Название продукта» — не длиннее 16 знаков, а набрано 18.";
        QCOMPARE(refusalNote(grid), why);
        // Return does not close a cell whose text is too long: the editor keeps the focus and the
        // full name, and the field keeps "Соль".
        key(Qt::Key_Return);
        auto* editor = qobject_cast<QLineEdit*>(focused());
        QVERIFY(editor && grid->isAncestorOf(editor));
        QCOMPARE(editor->text(), name);
        QCOMPARE(refusalNote(grid), why);
        QCOMPARE(w->form->ProductsTbl.fieldByName("Name").asString(), QString("Соль"));
        // Two characters fewer bring 18 down to the 16 that fit, so the note goes and the next
        // Return stores the name.
        key(Qt::Key_Backspace);
        key(Qt::Key_Backspace);
        QCOMPARE(refusalNote(grid), QString());
        key(Qt::Key_Return);
        QCOMPARE(w->form->ProductsTbl.fieldByName("Name").asString(), QString("Масло подсолнечн"));
        QCOMPARE(box.texts, QStringList());
    }

    void readOnlyColumnRefusesTyping() {
        productsPage();
        addProduct(*w->form, "Соль", "г", 0.02);
        DBGrid* grid = w->grid("DBGrid1");
        clickCell(grid, 0, 1);
        typeText("к");
        // Delete without Ctrl must not clear the cell either. The unit is changed through its
        // selector and not by typing.
        key(Qt::Key_Delete);
        QVERIFY(!grid->isEditing());
        QCOMPARE(w->form->ProductsTbl.state(), Table::State::Browse);
        QCOMPARE(cell(grid, 0, 1), QString("г"));
    }

    void failedPostKeepsTheRow_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("portions");
        QTest::addColumn<QString>("message");
        // The column the current cell should land on after the failure: 1 is the empty Portions, 0
        // the Name that is already taken.
        QTest::addColumn<int>("focusColumn");
        QTest::newRow("required field") << "Уха"
                                        << ""
                                        << "Field 'Portions' must have a value." << 1;
        QTest::newRow("duplicate name") << "Каша"
                                        << "3"
                                        << "DishesTbl: Key violation." << 0;
    }

    void failedPostKeepsTheRow() {
        QFETCH(QString, name);
        QFETCH(QString, portions);
        QFETCH(QString, message);
        QFETCH(int, focusColumn);
        addDish(*w->form, "Каша", 2, "первое");
        DBGrid* grid = w->grid("DBGrid2");
        clickCell(grid, 0, 0);
        // The new row takes the place of the current one, so it is row 0 and "Каша" moves down to
        // row 1.
        key(Qt::Key_Insert);
        typeText(name);
        key(Qt::Key_Return);
        // An empty text means that the cell is never opened, so Portions stays without a value,
        // which is what the required field check looks for.
        if (!portions.isEmpty()) {
            clickCell(grid, 0, 1);
            typeText(portions);
            key(Qt::Key_Return);
        }
        BoxAnswerer box("OK");
        pickItem(w->combo("ComboBox2"), 1); // picking the category posts the new dish
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.titles.first(), QString("Рецепты"));
        QCOMPARE(box.texts.first(), message);
        QCOMPARE(box.icons.first(), QMessageBox::Critical);
        QCOMPARE(w->form->DishesTbl.state(), Table::State::Insert);
        // The post failed, but the category picked just before it stays in the row, so nothing the
        // user entered is lost.
        QCOMPARE(w->form->DishesTbl.fieldByName("Category").asString(), QString("второе"));
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(grid->currentIndex().column(), focusColumn);
        // Asked of the form and not through hasFocus(), which is true only in an active window;
        // the window may not be active again yet after the message box. The wait below makes
        // hasFocus() usable.
        QCOMPARE(w->form->focusWidget(), grid); // where the focus goes back to

        // Moving off the row tries again and keeps the user there.
        QVERIFY(QTest::qWaitForWindowActive(w->form.get()));
        QVERIFY(grid->hasFocus());
        // Row 1 exists, so Down would normally move there. The move first tries to post, fails
        // with the same message and leaves the current cell on row 0.
        key(Qt::Key_Down);
        QCOMPARE(box.count(), 2);
        QCOMPARE(box.texts.last(), message);
        QCOMPARE(w->form->DishesTbl.state(), Table::State::Insert);
        QCOMPARE(grid->currentIndex().row(), 0);
    }

    void gridFollowsTheTable() {
        for (const char* n : {"А", "Б", "В"})
            addDish(*w->form, n, 1, "первое");
        DBGrid* grid = w->grid("DBGrid2");
        w->form->DishesTbl.first();
        w->form->DishesTbl.next();
        QCOMPARE(grid->currentIndex().row(), 1);
        clickCell(grid, 2, 1);
        QCOMPARE(w->form->DishesTbl.fieldByName("Name").asString(), QString("В"));
        // The indicator follows the state of the current row: an arrow in Browse, "I" once typing
        // has begun and "*" for a new row. Other rows have none.
        QCOMPARE(grid->indicator(2), QString("▶"));
        QCOMPARE(grid->indicator(1), QString());
        typeText("4");
        QCOMPARE(grid->indicator(2), QString("I"));
        key(Qt::Key_Insert);
        QCOMPARE(grid->indicator(2), QString("*"));
    }

    void lookupShowsAndPicks() {
        for (const char* p : {"Масло", "Молоко", "Мука", "Яйцо"})
            addProduct(*w->form, p, "кг", 1);
        addDish(*w->form, "Блины", 4, "второе");
        addIngredient(*w->form, "Блины", "Мука", 1);
        addIngredient(*w->form, "Блины", "Яйцо", 2);
        // Making the dish current loads its lines. The first of them sets the selector, and the
        // products table moves to the same product.
        w->form->DishesTbl.first();
        auto* lookup = w->get<DBLookupComboBox>("DBLookupComboBox1");
        QCOMPARE(lookup->currentText(), QString("Мука"));
        QCOMPARE(w->form->ProductsTbl.fieldByName("Name").asString(), QString("Мука"));
        clickCell(w->grid("DBGrid3"), 1, 1);
        QCOMPARE(lookup->currentText(), QString("Яйцо"));
        QCOMPARE(w->form->ProductsTbl.fieldByName("Name").asString(), QString("Яйцо"));

        // Type-ahead: a prefix, letter case ignored; picking writes without posting.
        lookup->setFocus();
        // "м" alone fits "Масло" first; the second letter narrows it to "Молоко". The letters are
        // gathered and not taken one by one.
        typeText("мо");
        QCOMPARE(w->form->RecipesTbl.fieldByName("Product").asString(), QString("Молоко"));
        QCOMPARE(w->form->RecipesTbl.state(), Table::State::Edit);
        typeText("л");
        QCOMPARE(lookup->typedText(), QString("мол"));
        // The wait has to outlast the time the selector keeps typed letters. Without it the next
        // key would make "молм", which no product begins with.
        QTest::qWait(2100); // the typed text is forgotten
        typeText("м");
        QCOMPARE(lookup->typedText(), QString("м"));
        QCOMPARE(w->form->RecipesTbl.fieldByName("Product").asString(), QString("Масло"));

        // A click in the list.
        pickItem(lookup, 3);
        QCOMPARE(w->form->RecipesTbl.fieldByName("Product").asString(), QString("Яйцо"));
        QCOMPARE(w->form->RecipesTbl.state(), Table::State::Edit);
    }

    // Products and dishes go in the alphabet's order, whatever order they were
    // typed in and whatever the user's locale: letter case ignored, ё beside е,
    // digits first; the product selector lists them so and its typing finds
    // the first in that order.
    void alphabeticalOrder_data() {
        QTest::addColumn<QStringList>("typedIn");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        // Here ё counts as е, so д before л decides and "Мёд" precedes "Мел". By bare character
        // codes ё comes after я, which would put "Мёд" last. Typing "ме" has to find the name
        // spelt with ё as well.
        QTest::newRow("ё beside е") << QStringList{"Мука", "Мёд", "Мел", "Масло"}
                                    << QStringList{"Масло", "Мёд", "Мел", "Мука"} << "ме"
                                    << "Мёд";
        QTest::newRow("Свёкла before Свинина") << QStringList{"Свинина", "Свёкла", "Сахар"}
                                               << QStringList{"Сахар", "Свёкла", "Свинина"} << "свё"
                                               << "Свёкла";
        QTest::newRow("Ё beside Е") << QStringList{"Жир", "Ёрш", "Ель", "Еда"}
                                    << QStringList{"Еда", "Ель", "Ёрш", "Жир"} << "ЁР"
                                    << "Ёрш";
        QTest::newRow("letter case ignored")
            << QStringList{"яблоко", "Вишня", "банан", "Апельсин"}
            << QStringList{"Апельсин", "банан", "Вишня", "яблоко"} << "я"
            << "яблоко";
        // Digits are compared as characters and not as numbers, so "10 яиц" precedes "7 злаков".
        // The Cyrillic "мо" must pass over the Latin "Mozzarella", though the letters look alike.
        QTest::newRow("digits first, then Latin, then Cyrillic")
            << QStringList{"Моцарелла", "Mozzarella", "7 злаков", "10 яиц"}
            << QStringList{"10 яиц", "7 злаков", "Mozzarella", "Моцарелла"} << "мо"
            << "Моцарелла";
    }

    void alphabeticalOrder() {
        QFETCH(QStringList, typedIn);
        QFETCH(QStringList, listed);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        // The same names go in as products and as dishes, so one expected list serves for both
        // grids and the selector.
        for (const QString& name : typedIn) {
            addProduct(*w->form, name, "кг", 1);
            addDish(*w->form, name, 1, "первое");
        }
        // Reads the first column through the grid's model, so a grid on the page not in front can
        // be checked too.
        const auto shown = [this](const char* grid) {
            QStringList names;
            for (int r = 0; r < w->grid(grid)->model()->rowCount(); ++r)
                names << cell(w->grid(grid), r, 0);
            return names;
        };
        auto* lookup = w->get<DBLookupComboBox>("DBLookupComboBox1");
        const auto items = [&] {
            QStringList names;
            for (int i = 0; i < lookup->count(); ++i)
                names << lookup->itemText(i);
            return names;
        };
        QCOMPARE(shown("DBGrid1"), listed);
        QCOMPARE(shown("DBGrid2"), listed);
        QCOMPARE(items(), listed);

        w->reopen(); // as the file gives them
        // The items() helper holds this variable by reference, so fetching the selector again also
        // points the helper at the reopened window.
        lookup = w->get<DBLookupComboBox>("DBLookupComboBox1");
        productsPage();
        QCOMPARE(shown("DBGrid1"), listed);
        QCOMPARE(shown("DBGrid2"), listed);
        QCOMPARE(items(), listed);
        // A widget on a hidden page cannot take the keyboard focus, so the selector's page has to
        // be in front before anything is typed.
        w->get<QTabWidget>("PageControl1")->setCurrentIndex(1);
        lookup->setFocus();
        typeText(typed);
        QCOMPARE(lookup->currentText(), found);
        QCOMPARE(w->form->RecipesTbl.fieldByName(kitchen::recipe::Product).asString(), found);
    }

    void lookupOnUnknownProductShowsNothing() {
        addProduct(*w->form, "Мука", "кг", 1);
        addProduct(*w->form, "Соль", "г", 1);
        addDish(*w->form, "Блины", 4, "второе");
        addIngredient(*w->form, "Блины", "мука", 1); // another letter case: no exact match
        // The products table is put on "Соль" beforehand to show that a failed lookup leaves it
        // where it was and does not move it to "Мука", the near match.
        w->form->ProductsTbl.first();
        w->form->ProductsTbl.next();
        w->form->DishesTbl.first();
        QCOMPARE(w->get<QComboBox>("DBLookupComboBox1")->currentIndex(), -1);
        QCOMPARE(w->form->ProductsTbl.fieldByName("Name").asString(), QString("Соль"));
    }

    void personsField() {
        auto* edit = w->get<QLineEdit>("Edit1");
        auto* updown = w->get<UpDown>("UpDown1");
        QCOMPARE(edit->text(), QString("10"));
        QTest::mouseClick(updown->upButton(), Qt::LeftButton);
        QCOMPARE(updown->position(), 11);
        edit->setFocus();
        edit->selectAll();
        // A number past the upper limit is not cut down to it: the position stays at the last good
        // value, 11.
        typeText("100000");
        QCOMPARE(updown->position(), 11);
        edit->selectAll();
        typeText("32000");
        QCOMPARE(updown->position(), 32000);
        // 32000 is the upper limit, so Up changes nothing in the position. The text, typed as bare
        // digits, is then expected in the form the system's locale gives the number.
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(updown->position(), 32000);
        QCOMPARE(edit->text(), QLocale::system().toString(32000));
        edit->selectAll();
        typeText("1");
        // 1 is the lower limit, so Down leaves it there.
        QTest::keyClick(edit, Qt::Key_Down);
        QCOMPARE(updown->position(), 1);
    }

    // The selectors list the units and categories the program knows, in its order.
    void selectorsListTheCatalogue() {
        const auto items = [this](const char* name) {
            QStringList out;
            QComboBox* box = w->combo(name);
            for (int i = 0; i < box->count(); ++i)
                out << box->itemText(i);
            return out;
        };
        QCOMPARE(items("ComboBox3"), kitchen::units());
        QCOMPARE(items("ComboBox2"), kitchen::categories());
        // This selector has one entry before the categories, so a category's index in it is one
        // higher than in ComboBox2.
        QCOMPARE(items("ComboBox1"), QStringList("ВСЕ КАТЕГОРИИ") + kitchen::categories());
        // What a new table is made of matches the catalogue's fields.
        QCOMPARE(
            w->form->ProductsTbl.fieldDef(w->form->ProductsTbl.fieldIndex(kitchen::product::Unit))
                .size,
            2);
        // The unit field was just shown to hold 2 characters, so a longer unit in the catalogue
        // would not fit it.
        for (const QString& unit : kitchen::units())
            QVERIFY(unit.size() <= 2);
        for (const QString& category : kitchen::categories())
            QVERIFY(category.size() <= 10);
    }

    void gridModelIsSound() {
        // The tester listens to the model's signals, so it is made before the first row goes in
        // and checks each change that follows.
        QAbstractItemModelTester tester(w->grid("DBGrid2")->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Typed out of order, so that "А" has to go in before a row that is already there and not
        // only at the end.
        for (const char* n : {"Б", "А", "В"})
            addDish(*w->form, n, 1, "первое");
        Table& t = w->form->DishesTbl;
        t.first();
        t.insert();
        t.cancel();
        // From "А" this moves to "Б", which is removed. The edit then falls on "В", now the
        // current row, and renames it "Я".
        t.next();
        t.remove();
        t.edit();
        t.fieldByName("Name").setValue("Я");
        t.post();
        // Both remaining dishes are "первое", so the filter empties the model and lifting it
        // brings both rows back, the two extremes for the tester.
        t.setFilter("Category", "второе");
        t.setFiltered(true);
        t.setFiltered(false);
        t.refresh();
        QCOMPARE(column(t, "Name"), QStringList({"А", "Я"}));
    }
};

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
