// The keyboard in a session: Tab and its ends, Ctrl+Tab to the selectors,
// the pages, the navigator's Insert, Ctrl+Delete while typing, text a field
// refuses, either decimal separator, Escape after a message, quick typing
// in the product selector. Driven through the real window.
#include "SessionFixture.h"

#include <QClipboard>
#include <QLabel>

using namespace session;

class TestKeys : public SessionFixture {
    Q_OBJECT

    // Types as a quick cook does: one real key press a character, a few tens
    // of milliseconds apart, well inside the selector's two seconds.
    static void typeQuickly(const QString& text) {
        for (QChar c : text) {
            typeText(QString(c));
            QTest::qWait(30);
        }
    }

    // The product of the current ingredient row; empty when it has none.
    QString product() {
        return column(f().RecipesTbl, "Product").value(f().RecipesTbl.currentRow());
    }

    // From the ingredient grid to the product selector and back, by keys.
    void gridToLookup() {
        for (int i = 0; i < 8 && focused() != lookup(); ++i)
            key(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(focused(), lookup());
    }
    void lookupToGrid() {
        DBGrid* grid = w->grid("DBGrid3");
        for (int i = 0; i < 8 && focused() != grid; ++i)
            key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(focused(), grid);
    }

private slots:
    void initTestCase() { titleApplication(); }

    void init() { w = std::make_unique<Window>(); }

    void cleanup() { w.reset(); }

    // After any message box, Escape still undoes a new row.
    void escapeAfterAMessageBox() {
        addDish(f(), "Борщ", 8, "первое");
        DBGrid* grid = w->grid("DBGrid2");
        clickCell(grid, 0, 0);
        {
            BoxAnswerer box("Cancel");
            key(Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(box.count(), 1);
        }
        w->activate();
        key(Qt::Key_Insert);
        typeText("Уха");
        QCOMPARE(f().DishesTbl.state(), Table::State::Insert);
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        QCOMPARE(f().DishesTbl.state(), Table::State::Browse);
        QCOMPARE(column(f().DishesTbl, "Name"), QStringList{"Борщ"});
    }

    // Tab moves between cells; Ctrl+Tab leaves the grid for the next control,
    // so the selectors are reached from the keyboard, and an arrow key picks.
    void keyboardReachesTheSelectors() {
        addDish(f(), "Борщ", 8, "десерт");
        DBGrid* grid = w->grid("DBGrid2");
        clickCell(grid, 0, 0);
        key(Qt::Key_Tab);
        QCOMPARE(grid->currentIndex().column(), 1);
        QCOMPARE(focused(), grid);
        QComboBox* category = w->combo("ComboBox2");
        for (int i = 0; i < 12 && focused() != category; ++i)
            key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(focused(), category);
        key(Qt::Key_Down); // the first item: первое
        QCOMPARE(column(f().DishesTbl, "Category"), QStringList{"первое"});
        QCOMPARE(f().DishesTbl.state(), Table::State::Browse);
    }

    // Tab never wraps round from one end of a grid to the other, where typing
    // would change a row the cook never meant: past the last cell it goes on
    // as the down arrow does, before the first it stays.
    void tabStopsAtTheEnds_data() {
        QTest::addColumn<int>("startRow"); // -1: a new row past the last
        QTest::addColumn<int>("startColumn");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("back");
        QTest::addColumn<int>("rowAfter");
        QTest::addColumn<int>("columnAfter");
        QTest::addColumn<bool>("inserting");
        QTest::newRow("past the last cell of the last row")
            << 1 << 3 << "" << false << 2 << 0 << true;
        QTest::newRow("typed into the last cell") << 1 << 3 << "250" << false << 2 << 0 << true;
        QTest::newRow("from an untouched new row") << -1 << 3 << "" << false << 2 << 3 << true;
        QTest::newRow("before the first cell") << 0 << 0 << "" << true << 0 << 0 << false;
    }

    void tabStopsAtTheEnds() {
        QFETCH(int, startRow);
        QFETCH(int, startColumn);
        QFETCH(QString, typed);
        QFETCH(bool, back);
        QFETCH(int, rowAfter);
        QFETCH(int, columnAfter);
        QFETCH(bool, inserting);
        addProduct(f(), "Масло", "кг", 700);
        addProduct(f(), "Мука", "кг", 30);
        w->get<QTabWidget>("PageControl1")->setCurrentIndex(0);
        DBGrid* grid = w->grid("DBGrid1");
        clickCell(grid, startRow < 0 ? 1 : startRow, startColumn);
        if (startRow < 0)
            key(Qt::Key_Down);
        if (!typed.isEmpty())
            typeText(typed);
        key(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QVERIFY(focused() == grid || grid->isAncestorOf(focused()));
        QCOMPARE(grid->currentIndex().row(), rowAfter);
        QCOMPARE(grid->currentIndex().column(), columnAfter);
        QCOMPARE(f().ProductsTbl.currentRow(), rowAfter);
        QCOMPARE(f().ProductsTbl.state() == Table::State::Insert, inserting);
        QCOMPARE(f().ProductsTbl.rowCount(), inserting ? 3 : 2);
        QCOMPARE(column(f().ProductsTbl, "Name").mid(0, 2), QStringList({"Масло", "Мука"}));
        if (!typed.isEmpty())
            QCOMPARE(f().ProductsTbl.rowValue(1, 3).asInt(), typed.toInt());
    }

    // Text a field refuses stays in its cell after the message, with the
    // keyboard on it, so that the cook mends it there. A text that holds a
    // character the field cannot hold says so in the note beside the cell;
    // a text the field cannot read otherwise, in a box.
    void refusedTextStaysToBeMended_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("bad");
        QTest::addColumn<int>("leaveKey");
        QTest::addColumn<QString>("good");
        QTest::addColumn<QString>("note"); // empty: told in a box
        QTest::newRow("calories too big, Enter")
            << 3 << "99999999999999999999" << int(Qt::Key_Return) << "250"
            << "";
        QTest::newRow("price of two commas, Tab")
            << 2 << "1,,2" << int(Qt::Key_Tab) << "12"
            << "В поле «Цена» вводится число: знак «%1» не принимается.";
        QTest::newRow("calories too big, a click on another row")
            << 3 << "99999999999999999999" << 0 << "7"
            << "";
    }

    void refusedTextStaysToBeMended() {
        QFETCH(int, col);
        QFETCH(QString, bad);
        QFETCH(int, leaveKey);
        QFETCH(QString, good);
        QFETCH(QString, note);
        addProduct(f(), "Масло", "кг", 700);
        addProduct(f(), "Мука", "кг", 30);
        w->get<QTabWidget>("PageControl1")->setCurrentIndex(0);
        DBGrid* grid = w->grid("DBGrid1");
        clickCell(grid, 0, col);
        BoxAnswerer box("OK");
        typeText(bad);
        if (leaveKey)
            key(leaveKey);
        else
            clickCell(grid, 1, 0);
        QCOMPARE(box.count(), note.isEmpty() ? 1 : 0);
        QCOMPARE(refusalNote(grid), note.isEmpty() ? QString() : note.arg(f().decimalSeparator()));
        QTRY_VERIFY(qobject_cast<QLineEdit*>(focused()) && grid->isAncestorOf(focused()));
        auto* editor = qobject_cast<QLineEdit*>(focused());
        QCOMPARE(editor->text().replace(u',', u'.'), QString(bad).replace(u',', u'.'));
        QCOMPARE(grid->currentIndex().column(), col);
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(f().ProductsTbl.currentRow(), 0);
        QApplication::processEvents();
        QCOMPARE(grid->selectionModel()->selectedIndexes(), QModelIndexList{grid->currentIndex()});
        editor->selectAll();
        typeText(good);
        QCOMPARE(refusalNote(grid), QString());
        key(Qt::Key_Return);
        f().ProductsTbl.checkBrowseMode();
        QCOMPARE(box.count(), note.isEmpty() ? 1 : 0);
        QCOMPARE(f().ProductsTbl.rowValue(0, col).asDouble(), good.toDouble());
    }

    // Typing in the product selector picks for the row that was current
    // when the typing began: what was typed for another row, or before the
    // selector last lost the focus, is not carried on, however quick the cook.
    void quickTypingPicksForTheCurrentRow_data() {
        QTest::addColumn<QString>("way"); // how the cook gets to the next row
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("down arrow to a new row")
            << "down" << QStringList{"Блины/Яйцо", "Блины/Мука", "Блины/Яйцо", "Блины/Масло"};
        QTest::newRow("new row dropped by the navigator, the selector keeping the keys")
            << "cancel" << QStringList{"Блины/Яйцо", "Блины/Масло"};
        QTest::newRow("same row, the selector left and come back")
            << "refocus" << QStringList{"Блины/Яйцо", "Блины/Масло"};
    }

    void quickTypingPicksForTheCurrentRow() {
        QFETCH(QString, way);
        QFETCH(QStringList, stored);
        kitchen();
        DBGrid* grid = w->grid("DBGrid3");
        clickCell(grid, 1, 1);
        if (way != "refocus")
            key(Qt::Key_Down); // a new row, its dish filled in
        const int row = f().RecipesTbl.currentRow();
        gridToLookup();
        BoxAnswerer box("OK");
        typeQuickly("Яйцо");
        QCOMPARE(product(), QString("Яйцо"));
        if (way == "down") {
            lookupToGrid();
            clickCell(grid, row, 1);
            typeQuickly("2"); // the quantity
            key(Qt::Key_Return);
            key(Qt::Key_Down); // stores this row, starts the next
            gridToLookup();
        } else if (way == "cancel") {
            clickNav("DBNavigator2", DBNavigator::Button::Cancel);
            QCOMPARE(focused(), lookup());
            QCOMPARE(product(), QString("Мука"));
        } else {
            lookupToGrid();
            gridToLookup();
            QCOMPARE(f().RecipesTbl.currentRow(), row);
        }
        typeQuickly("Масло");
        QCOMPARE(product(), QString("Масло"));
        QCOMPARE(lookup()->typedText(), QString("Масло"));
        if (way == "down") {
            clickCell(grid, f().RecipesTbl.currentRow(), 1);
            typeQuickly("3");
            key(Qt::Key_Return);
        } else {
            lookupToGrid();
        }
        key(Qt::Key_Up); // moving off the row stores it
        QCOMPARE(box.texts, QStringList{});
        QCOMPARE(f().RecipesTbl.state(), Table::State::Browse);
        QCOMPARE(allIngredients(f().tablesDir()), stored);
    }

    // On a dish with no ingredients the first key starts its first row; the
    // keys after it go on picking for that row.
    void quickTypingStartsTheFirstRow() {
        kitchen();
        addDish(f(), "Каша", 2, "второе");
        clickCell(w->grid("DBGrid2"), 1, 1);
        QCOMPARE(currentDish(), QString("Каша"));
        QCOMPARE(f().RecipesTbl.rowCount(), 0);
        w->grid("DBGrid3")->setFocus(Qt::MouseFocusReason);
        gridToLookup();
        typeQuickly("Му");
        QCOMPARE(f().RecipesTbl.state(), Table::State::Insert);
        QCOMPARE(lookup()->typedText(), QString("Му"));
        QCOMPARE(product(), QString("Мука"));
        QCOMPARE(column(f().RecipesTbl, "Dish"), QStringList{"Каша"});
    }

    // The pages switch from the keyboard wherever the focus is.
    void keyboardSwitchesThePages() {
        auto* pages = w->get<QTabWidget>("PageControl1");
        QCOMPARE(pages->currentIndex(), 1);
        clickCell(w->grid("DBGrid2"), 0, 0);
        key(Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(pages->currentIndex(), 0);
        w->combo("ComboBox3")->setFocus();
        key(Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(pages->currentIndex(), 1);
    }

    // The navigator's Insert gives the focus to its grid, on the new row.
    void navigatorInsertFocusesTheGrid() {
        addDish(f(), "Борщ", 8, "первое");
        QComboBox* category = w->combo("ComboBox2");
        category->setFocus();
        clickNav("DBNavigator1", DBNavigator::Button::Insert);
        DBGrid* grid = w->grid("DBGrid2");
        QCOMPARE(focused(), grid);
        QCOMPARE(grid->currentIndex().row(), f().DishesTbl.currentRow());
        typeText("Уха");
        key(Qt::Key_Return);
        QCOMPARE(f().DishesTbl.fieldByName("Name").asString(), QString("Уха"));
        QCOMPARE(category->currentIndex(), -1);
        QCOMPARE(column(f().DishesTbl, "Category").first(), QString());
    }

    // Ctrl+Delete asks to delete the row also while a cell is being typed in.
    void ctrlDeleteWhileTyping() {
        addDish(f(), "Борщ", 8, "первое");
        addDish(f(), "Щи", 6, "первое");
        DBGrid* grid = w->grid("DBGrid2");
        clickCell(grid, 0, 1);
        typeText("7");
        QVERIFY(grid->isEditing());
        BoxAnswerer box("OK");
        key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.texts.first(), QString("Delete record?"));
        QCOMPARE(column(f().DishesTbl, "Name"), QStringList{"Щи"});
        QCOMPARE(storedDishes(f().tablesDir()), QStringList{"Щи"});
    }

    // A character a number cell cannot hold is refused where it is typed, with
    // a note naming the cell and the character, from that key on: the
    // character stays in the text as typed, and no number made of the other
    // characters is ever stored. Enter keeps the cell open with its text.
    void numberCellRefusesAloud_data() {
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<QString>("gridName");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("refusedAt"); // the first character refused
        QTest::addColumn<int>("toldFrom");  // the key from which the note shows
        QTest::newRow("calories, comma") << 0 << "DBGrid1" << 3 << "52,5"
                                         << "Калории"
                                         << "целое число" << 2 << 2;
        QTest::newRow("calories, full stop") << 0 << "DBGrid1" << 3 << "52.5"
                                             << "Калории"
                                             << "целое число" << 2 << 2;
        QTest::newRow("calories, first key a comma") << 0 << "DBGrid1" << 3 << ",5"
                                                     << "Калории"
                                                     << "целое число" << 0 << 0;
        QTest::newRow("calories, a letter and a blank") << 0 << "DBGrid1" << 3 << "1е 2"
                                                        << "Калории"
                                                        << "целое число" << 1 << 1;
        QTest::newRow("calories, a blank between digits") << 0 << "DBGrid1" << 3 << "1 2"
                                                          << "Калории"
                                                          << "целое число" << 1 << 2;
        QTest::newRow("portions, comma") << 1 << "DBGrid2" << 1 << "2,5"
                                         << "Порции"
                                         << "целое число" << 1 << 1;
        QTest::newRow("portions, a sign after a digit") << 1 << "DBGrid2" << 1 << "2-"
                                                        << "Порции"
                                                        << "целое число" << 1 << 1;
        QTest::newRow("price, a letter") << 0 << "DBGrid1" << 2 << "1x5"
                                         << "Цена"
                                         << "число" << 1 << 1;
        QTest::newRow("price, a second separator") << 0 << "DBGrid1" << 2 << "1,2.5"
                                                   << "Цена"
                                                   << "число" << 3 << 3;
        QTest::newRow("quantity, a letter") << 1 << "DBGrid3" << 1 << "0,2к"
                                            << "Кол-во"
                                            << "число" << 3 << 3;
    }

    void numberCellRefusesAloud() {
        QFETCH(int, pageIndex);
        QFETCH(QString, gridName);
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QFETCH(QString, kind);
        QFETCH(int, refusedAt);
        QFETCH(int, toldFrom);
        addProduct(f(), "Соль", "г", 1);
        addDish(f(), "Уха", 4, "первое");
        addIngredient(f(), "Уха", "Соль", 1);
        f().DishesTbl.first();
        page(pageIndex);
        DBGrid* grid = w->grid(gridName.toLatin1().constData());
        Table& table = grid->gridModel()->dataSource()->table();
        const int field = grid->gridModel()->fieldOfColumn(col);
        const Value before = table.rowValue(0, field);
        // Every key reaches the cell (in a number with decimals either
        // separator is shown as the user's own; in a whole number as typed).
        QString shown = typed;
        if (table.fieldDef(field).type != FieldType::Integer)
            shown.replace(u',', f().decimalSeparator()).replace(u'.', f().decimalSeparator());
        const QString note = QString("В поле «%1» вводится %2: знак «%3» не принимается.")
                                 .arg(title, kind, shown.mid(refusedAt, 1));
        clickCell(grid, 0, col);
        // No box: a box would take the keys typed after the refused one.
        BoxAnswerer box("OK");
        for (int i = 0; i < typed.size(); ++i) {
            typeText(typed.mid(i, 1));
            QCOMPARE(refusalNote(grid), i < toldFrom ? QString() : note);
            // The keyboard stays in the cell.
            QVERIFY(focused() == grid || grid->isAncestorOf(focused()));
        }
        auto* editor = grid->findChild<QLineEdit*>("FieldEditor");
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->text(), shown);
        key(Qt::Key_Return);
        QTRY_COMPARE(focused(), editor);
        QCOMPARE(editor->text(), shown);
        QCOMPARE(refusalNote(grid), note);
        QCOMPARE(table.rowValue(0, field), before);
        QCOMPARE(table.value(field), before);
        QCOMPARE(box.texts, QStringList());
    }

    // What the cook enters into a cell is taken only when it makes sense: a
    // price or calories not below zero, a quantity above zero, a portion at
    // least; a name loses the blanks at its ends, and one with a tab or a line
    // break (pasted from a spreadsheet) is refused. A refused value is named
    // in the message and stays in its cell to be mended; the row keeps what
    // it had. "." in the values stands for the user's decimal separator.
    void enteredValuesMakeSense_data() {
        QTest::addColumn<QString>("gridName");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::addColumn<QString>("reason");
        const QString price = "Цена не может быть меньше нуля.";
        const QString energy = "Калории не могут быть меньше нуля.";
        const QString count = "Количество должно быть больше нуля.";
        const QString portions = "Порций должно быть не меньше одной.";
        const QString name = "В названии не может быть табуляции или перевода строки.";
        QTest::newRow("price -5") << "DBGrid1" << 2 << "-5" << false << "" << price;
        QTest::newRow("price -0.01") << "DBGrid1" << 2 << "-0.01" << false << "" << price;
        QTest::newRow("price 0") << "DBGrid1" << 2 << "0" << false << "0"
                                 << "";
        QTest::newRow("price 12.5") << "DBGrid1" << 2 << "12.5" << false << "12.5"
                                    << "";
        QTest::newRow("calories -1") << "DBGrid1" << 3 << "-1" << false << "" << energy;
        QTest::newRow("calories 0") << "DBGrid1" << 3 << "0" << false << "0"
                                    << "";
        QTest::newRow("quantity -1") << "DBGrid3" << 1 << "-1" << false << "" << count;
        QTest::newRow("quantity 0") << "DBGrid3" << 1 << "0" << false << "" << count;
        QTest::newRow("quantity 0.25") << "DBGrid3" << 1 << "0.25" << false << "0.25"
                                       << "";
        QTest::newRow("portions 0") << "DBGrid2" << 1 << "0" << false << "" << portions;
        QTest::newRow("portions -2") << "DBGrid2" << 1 << "-2" << false << "" << portions;
        QTest::newRow("portions 1") << "DBGrid2" << 1 << "1" << false << "1"
                                    << "";
        QTest::newRow("product, a blank after") << "DBGrid1" << 0 << "Укроп " << false << "Укроп"
                                                << "";
        QTest::newRow("product, blanks before, pasted")
            << "DBGrid1" << 0 << "  Укроп" << true << "Укроп"
            << "";
        QTest::newRow("dish, a blank after") << "DBGrid2" << 0 << "Суп " << false << "Суп"
                                             << "";
        QTest::newRow("product, a tab pasted")
            << "DBGrid1" << 0 << "Укроп\tсвежий" << true << "" << name;
        QTest::newRow("product, a tab at the end pasted")
            << "DBGrid1" << 0 << "Укроп\t" << true << "" << name;
        QTest::newRow("dish, a line break pasted")
            << "DBGrid2" << 0 << "Суп\nдня" << true << "" << name;
    }

    void enteredValuesMakeSense() {
        QFETCH(QString, gridName);
        QFETCH(int, col);
        QFETCH(QString, entered);
        QFETCH(bool, paste);
        QFETCH(QString, stored);
        QFETCH(QString, reason);
        addProduct(f(), "Соль", "г", 1);
        addDish(f(), "Уха", 4, "первое");
        addIngredient(f(), "Уха", "Соль", 1);
        f().DishesTbl.first();
        const QChar decimal = f().decimalSeparator();
        const QString text = QString(entered).replace(u'.', decimal);
        page(gridName == "DBGrid1" ? 0 : 1);
        DBGrid* grid = w->grid(gridName.toLatin1().constData());
        Table& table = grid->gridModel()->dataSource()->table();
        const int field = grid->gridModel()->fieldOfColumn(col);
        const Value before = table.rowValue(0, field);
        clickCell(grid, 0, col);
        BoxAnswerer box("OK");
        if (paste) {
            QApplication::clipboard()->setText(text);
            key(Qt::Key_F2);
            key(Qt::Key_V, Qt::ControlModifier);
        } else {
            typeText(text);
        }
        key(Qt::Key_Return);
        if (!reason.isEmpty()) {
            QCOMPARE(box.texts, QStringList{reason});
            QTRY_VERIFY(qobject_cast<QLineEdit*>(focused()) && grid->isAncestorOf(focused()));
            QCOMPARE(qobject_cast<QLineEdit*>(focused())->text(), text);
            QCOMPARE(table.value(field), before);
            key(Qt::Key_Escape);
            key(Qt::Key_Escape);
            QCOMPARE(table.state(), Table::State::Browse);
            QCOMPARE(table.rowValue(0, field), before);
            return;
        }
        clickNav(gridName == "DBGrid1"   ? "DBNavigator3"
                 : gridName == "DBGrid2" ? "DBNavigator1"
                                         : "DBNavigator2",
                 DBNavigator::Button::Post);
        // A new name for Соль, which Уха uses, asks whether the recipe follows.
        QStringList questions;
        if (gridName == "DBGrid1" && col == 0)
            questions << QString("Продукт «Соль» переименован в «%1». Переименовать его и в "
                                 "рецептах блюд?")
                             .arg(stored);
        QCOMPARE(box.texts, questions);
        QCOMPARE(table.state(), Table::State::Browse);
        const Value value = table.rowValue(table.currentRow(), field);
        if (table.fieldDef(field).type == FieldType::String) {
            QCOMPARE(value.asString(), stored);
            QCOMPARE(cell(grid, table.currentRow(), col), stored);
        } else {
            QCOMPARE(value.asDouble(), stored.toDouble());
        }
    }

    // Either separator key enters the user's separator: a number is never scaled.
    void eitherDecimalSeparator_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("price");
        QTest::newRow("full stop") << "46.5" << 46.5;
        QTest::newRow("comma") << "12,5" << 12.5;
        QTest::newRow("whole") << "7" << 7.0;
    }

    void eitherDecimalSeparator() {
        QFETCH(QString, typed);
        QFETCH(double, price);
        addProduct(f(), "Соль", "г", 1);
        page(0);
        DBGrid* grid = w->grid("DBGrid1");
        clickCell(grid, 0, 2);
        typeText(typed);
        key(Qt::Key_Return);
        clickNav("DBNavigator3", DBNavigator::Button::Post);
        QCOMPARE(f().ProductsTbl.fieldByName("Price").asDouble(), price);
    }

    // Ctrl+F finds by the start of a name, letter case ignored, and moves the
    // grid there without editing anything; Enter or Escape goes back to the
    // grid, where typing is an edit again.
    void findMovesToTheFirstMatch_data() {
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found"); // empty: nothing starts so, nothing moves
        QTest::addColumn<int>("back");
        QTest::newRow("product, first of several") << 0 << "м"
                                                   << "Масло" << int(Qt::Key_Return);
        QTest::newRow("product, other letter case") << 0 << "МУ"
                                                    << "Мука" << int(Qt::Key_Escape);
        QTest::newRow("product, small letter stored") << 0 << "МЯТ"
                                                      << "мята" << int(Qt::Key_Enter);
        QTest::newRow("product, none") << 0 << "хл"
                                       << "" << int(Qt::Key_Escape);
        QTest::newRow("dish") << 1 << "бл"
                              << "блины" << int(Qt::Key_Return);
        QTest::newRow("dish, other letter case") << 1 << "БОР"
                                                 << "Борщ" << int(Qt::Key_Escape);
    }

    void findMovesToTheFirstMatch() {
        QFETCH(int, pageIndex);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        QFETCH(int, back);
        for (const char* name : {"Соль", "мята", "Мука", "Масло"})
            addProduct(f(), name, "кг", 10);
        for (const char* name : {"Уха", "блины", "Борщ"})
            addDish(f(), name, 4, "первое");
        page(pageIndex);
        Table& table = pageIndex == 0 ? f().ProductsTbl : f().DishesTbl;
        DBGrid* grid = w->grid(pageIndex == 0 ? "DBGrid1" : "DBGrid2");
        auto* field = w->get<QLineEdit>(pageIndex == 0 ? "ProductSearch" : "DishSearch");
        const QStringList names = column(table, "Name");
        const int last = int(names.size()) - 1;
        clickCell(grid, last, 0);
        QCOMPARE(table.currentRow(), last);

        key(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(focused(), field);
        typeText(typed);
        QCOMPARE(field->text(), typed);
        QCOMPARE(focused(), field);
        const int expected = found.isEmpty() ? last : int(names.indexOf(found));
        QVERIFY(expected >= 0);
        QCOMPARE(table.currentRow(), expected);
        QCOMPARE(grid->currentIndex().row(), expected);
        QCOMPARE(table.state(), Table::State::Browse);
        QCOMPARE(column(table, "Name"), names);

        key(back);
        QCOMPARE(focused(), grid);
        QCOMPARE(table.currentRow(), expected);
        // Typing in the grid is an edit, of the row found.
        typeText("Ш");
        QCOMPARE(table.state(), Table::State::Edit);
        QVERIFY(grid->isEditing());
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        QCOMPARE(table.state(), Table::State::Browse);
        QCOMPARE(column(table, "Name"), names);
    }

    // The search field label says what it is for.
    void searchFieldsAreLabelled() {
        for (const char* name : {"ProductSearch", "DishSearch"}) {
            auto* field = w->get<QLineEdit>(name);
            QLabel* label = nullptr;
            for (QLabel* l : f().findChildren<QLabel*>())
                if (l->buddy() == field)
                    label = l;
            QVERIFY2(label, name);
            QCOMPARE(label->text(), QString("Найти:"));
            QCOMPARE(label->parentWidget(), field->parentWidget());
        }
    }

    // From a grid Ctrl+Tab goes through its strip's selectors in the order
    // they stand, then to «Найти:»: the unit on products; the category filter
    // and the category on dishes.
    void ctrlTabGoesThroughTheStrip_data() {
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("products") << 0 << QStringList{"ComboBox3", "ProductSearch"};
        QTest::newRow("dishes") << 1 << QStringList{"ComboBox1", "ComboBox2", "DishSearch"};
    }

    void ctrlTabGoesThroughTheStrip() {
        QFETCH(int, pageIndex);
        QFETCH(QStringList, names);
        addProduct(f(), "Мука", "кг", 30);
        addDish(f(), "Борщ", 8, "первое");
        page(pageIndex);
        clickCell(w->grid(pageIndex == 0 ? "DBGrid1" : "DBGrid2"), 0, 0);
        for (const QString& name : names) {
            key(Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(focused(), w->get<QWidget>(qPrintable(name)));
        }
    }

    // The tab bar, the selectors and the persons box show a frame in the
    // highlight colour while the keyboard is on them, and none after.
    void focusIsMarked_data() {
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<QString>("name");
        QTest::newRow("tab bar") << 1 << "qt_tabwidget_tabbar";
        QTest::newRow("category filter") << 1 << "ComboBox1";
        QTest::newRow("category") << 1 << "ComboBox2";
        QTest::newRow("product") << 1 << "DBLookupComboBox1";
        QTest::newRow("persons") << 1 << "Edit1";
        QTest::newRow("unit") << 0 << "ComboBox3";
    }

    void focusIsMarked() {
        QFETCH(int, pageIndex);
        QFETCH(QString, name);
        page(pageIndex);
        auto* target = w->get<QWidget>(qPrintable(name));
        clickCell(w->grid(pageIndex == 0 ? "DBGrid1" : "DBGrid2"), 0, 0);
        for (int i = 0; i < 20 && focused() != target; ++i)
            key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(focused(), target);
        const QColor highlight = target->palette().color(QPalette::Active, QPalette::Highlight);
        // A pixel just below the control's lower edge, on its parent.
        auto edge = [&] {
            const QImage image = target->parentWidget()->grab().toImage();
            const QRect g = target->geometry();
            return image.pixelColor(g.left() + 4, g.bottom() + 1);
        };
        QCOMPARE(edge(), highlight);
        QCOMPARE(target->property("focusMarked").toBool(), true);
        key(Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(focused() != target);
        QCOMPARE(target->property("focusMarked").toBool(), false);
        QVERIFY(edge() != highlight);
    }
};

QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
