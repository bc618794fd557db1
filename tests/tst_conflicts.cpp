// A change refused because another writer changed the row meanwhile (another
// program on the same table files, another workstation on a server): the
// error box names each field whose typed value was lost, as its column is
// titled and with the user's decimal separator, next to what is stored;
// the row shows what is stored, and the value typed again is stored.
#include "GuiHelpers.h"
#include "dbctrls/DBNavigator.h"

#include <QTabWidget>
#include <QToolButton>

using namespace gui;

namespace {

// Where a table of the window is edited.
struct Place {
    int page;
    const char* grid;
    const char* navigator;
    QString key; // the field that finds the row
};

Place placeOf(const QString& table) {
    if (table == "Products")
        return {0, "DBGrid1", "DBNavigator3", "Name"};
    if (table == "Dishes")
        return {1, "DBGrid2", "DBNavigator1", "Name"};
    return {1, "DBGrid3", "DBNavigator2", "Product"};
}

Value valueOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
        return Value(std::int32_t(v.toInt()));
    case QMetaType::Double:
        return Value(v.toDouble());
    default:
        return Value(v.toString());
    }
}

// The other writer: the table opened once more, on the same file or over a
// connection of its own, its row changed (a value given) or deleted (none).
void changeElsewhere(const QString& tablesDir, const QString& table, const QString& key,
                     const QString& keyValue, const QString& field, const QVariant& value) {
    std::unique_ptr<TableEngine> engine;
    Table there("There");
    placeTable(there, tablesDir + "/" + table, engine);
    there.open();
    QVERIFY(there.locate(key, keyValue, false));
    if (!value.isValid()) {
        there.remove();
        return;
    }
    there.edit();
    there.fieldByName(field).setValue(valueOf(value));
    there.post();
}

// The field's stored value in the row found by key, read by a table of its own.
QString storedText(const QString& tablesDir, const QString& table, const QString& key,
                   const QString& keyValue, const QString& field) {
    std::unique_ptr<TableEngine> engine;
    Table check("Check");
    placeTable(check, tablesDir + "/" + table, engine);
    check.open();
    if (!check.locate(key, keyValue, false))
        return QStringLiteral("<no row %1>").arg(keyValue);
    return check.fieldByName(field).asString();
}

} // namespace

class TestConflicts : public QObject {
    Q_OBJECT

    std::unique_ptr<Window> w;

    TMainForm& f() { return *w->form; }
    QString d() { return QString(f().decimalSeparator()); }
    Table& tableOf(const QString& table) {
        return table == "Products" ? f().ProductsTbl
                                   : (table == "Dishes" ? f().DishesTbl : f().RecipesTbl);
    }
    void page(int index) {
        w->get<QTabWidget>("PageControl1")->setCurrentIndex(index);
        QApplication::processEvents();
    }
    // Expected text: "%d" the decimal separator; the other writer's words
    // "%saved" for a value it stored, "%changed" and "%deleted" for the row.
    QString words(QString text) {
        text.replace("%saved", onServer() ? "на другом рабочем месте сохранено"
                                          : "другая программа сохранила");
        text.replace("%changed",
                     onServer() ? "изменили на другом рабочем месте" : "изменила другая программа");
        text.replace("%deleted",
                     onServer() ? "удалили на другом рабочем месте" : "удалила другая программа");
        text.replace("%d", d());
        return text;
    }
    // Text typed into a cell, "." standing for the decimal separator.
    QString typedText(QString text) { return text.replace('.', d()); }
    // The cell of the row found by key, typed into and handed to the field.
    void typeInto(const QString& table, const QString& keyValue, const QString& field,
                  const QString& text) {
        const Place p = placeOf(table);
        page(p.page);
        w->activate();
        Table& t = tableOf(table);
        DBGrid* grid = w->grid(p.grid);
        const int row = int(column(t, p.key).indexOf(keyValue));
        QVERIFY2(row >= 0, qPrintable(keyValue));
        const int col = grid->gridModel()->columnOfField(t.fieldIndex(field));
        QVERIFY(col >= 0);
        clickCell(grid, row, col);
        typeText(typedText(text));
        key(Qt::Key_Return);
        QCOMPARE(t.state(), Table::State::Edit);
    }
    void post(const QString& table) {
        w->activate();
        QTest::mouseClick(
            w->get<DBNavigator>(placeOf(table).navigator)->button(DBNavigator::Button::Post),
            Qt::LeftButton);
        QApplication::processEvents();
    }

private slots:
    void initTestCase() { titleApplication(); }

    // Мука (600 a kilo, 300 calories) and Яйцо; the dish Блины of 4
    // portions with 0.5 of Мука.
    void init() {
        w = std::make_unique<Window>();
        addRow(f().ProductsTbl,
               {{"Name", "Мука"}, {"Unit", "кг"}, {"Price", 600.0}, {"Energy", std::int32_t(300)}});
        addProduct(f(), "Яйцо", "шт", 5);
        addDish(f(), "Блины", 4, "второе");
        addIngredient(f(), "Блины", "Мука", 0.5);
        f().DishesTbl.first();
        QCOMPARE(column(f().RecipesTbl, "Product"), QStringList{"Мука"});
    }

    void cleanup() { w.reset(); }

    void refusedChangeIsTold_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("row"); // the value of the row's key field
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed"); // "." for the decimal separator
        QTest::addColumn<QString>("thereField");
        QTest::addColumn<QVariant>("thereValue"); // none: the row is deleted there
        // Lines of the box's text; "%d" is the decimal separator, "%saved"
        // and "%deleted" the other writer's words.
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QString>("advice");
        QTest::addColumn<QString>("shows"); // what the cell shows then

        const QString typeAgain =
            "В строке то, что сохранено сейчас; если ваше значение нужно, введите его снова.";
        QTest::newRow("a price on both")
            << "Products"
            << "Мука"
            << "Price"
            << "640"
            << "Price" << QVariant(650.0)
            << QStringList{"ProductsTbl: Строку изменили после того, как она была прочитана: её "
                           "%changed; изменение не сохранено.",
                           "Цена: введено 640%d00, %saved 650%d00"}
            << typeAgain << "650%d00";
        QTest::newRow("a price here, the calories there")
            << "Products"
            << "Мука"
            << "Price"
            << "640"
            << "Energy" << QVariant(320)
            << QStringList{"Цена: введено 640%d00, в таблице осталось 600%d00.",
                           "Калории: %saved 320 вместо 300"}
            << typeAgain << "600%d00";
        QTest::newRow("a name on both")
            << "Products"
            << "Мука"
            << "Name"
            << "Мука ржаная"
            << "Name" << QVariant("Мука пшеничная")
            << QStringList{"Название продукта: введено «Мука ржаная», %saved «Мука пшеничная»"}
            << typeAgain << "Мука пшеничная";
        QTest::newRow("a dish's name on both")
            << "Dishes"
            << "Блины"
            << "Name"
            << "Оладьи"
            << "Name" << QVariant("Блинчики")
            << QStringList{"Название блюда: введено «Оладьи», %saved «Блинчики»"} << typeAgain
            << "Блинчики";
        QTest::newRow("portions on both")
            << "Dishes"
            << "Блины"
            << "Portions"
            << "5"
            << "Portions" << QVariant(6)
            << QStringList{"DishesTbl: Строку изменили", "Порции: введено 5, %saved 6"} << typeAgain
            << "6";
        QTest::newRow("a quantity on both")
            << "Recipes"
            << "Мука"
            << "Count"
            << "0.7"
            << "Count" << QVariant(0.6)
            << QStringList{"RecipesTbl: Строку изменили", "Кол-во: введено 0%d7, %saved 0%d6"}
            << typeAgain << "0%d6";
        QTest::newRow("a price on a row deleted there")
            << "Products"
            << "Мука"
            << "Price"
            << "640"
            << "Price" << QVariant()
            << QStringList{"ProductsTbl: Строку изменили или удалили после того, как она была "
                           "прочитана: её %deleted; изменение не сохранено.",
                           "Цена: введено 640%d00"}
            << "Если строка нужна, добавьте её снова." << QString();
    }

    void refusedChangeIsTold() {
        QFETCH(QString, table);
        QFETCH(QString, row);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, thereField);
        QFETCH(QVariant, thereValue);
        QFETCH(QStringList, told);
        QFETCH(QString, advice);
        QFETCH(QString, shows);
        const Place p = placeOf(table);
        Table& t = tableOf(table);
        typeInto(table, row, field, typed);
        changeElsewhere(f().tablesDir(), table, p.key, row, thereField, thereValue);

        BoxAnswerer box("OK");
        post(table);
        QTRY_COMPARE(box.count(), 1);
        const QString text = box.texts.first();
        for (const QString& line : told)
            QVERIFY2(text.contains(words(line)),
                     qPrintable(text + "\n-- lacks --\n" + words(line)));
        QCOMPARE(box.details.first(), advice);
        QCOMPARE(box.icons.first(), QMessageBox::Critical);
        QCOMPARE(t.state(), Table::State::Browse);

        const QString key = field == p.key ? thereValue.toString() : row;
        DBGrid* grid = w->grid(p.grid);
        if (!thereValue.isValid()) {
            QVERIFY(!column(t, p.key).contains(row));
            QCOMPARE(storedText(f().tablesDir(), table, p.key, row, field),
                     QString("<no row %1>").arg(row));
            return;
        }
        // The row shows what is stored, in the cell typed into.
        const int col = grid->gridModel()->columnOfField(t.fieldIndex(field));
        QCOMPARE(column(t, p.key).indexOf(key), t.currentRow());
        QCOMPARE(cell(grid, t.currentRow(), col), words(shows));

        // Typed again, the value is stored.
        typeInto(table, key, field, typed);
        post(table);
        QCOMPARE(t.state(), Table::State::Browse);
        QVERIFY2(box.count() == 1, qPrintable(box.texts.join("\n")));
        const QString keyNow = field == p.key ? typed : key;
        const QString stored = storedText(f().tablesDir(), table, p.key, keyNow, field);
        if (field == p.key)
            QCOMPARE(stored, typed);
        else
            QCOMPARE(stored.toDouble(), typed.toDouble());
    }

    // A delete of a row changed there is refused: the box says what changed,
    // the row shows it, and a second delete takes the row.
    void deleteOfARowChangedElsewhere() {
        // (The table layer's suites refuse such a delete on a server too.)
        SKIP_ON_SERVER("the notice of the change, read while the question is open, has the row "
                       "read anew before the delete, unless it comes later: no test can time it");
        page(0);
        w->activate();
        DBGrid* grid = w->grid("DBGrid1");
        clickCell(grid, int(column(f().ProductsTbl, "Name").indexOf("Мука")), 0);
        changeElsewhere(f().tablesDir(), "Products", "Name", "Мука", "Price", 650.0);
        BoxAnswerer box("OK");
        key(Qt::Key_Delete, Qt::ControlModifier);
        QTRY_COMPARE(box.count(), 2); // the question, then what happened
        const QString text = box.texts.at(1);
        QVERIFY2(text.startsWith(words("ProductsTbl: Строку изменили после того, как она была "
                                       "прочитана: её %changed; она не удалена.\n")),
                 qPrintable(text));
        QVERIFY2(text.contains(words("Цена: %saved 650%d00 вместо 600%d00")), qPrintable(text));
        QCOMPARE(
            box.details.at(1),
            QString("В строке то, что сохранено сейчас; если она не нужна, удалите её снова."));
        Table& t = f().ProductsTbl;
        QCOMPARE(t.fieldByName("Name").asString(), QString("Мука"));
        QCOMPARE(cell(grid, t.currentRow(), 2), words("650%d00"));

        w->activate();
        key(Qt::Key_Delete, Qt::ControlModifier);
        QTRY_COMPARE(box.count(), 3);
        QCOMPARE(column(t, "Name"), QStringList{"Яйцо"});
        QCOMPARE(storedText(f().tablesDir(), "Products", "Name", "Мука", "Price"),
                 QString("<no row Мука>"));
    }

    // A row refused so while the window closes: the question names it among
    // what is not stored, with what was lost, and «Вернуться» shows the row
    // as stored, ready to be typed again.
    void closingWithARowChangedElsewhere() {
        typeInto("Products", "Мука", "Price", "640");
        changeElsewhere(f().tablesDir(), "Products", "Name", "Мука", "Price", 650.0);
        BoxAnswerer box("Вернуться");
        f().close();
        QTRY_COMPARE(box.count(), 1);
        const QString text = box.texts.first();
        QVERIFY2(text.contains("Не сохранено:\n• продукт «Мука»: ProductsTbl: Строку изменили"),
                 qPrintable(text));
        QVERIFY2(text.contains(words("Цена: введено 640%d00, %saved 650%d00")), qPrintable(text));
        QVERIFY2(!text.contains("Сохранено:"), qPrintable(text));
        QVERIFY(f().isVisible());
        QCOMPARE(f().ProductsTbl.state(), Table::State::Browse);
        QCOMPARE(f().ProductsTbl.fieldByName("Price").asDouble(), 650.0);
        QCOMPARE(storedText(f().tablesDir(), "Products", "Name", "Мука", "Price").toDouble(),
                 650.0);
    }
};

QTEST_MAIN(TestConflicts)
#include "tst_conflicts.moc"
