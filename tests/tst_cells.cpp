// What a cell stores is what was typed: a number cell holds the number
// typed or nothing, and a name is never cut. A text its field cannot take
// stays in the cell as typed, with the reason beside it, and the row is not
// stored, whichever way the cook leaves the cell or the program stores the
// row, until the text is mended or undone. Driven through the real window.
#include "SessionFixture.h"

#include "boxes/ErrorBox.h"

#include <QPushButton>

namespace {

// A cell and a text it cannot take.
struct BadText {
    const char* name;
    const char* grid;
    int page;
    int col;
    const char* table; // the stored table, and the row's key in it
    const char* keyField;
    const char* key;
    const char* field;
    bool real;          // a number with decimals: either separator key types the user's
    const char* typed;  // as the keys are pressed
    const char* note;   // beside the cell
    const char* reason; // in the box of a refused store; %1 stands for the text as shown
    const char* mended; // typed over it: a text the field takes
    const char* mendedKey;
    const char* mendedValue; // stored then ("." for the decimal point)
};

const BadText badTexts[] = {
    {"portions 6,5", "DBGrid2", 1, 1, "Dishes", "Name", "Борщ", "Portions", false, "6,5",
     "В поле «Порции» вводится целое число: знак «,» не принимается.",
     "Порции: «%1» — не целое число; исправьте или нажмите Esc.", "6", "Борщ", "6"},
    {"calories 3340,5", "DBGrid1", 0, 3, "Products", "Name", "Масло", "Energy", false, "3340,5",
     "В поле «Калории» вводится целое число: знак «,» не принимается.",
     "Калории: «%1» — не целое число; исправьте или нажмите Esc.", "3340", "Масло", "3340"},
    {"calories 52.5", "DBGrid1", 0, 3, "Products", "Name", "Масло", "Energy", false, "52.5",
     "В поле «Калории» вводится целое число: знак «.» не принимается.",
     "Калории: «%1» — не целое число; исправьте или нажмите Esc.", "52", "Масло", "52"},
    {"price 1б2,3", "DBGrid1", 0, 2, "Products", "Name", "Масло", "Price", true, "1б2,3",
     "В поле «Цена» вводится число: знак «б» не принимается.",
     "Цена: «%1» — не число; исправьте или нажмите Esc.", "12,3", "Масло", "12.3"},
    {"quantity 0,5кг", "DBGrid3", 1, 1, "Recipes", "Product", "Соль", "Count", true, "0,5кг",
     "В поле «Кол-во» вводится число: знак «к» не принимается.",
     "Кол-во: «%1» — не число; исправьте или нажмите Esc.", "0.5", "Соль", "0.5"},
    {"product name of 17", "DBGrid1", 0, 0, "Products", "Name", "Масло", "Name", false,
     "Масло сливочное 8", "Текст в поле «Название продукта» — не длиннее 16 знаков, а набрано 17.",
     "Название продукта: «%1» — длиннее 16 знаков; исправьте или нажмите Esc.", "Масло сливочное",
     "Масло сливочное", "Масло сливочное"},
    {"dish name of 33", "DBGrid2", 1, 0, "Dishes", "Name", "Борщ", "Name", false,
     "Борщ украинский с салом и зеленью",
     "Текст в поле «Название блюда» — не длиннее 32 знаков, а набрано 33.",
     "Название блюда: «%1» — длиннее 32 знаков; исправьте или нажмите Esc.", "Борщ украинский",
     "Борщ украинский", "Борщ украинский"},
};

// The ways of leaving a cell or storing its row. `box`: the program tells
// in a box (else the note alone); `stores`: a valid text leaves the row
// stored (else the navigator's post stores it after).
struct Way {
    const char* name;
    bool box;
    bool stores;
};

const Way ways[] = {
    {"Enter", false, false},        {"Tab", false, false},
    {"down arrow", false, true},    {"click on another row", false, true},
    {"navigator post", true, true}, {"selector pick", true, true},
    {"estimate", true, true},       {"closing", true, true},
};

const char* navigatorOf(const QString& grid) {
    return grid == "DBGrid1" ? "DBNavigator3" : grid == "DBGrid2" ? "DBNavigator1" : "DBNavigator2";
}

} // namespace

class TestCells : public SessionFixture {
    Q_OBJECT

    // Products Масло (in no recipe), Мука and Соль; the dishes Борщ (4
    // portions; Соль, then Мука) and Щи, Борщ current.
    void smallKitchen() {
        addProduct(f(), "Масло", "кг", 700);
        addProduct(f(), "Мука", "кг", 30);
        addProduct(f(), "Соль", "г", 1);
        addDish(f(), "Борщ", 4, "первое");
        addDish(f(), "Щи", 6, "первое");
        addIngredient(f(), "Борщ", "Соль", 1);
        addIngredient(f(), "Борщ", "Мука", 0.5);
        f().DishesTbl.first();
        f().RecipesTbl.first();
    }

    // The stored value of `field` in the row whose `keyField` is `key`, read
    // by a table of its own; none when no row has it.
    std::optional<Value> stored(const BadText& c, const QString& key, const QString& field) {
        std::unique_ptr<TableEngine> engine;
        Table t("Check");
        placeTable(t, f().tablesDir() + "/" + c.table, engine);
        t.open();
        for (; !t.eof(); t.next())
            if (t.fieldByName(c.keyField).asString() == key)
                return t.fieldByName(field).value();
        return std::nullopt;
    }

    QLineEdit* openCell(DBGrid* grid) {
        auto* editor = qobject_cast<QLineEdit*>(focused());
        return editor && grid->isAncestorOf(editor) ? editor : nullptr;
    }

    // Leaves the cell the way asked; false when that closed the window.
    bool leave(const QString& way, DBGrid* grid, const BadText& c) {
        if (way == "Enter") {
            key(Qt::Key_Return);
        } else if (way == "Tab") {
            key(Qt::Key_Tab);
        } else if (way == "down arrow") {
            key(Qt::Key_Down);
        } else if (way == "click on another row") {
            clickCell(grid, 1, 0);
        } else if (way == "navigator post") {
            clickNav(navigatorOf(c.grid), DBNavigator::Button::Post);
        } else if (way == "selector pick") {
            if (QString(c.grid) == "DBGrid3")
                pickItem(lookup(), lookup()->findText(c.key)); // the row's own product
            else if (QString(c.grid) == "DBGrid1")
                pickItem(w->combo("ComboBox3"), 4); // кг
            else
                pickItem(w->combo("ComboBox2"), 1); // второе
        } else if (way == "estimate") {
            page(1);
            click(w->get<QPushButton>("Button1"));
        } else if (way == "closing") {
            return !w->form->close();
        }
        QApplication::processEvents();
        return true;
    }

private slots:
    void initTestCase() { titleApplication(); }
    void init() { w = std::make_unique<Window>(); }
    void cleanup() { w.reset(); }

    void refusedTextIsNeverStored_data() {
        QTest::addColumn<int>("bad");
        QTest::addColumn<int>("way");
        for (int b = 0; b < int(std::size(badTexts)); ++b)
            for (int v = 0; v < int(std::size(ways)); ++v)
                QTest::addRow("%s, %s", badTexts[b].name, ways[v].name) << b << v;
    }

    void refusedTextIsNeverStored() {
        QFETCH(int, bad);
        QFETCH(int, way);
        const BadText& c = badTexts[bad];
        const Way& how = ways[way];
        smallKitchen();
        page(c.page);
        DBGrid* grid = w->grid(c.grid);
        Table& table = grid->gridModel()->dataSource()->table();
        const QChar decimal = f().decimalSeparator();
        QString shown = QString::fromUtf8(c.typed);
        if (c.real)
            shown.replace(u',', decimal).replace(u'.', decimal);
        const QString note = QString::fromUtf8(c.note);
        const QString reason = QString::fromUtf8(c.reason).arg(shown);
        const std::optional<Value> before = stored(c, c.key, c.field);
        QVERIFY(before);
        const QString cellBefore = cell(grid, 0, c.col);
        const QString memoBefore = w->memo();
        auto* pages = w->get<QTabWidget>("PageControl1");

        BoxAnswerer box("OK");
        clickCell(grid, 0, c.col);
        typeText(QString::fromUtf8(c.typed));
        QCOMPARE(refusalNote(grid), note);
        const bool open = leave(how.name, grid, c);

        // Nothing stored, nothing changed in the pending row.
        QVERIFY(open);
        QVERIFY(f().isVisible());
        QCOMPARE(stored(c, c.key, c.field), before);
        QVERIFY(table.state() != Table::State::Browse);
        for (int i = 0; i < table.fieldCount(); ++i)
            QCOMPARE(table.value(i), table.storedValue(i));
        // The reason told: the note, and a box where the program stored.
        if (how.box) {
            QVERIFY(box.count() >= 1);
            for (const QString& text : box.texts)
                QCOMPARE(text, reason);
        } else {
            QCOMPARE(box.texts, QStringList());
        }
        // The keyboard back in the cell, its text as typed.
        QCOMPARE(pages->currentIndex(), c.page);
        QTRY_VERIFY(openCell(grid));
        QCOMPARE(openCell(grid)->text(), shown);
        QCOMPARE(grid->currentIndex(), grid->model()->index(0, c.col));
        QCOMPARE(refusalNote(grid), note);
        // The estimate stores what is pending first: nothing can be, so there
        // is no report, never one made of a number from the other characters.
        if (QString(how.name) == "estimate")
            QCOMPARE(w->memo(), memoBefore);

        // Escape gives the cell its value back.
        key(Qt::Key_Escape);
        QVERIFY(!grid->isEditing());
        QCOMPARE(refusalNote(grid), QString());
        QCOMPARE(cell(grid, 0, c.col), cellBefore);
        QCOMPARE(stored(c, c.key, c.field), before);

        // Typed again and mended in the cell, the note goes and the row is stored.
        const int told = box.count();
        clickCell(grid, 0, c.col);
        typeText(QString::fromUtf8(c.typed));
        QCOMPARE(refusalNote(grid), note);
        QVERIFY(openCell(grid));
        openCell(grid)->selectAll();
        typeText(QString::fromUtf8(c.mended));
        QCOMPARE(refusalNote(grid), QString());
        const bool stillOpen = leave(how.name, grid, c);
        QCOMPARE(stillOpen, QString(how.name) != "closing");
        const bool pickOnly = QString(how.name) == "selector pick" && QString(c.grid) == "DBGrid3";
        if (stillOpen && (!how.stores || pickOnly))
            clickNav(navigatorOf(c.grid), DBNavigator::Button::Post);
        QCOMPARE(box.count(), told);
        const std::optional<Value> now = stored(c, c.mendedKey, c.field);
        QVERIFY(now);
        if (QString(c.field) == "Name")
            QCOMPARE(now->asString(), QString::fromUtf8(c.mendedValue));
        else
            QCOMPARE(now->asDouble(), QString(c.mendedValue).toDouble());
    }
};

QTEST_MAIN(TestCells)
#include "tst_cells.moc"
