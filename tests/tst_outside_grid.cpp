// The controls while another program (another workstation on a server)
// changes the rows they show: a grid keeps the row at its top, an open cell
// keeps its typed text, the selector shows the new names, and the window's
// ingredient grid follows a dish renamed there.
#include "GuiHelpers.h"
#include "dbctrls/DBGrid.h"
#include "dbctrls/DBLookupComboBox.h"
#include "dbctrls/DataSource.h"
#include "sqlite/SqliteEngine.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QScrollBar>

using namespace gui;

namespace {

void define(Table& t, const QString& path) {
    t.setEngine(fileEngine());
    t.setTablePath(path);
    t.fieldDefs() = {{"Name", FieldType::String, 16, true}, {"N", FieldType::Integer, 0, false}};
    t.indexDefs() = {{QString(), "Name", int(IndexOption::Primary) | int(IndexOption::Unique)}};
}

QString rowName(int i) {
    return QString("r%1").arg(i, 3, 10, QChar('0'));
}

// Stored there, as another workstation would.
void storeThere(Table& there, const QString& name, const QList<QPair<QString, Value>>& values) {
    there.refresh(); // there too, the rows as stored now
    QVERIFY2(there.locate("Name", name, false), qPrintable(name));
    there.edit();
    for (const auto& [field, value] : values)
        there.fieldByName(field).setValue(value);
    there.post();
}

} // namespace

class TestOutsideGrid : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Table> here, there, data;
    std::unique_ptr<QWidget> top; // the controls, gone before the tables
    DataSource* source = nullptr;

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        here = std::make_unique<Table>("Here");
        define(*here, dir->filePath("Things"));
        here->create();
        here->open();
        there = std::make_unique<Table>("There");
        define(*there, dir->filePath("Things"));
        there->open();
        top = std::make_unique<QWidget>();
        source = new DataSource(*here, "Source", top.get());
    }

    void cleanup() {
        top.reset();
        data.reset();
        there.reset();
        here.reset();
        dir.reset();
    }

    void editorAndScrollKept() {
        std::vector<Row> rows;
        for (int i = 1; i <= 300; ++i)
            rows.push_back({Value(rowName(i)), Value(i)});
        QVERIFY(here->storeRows(rows, {}));
        auto* grid = new DBGrid(top.get());
        grid->setProperty("columns", QStringList{"Name|Название|150", "N|Число|80"});
        grid->setDataSource(source);
        top->resize(320, 300);
        grid->resize(320, 300);
        top->show();
        QVERIFY(QTest::qWaitForWindowExposed(top.get()));
        top->activateWindow();

        grid->verticalScrollBar()->setValue(150);
        QApplication::processEvents();
        const int topRow = grid->rowAt(0);
        QVERIFY(topRow > 100);
        const QString topName = cell(grid, topRow, 0);
        const int edited = topRow + 3;
        const QString editedName = cell(grid, edited, 0);
        const int changed = topRow + 5;
        const QString changedName = cell(grid, changed, 0);
        QVERIFY(grid->rowAt(grid->viewport()->height() - 1) > changed);

        clickCell(grid, edited, 1);
        key(Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(focused());
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "4242");
        QCOMPARE(editor->text(), QString("4242"));
        QCOMPARE(here->state(), Table::State::Edit);
        QCOMPARE(grid->verticalScrollBar()->value(), 150);

        // There: a row above the top one, one more far below, and a change
        // of a row on the screen.
        there->append();
        there->fieldByName("Name").setValue("a000");
        there->post();
        there->append();
        there->fieldByName("Name").setValue("z999");
        there->post();
        storeThere(*there, changedName, {{"N", 9999}});

        QAbstractItemModelTester tester(grid->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        here->changedOutside();
        QApplication::processEvents();

        QCOMPARE(grid->model()->rowCount(), 302);
        QCOMPARE(cell(grid, grid->rowAt(0), 0), topName);
        QVERIFY(grid->isEditing());
        QCOMPARE(focused(), editor);
        QCOMPARE(editor->text(), QString("4242"));
        QCOMPARE(grid->currentIndex().row(), edited + 1);
        QCOMPARE(cell(grid, edited + 1, 0), editedName);
        QCOMPARE(here->state(), Table::State::Edit);
        QCOMPARE(cell(grid, changed + 1, 0), changedName);
        QCOMPARE(cell(grid, changed + 1, 1), QString("9999"));
        QCOMPARE(cell(grid, 0, 0), QString("a000"));

        key(Qt::Key_Return);
        QCOMPARE(here->fieldByName("N").asInt(), 4242);
        key(Qt::Key_Down); // moving off the row stores it
        QCOMPARE(here->state(), Table::State::Browse);
        there->refresh();
        QVERIFY(there->locate("Name", editedName, false));
        QCOMPARE(there->fieldByName("N").asInt(), 4242);
    }

    // Rows all gone and come again: the grid's blank row and the selector's
    // list stay sound, and the selector shows the names stored now.
    void emptiedAndFilled() {
        for (const char* n : {"b", "d", "f"})
            addRow(*here, {{"Name", n}, {"N", 1}});
        here->first();
        auto* grid = new DBGrid(top.get());
        grid->setProperty("columns", QStringList{"Name", "N"});
        grid->setDataSource(source);
        data = std::make_unique<Table>("Data");
        define(*data, dir->filePath("Data"));
        data->create();
        data->open();
        addRow(*data, {{"Name", "f"}, {"N", 1}});
        auto* dataSource = new DataSource(*data, "DataSource", top.get());
        auto* lookup = new DBLookupComboBox(top.get());
        lookup->setProperty("dataField", "Name");
        lookup->setProperty("keyField", "Name");
        lookup->setProperty("listField", "Name");
        lookup->setSources(dataSource, source);
        top->show();
        QVERIFY(QTest::qWaitForWindowExposed(top.get()));
        QCOMPARE(lookup->currentText(), QString("f"));
        QAbstractItemModelTester gridTester(grid->model(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester listTester(lookup->model(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto names = [&] {
            QStringList out;
            for (int i = 0; i < lookup->count(); ++i)
                out << lookup->itemText(i);
            return out;
        };

        there->refresh();
        for (const char* n : {"b", "d", "f"}) {
            QVERIFY(there->locate("Name", n, false));
            there->remove();
        }
        here->changedOutside();
        QCOMPARE(grid->model()->rowCount(), 1); // the blank row where typing starts
        QCOMPARE(cell(grid, 0, 0), QString());
        QCOMPARE(names(), QStringList{});
        QCOMPARE(lookup->currentIndex(), -1);

        for (const char* n : {"c", "f", "e"})
            addRow(*there, {{"Name", n}, {"N", 2}});
        here->changedOutside();
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(cell(grid, 1, 0), QString("e"));
        QCOMPARE(names(), (QStringList{"c", "e", "f"}));
        QCOMPARE(lookup->currentText(), QString("f"));

        storeThere(*there, "e", {{"Name", "a"}});
        here->changedOutside();
        QCOMPARE(names(), (QStringList{"a", "c", "f"}));
        QCOMPARE(lookup->currentText(), QString("f"));
    }

    // The window: a dish renamed on another workstation, its ingredient rows
    // with it. The ingredient grid follows it, whichever table hears first,
    // and a rename here starts from the new name.
    void windowFollowsRenamedDish_data() {
        QTest::addColumn<bool>("recipesFirst");
        QTest::newRow("dishes told first") << false;
        QTest::newRow("ingredients told first") << true;
    }

    void windowFollowsRenamedDish() {
        QFETCH(bool, recipesFirst);
        Window w;
        TMainForm& f = *w.form;
        addProduct(f, "Свёкла", "кг", 40);
        addDish(f, "Борщ", 4, "первое");
        addDish(f, "Уха", 2, "первое");
        addIngredient(f, "Борщ", "Свёкла", 0.5);
        QVERIFY(f.DishesTbl.locate("Name", "Борщ", false));
        DBGrid* lines = w.grid("DBGrid3");
        QCOMPARE(cell(lines, 0, 0), QString("Свёкла"));

        Table dishes("Dishes"), recipes("Recipes");
        dishes.setEngine(fileEngine());
        recipes.setEngine(fileEngine());
        dishes.setTablePath(f.tablesDir() + "/Dishes");
        recipes.setTablePath(f.tablesDir() + "/Recipes");
        dishes.open();
        recipes.open();
        QVERIFY(dishes.locate("Name", "Борщ", false));
        dishes.edit();
        dishes.fieldByName("Name").setValue("Борщ зелёный");
        dishes.post();
        recipes.updateWhere("Dish", "Борщ", "Dish", Value(QString("Борщ зелёный")));

        if (recipesFirst)
            f.RecipesTbl.changedOutside();
        f.DishesTbl.changedOutside();
        if (!recipesFirst)
            f.RecipesTbl.changedOutside();
        QCOMPARE(f.DishesTbl.fieldByName("Name").asString(), QString("Борщ зелёный"));
        QCOMPARE(f.oldDishName(), QString("Борщ зелёный"));
        QCOMPARE(column(f.RecipesTbl, "Product"), QStringList{"Свёкла"});
        QCOMPARE(cell(lines, 0, 0), QString("Свёкла"));

        // Renamed here, its rows go along (from the name stored now).
        f.DishesTbl.edit();
        f.DishesTbl.fieldByName("Name").setValue("Щи");
        f.DishesTbl.post();
        QCOMPARE(allIngredients(f.tablesDir()), QStringList{"Щи/Свёкла"});
    }

    // A product renamed on another workstation, its recipes left under the
    // old name there: the selector shows the new name, the ingredient row is
    // marked as naming no product, and a rename here starts from the name
    // stored now (the recipes under the old one are not its own any more).
    void windowFollowsRenamedProduct() {
        Window w;
        TMainForm& f = *w.form;
        addProduct(f, "Свёкла", "кг", 40);
        addDish(f, "Борщ", 4, "первое");
        addIngredient(f, "Борщ", "Свёкла", 0.5);
        QVERIFY(f.ProductsTbl.locate("Name", "Свёкла", false));
        DBGrid* lines = w.grid("DBGrid3");
        QCOMPARE(lines->model()->index(0, 0).data(Qt::ToolTipRole).toString(), QString());

        Table products("Products");
        products.setEngine(fileEngine());
        products.setTablePath(f.tablesDir() + "/Products");
        products.open();
        QVERIFY(products.locate("Name", "Свёкла", false));
        products.edit();
        products.fieldByName("Name").setValue("Свёкла красная");
        products.post();
        f.ProductsTbl.changedOutside();
        auto* selector = w.get<QComboBox>("DBLookupComboBox1");
        QCOMPARE(selector->itemText(0), QString("Свёкла красная"));
        QVERIFY(lines->model()
                    ->index(0, 0)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains("нет в каталоге"));

        BoxAnswerer box("Да");
        f.ProductsTbl.edit();
        f.ProductsTbl.fieldByName("Name").setValue("Свёкла молодая");
        f.ProductsTbl.post();
        QCOMPARE(box.texts, QStringList{});
        QCOMPARE(allIngredients(f.tablesDir()), QStringList{"Борщ/Свёкла"});
    }
};

QTEST_MAIN(TestOutsideGrid)
#include "tst_outside_grid.moc"
