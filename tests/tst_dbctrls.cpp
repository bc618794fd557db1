// The data-aware controls over bare tables, without the window: their models
// stay sound, they follow the source they are bound to and no other, and the
// grid's model reports failures instead of showing them.
#include "GuiHelpers.h"
#include "TestUtil.h"
#include "dbctrls/DBGrid.h"
#include "dbctrls/DBGridModel.h"
#include "dbctrls/DBLookupComboBox.h"
#include "dbctrls/DBNavigator.h"
#include "dbctrls/DataSource.h"
#include "sqlite/SqliteEngine.h"
#include "store/ReadBatch.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

using namespace gui;

namespace {

void makeProducts(Table& t, const QString& dir, const QString& name) {
    t.setEngine(fileEngine());
    t.setTablePath(dir + "/" + name);
    t.fieldDefs() = {{"Name", FieldType::String, 16, true},
                     {"Unit", FieldType::String, 2, true},
                     {"Price", FieldType::Currency, 0, true},
                     {"Energy", FieldType::Integer, 0, false}};
    t.indexDefs() = {{QString(), "Name", int(IndexOption::Primary) | int(IndexOption::Unique)}};
    t.create();
    t.open();
}

// The parts of a widget that were painted, from the moment it is made.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* w) { w->installEventFilter(this); }
    QRegion region;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

const QStringList productColumns = {"Name|Название продукта|272", "Unit|Ед. изм.|61|ro",
                                    "Price|Цена", "Energy|Калории"};

} // namespace

class TestDbCtrls : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Table> a, b;
    std::unique_ptr<QWidget> top;
    DataSource* srcA = nullptr;
    DataSource* srcB = nullptr;

    DBGrid* newGrid(const QStringList& columns) {
        auto* grid = new DBGrid(top.get());
        grid->setProperty("columns", columns);
        return grid;
    }

private slots:
    void init() {
        a = std::make_unique<Table>("TableA");
        b = std::make_unique<Table>("TableB");
        dir = std::make_unique<QTemporaryDir>();
        makeProducts(*a, dir->path(), "Alpha");
        makeProducts(*b, dir->path(), "Beta");
        top = std::make_unique<QWidget>();
        srcA = new DataSource(*a, "SrcA", top.get());
        srcB = new DataSource(*b, "SrcB", top.get());
        for (const char* n : {"Мука", "Соль", "Яйцо"})
            addRow(*a, {{"Name", n}, {"Unit", "кг"}, {"Price", 1.0}});
        addRow(*b, {{"Name", "Чай"}, {"Unit", "уп"}, {"Price", 2.0}});
        a->first();
    }
    void cleanup() {
        top.reset();
        a.reset();
        b.reset();
        dir.reset();
    }

    // What a source emits for each operation, in order.
    void sourceSignals() {
        QSignalSpy inserted(srcA, &DataSource::rowInserted);
        QSignalSpy aboutToInsert(srcA, &DataSource::rowAboutToBeInserted);
        QSignalSpy state(srcA, &DataSource::stateChanged);
        QSignalSpy current(srcA, &DataSource::currentChanged);
        QSignalSpy changed(srcA, &DataSource::rowChanged);
        QSignalSpy removed(srcA, &DataSource::rowRemoved);
        a->next();
        QCOMPARE(current.count(), 1);
        a->insert();
        QCOMPARE(aboutToInsert.count(), 1);
        QCOMPARE(aboutToInsert.first().first().toInt(), 1);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(state.count(), 1);
        a->fieldByName("Name").setValue("Вода");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toInt(), 1); // the row
        QCOMPARE(changed.first().at(1).toInt(), 0); // the field
        a->cancel();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(state.count(), 2);
    }

    // Every model of the controls stays sound through the table's operations.
    void modelsStaySound() {
        DBGrid* grid = newGrid(productColumns);
        grid->setDataSource(srcA);
        auto* lookup = new DBLookupComboBox(top.get());
        lookup->setProperty("dataField", "Name");
        lookup->setProperty("keyField", "Name");
        lookup->setProperty("listField", "Name");
        lookup->setSources(srcB, srcA);
        QAbstractItemModelTester gridTester(grid->model(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester listTester(lookup->model(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        a->insert();
        a->fieldByName("Name").setValue("Вода");
        a->fieldByName("Unit").setValue("л");
        a->fieldByName("Price").setValue(0.5);
        a->post();
        a->first();
        a->next();
        a->remove(); // Мука
        a->append();
        a->cancel();
        a->setFilter("Unit", "л");
        a->setFiltered(true);
        a->setFiltered(false);
        a->refresh();
        QCOMPARE(column(*a, "Name"), QStringList({"Вода", "Соль", "Яйцо"}));
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(lookup->model()->rowCount(), 3);
        QCOMPARE(lookup->model()->index(0, 0).data().toString(), QString("Вода"));
    }

    // A price shows as the estimate counts it, so that what is on screen is
    // what is summed: two to four decimals.
    void moneyShownAsCounted_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("shown");
        QTest::newRow("kopecks") << 52.4 << "52.40";
        QTest::newRow("three decimals") << 52.405 << "52.405";
        QTest::newRow("four decimals") << 0.0125 << "0.0125";
        QTest::newRow("whole") << 40.0 << "40.00";
    }
    void moneyShownAsCounted() {
        QFETCH(double, price);
        QFETCH(QString, shown);
        DBGrid* grid = newGrid(productColumns);
        grid->setDataSource(srcA);
        a->first();
        a->edit();
        a->fieldByName("Price").setValue(price);
        a->post();
        const QChar decimal = grid->gridModel()->decimal();
        QCOMPARE(cell(grid, a->currentRow(), 2), QString(shown).replace(u'.', decimal));
    }

    // A control bound anew follows the new source alone, and leaves no model
    // or selection model of the old binding behind.
    void rebindingLeavesNothingBehind() {
        DBGrid* grid = newGrid(productColumns);
        grid->setDataSource(srcA);
        auto* nav = new DBNavigator(top.get());
        nav->setDataSource(srcA);
        const auto selections = grid->findChildren<QItemSelectionModel*>().size();
        grid->setDataSource(srcB);
        nav->setDataSource(srcB);
        QCOMPARE(grid->model()->rowCount(), 1);
        a->insert(); // the old source: nothing of it reaches the controls
        QCOMPARE(grid->model()->rowCount(), 1);
        QVERIFY(!nav->button(DBNavigator::Button::Post)->isEnabled());
        a->cancel();
        b->insert();
        QCOMPARE(grid->model()->rowCount(), 2);
        QVERIFY(nav->button(DBNavigator::Button::Post)->isEnabled());
        b->cancel();
        QCOMPARE(grid->findChildren<QItemSelectionModel*>().size(), selections);
        QCOMPARE(selections, 1); // shared by the view and its headers
        QCOMPARE(grid->findChildren<DBGridModel*>().size(), 1);
    }

    // A column naming a field the table lacks is reported; a malformed column
    // item is refused when the grid is bound.
    void columnConfiguration() {
        QTest::ignoreMessage(QtWarningMsg, "SrcA: Field 'Prise' not found");
        DBGrid* grid = newGrid({"Name|Название", "Prise|Цена"});
        grid->setDataSource(srcA);
        QCOMPARE(grid->gridModel()->missingFields(), QStringList{"Prise"});
        QCOMPARE(grid->gridModel()->columnCount(), 2);
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QString());

        DBGrid* bad = newGrid({"Name|Название|wide"});
        QCOMPARE(errorOf([&] { bad->setDataSource(srcA); }),
                 QString("Invalid grid column 'Name|Название|wide'"));
    }

    // The model refuses a value without a dialog: it says why, and the row
    // keeps its value. The grid over it shows the reason once.
    void modelReportsInsteadOfShowing() {
        DBGridModel model(srcA, GridColumn::parse(productColumns), nullptr);
        QSignalSpy failed(&model, &DBGridModel::editFailed);
        QVERIFY(!model.setData(model.index(0, 3), "12x", Qt::EditRole));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), QString("'12x' is not a valid integer value"));
        QCOMPARE(a->fieldByName("Energy").isNull(), true);
        QVERIFY(model.setData(model.index(0, 3), "120", Qt::EditRole));
        QCOMPARE(a->fieldByName("Energy").asInt(), 120);

        DBGrid* grid = newGrid(productColumns);
        grid->setDataSource(srcA);
        top->show();
        QVERIFY(QTest::qWaitForWindowExposed(top.get()));
        top->activateWindow();
        BoxAnswerer box("OK");
        clickCell(grid, 0, 3);
        typeText("-");
        key(Qt::Key_Return);
        QCOMPARE(box.texts, QStringList{"'-' is not a valid integer value."});
    }

    // The editor takes the field's size, type and separator from the model:
    // what it cannot take stays as typed, and the note beside it says why.
    void editorFollowsTheField_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("told"); // what the note beside the cell says
        QTest::newRow("name past 16")
            << 0 << "Масло подсолнечное"
            << "Масло подсолнечное"
            << "Текст в поле «Название продукта» — не длиннее 16 знаков, а набрано 18.";
        QTest::newRow("name of 16") << 0 << "Масло подсолнечн"
                                    << "Масло подсолнечн" << QString();
        QTest::newRow("price takes either separator") << 2 << "1,5"
                                                      << "1.5" << QString();
        QTest::newRow("calories take no letters")
            << 3 << "1a2"
            << "1a2"
            << "В поле «Калории» вводится целое число: знак «a» не принимается.";
    }
    void editorFollowsTheField() {
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, told);
        DBGrid* grid = newGrid(productColumns);
        grid->setDataSource(srcA);
        top->show();
        QVERIFY(QTest::qWaitForWindowExposed(top.get()));
        top->activateWindow();
        clickCell(grid, 0, col);
        BoxAnswerer box("OK");
        for (QChar c : typed) {
            QTRY_VERIFY(focused() == grid || grid->isAncestorOf(focused()));
            typeText(QString(c));
        }
        auto* editor = grid->findChild<QLineEdit*>("FieldEditor");
        QVERIFY(editor);
        QCOMPARE(editor->text(), shown);
        QCOMPARE(refusalNote(grid), told);
        // No box: it would take the keys typed after the refused one.
        QCOMPARE(box.texts, QStringList());
    }

    // The tables belong to an owner that outlives the window: after the
    // window has gone they are open, usable, and no handler of it runs.
    // A move repaints the row marks that changed and the cells that lose
    // and gain the current cell, not the whole grid; an edit turns the mark.
    void moveRepaintsWhatChanged_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("marked"); // row headers repainted
        QTest::addColumn<int>("markRow");       // where the mark is after
        QTest::addColumn<QString>("mark");
        QTest::addColumn<int>("untouched"); // a row whose cells are not repainted, or -1
        QTest::newRow("down") << "down" << QList<int>{0, 1} << 1 << "▶" << 2;
        QTest::newRow("up") << "up" << QList<int>{1, 2} << 1 << "▶" << 0;
        QTest::newRow("edit") << "edit" << QList<int>{2} << 2 << "I" << -1;
    }
    void moveRepaintsWhatChanged() {
        QFETCH(QString, action);
        QFETCH(QList<int>, marked);
        QFETCH(int, markRow);
        QFETCH(QString, mark);
        QFETCH(int, untouched);
        DBGrid* grid = newGrid(productColumns);
        grid->setDataSource(srcA);
        grid->resize(500, 300);
        top->resize(520, 320);
        top->show();
        QVERIFY(QTest::qWaitForWindowExposed(top.get()));
        if (action == "up")
            a->moveToRow(2);
        grid->setFocus();
        QApplication::processEvents();
        QHeaderView* rows = grid->verticalHeader();
        PaintLog cells(grid->viewport()), marks(rows->viewport());
        if (action == "edit") {
            a->moveToRow(2);
            QApplication::processEvents();
            marks.region = {};
            a->edit();
        } else {
            QTest::keyClick(grid, action == "down" ? Qt::Key_Down : Qt::Key_Up);
        }
        QTRY_VERIFY(!marks.region.isEmpty());
        QApplication::processEvents();
        QCOMPARE(grid->indicator(markRow), mark);
        for (int r = 0; r < a->rowCount(); ++r)
            if (r != markRow)
                QCOMPARE(grid->indicator(r), QString());
        for (int r : marked) {
            const QRect section(0, rows->sectionViewportPosition(r), rows->viewport()->width(),
                                rows->sectionSize(r));
            QVERIFY2(QRegion(section).subtracted(marks.region).isEmpty(),
                     qPrintable(QString::number(r)));
        }
        if (untouched >= 0) {
            QVERIFY(!cells.region.isEmpty());
            QVERIFY(!cells.region.intersects(grid->visualRect(grid->model()->index(untouched, 0))));
        }
    }

    // The reads of one batch share one read lock of the file, which another
    // program's write waits for, and which the batch lets go of; inside a
    // change being stored, and on a closed table, it begins nothing.
    void readBatchHoldsOneReadLock() {
        a->refresh(); // nothing read yet: the batch reads from the file
        {
            ReadBatch batch(a.get());
            QVERIFY(batch.active());
            QCOMPARE(a->rowValue(1, 0).asString(), QString("Соль"));
            QVERIFY(!sqlOn(a->fileName(), "UPDATE Alpha SET Price = 3"));
        }
        QVERIFY(sqlOn(a->fileName(), "UPDATE Alpha SET Price = 3"));

        bool innerActive = true;
        EventConnection reading =
            a->AfterPost.listen([&](Table& t) { innerActive = ReadBatch(&t).active(); });
        a->first();
        a->edit();
        a->fieldByName("Price").setValue(4.0);
        a->post();
        reading.disconnect();
        QVERIFY(!innerActive);
        // The post was stored on its own: another program can write at once.
        QVERIFY(sqlOn(a->fileName(), "UPDATE Alpha SET Energy = 1"));
        a->refresh();
        a->first();
        QCOMPARE(a->fieldByName("Price").asDouble(), 4.0);

        b->close();
        QVERIFY(!ReadBatch(b.get()).active());
        QVERIFY(!ReadBatch(static_cast<const Table*>(nullptr)).active());
    }

    // The catalogue outlives a window that showed it: its tables stay open,
    // a move reaches none of the window's handlers, and the catalogue's own
    // rules go on (the ingredient view follows the dish).
    void tablesOutliveTheWindow() {
        QTemporaryDir base;
        auto tables = std::make_shared<Catalogue>(fileEngine());
        {
            TMainForm form(tables, base.path());
            addDish(form, "Борщ", 8, "первое");
            addIngredient(form, "Борщ", "Свёкла", 0.5);
            addDish(form, "Щи", 6, "первое");
            QCOMPARE(&form.DishesTbl, &tables->DishesTbl);
        }
        QVERIFY(tables->DishesTbl.isOpen());
        tables->DishesTbl.first();
        QCOMPARE(tables->oldDishName(), QString("Борщ"));
        QCOMPARE(tables->RecipesTbl.rowCount(), 1);
        tables->DishesTbl.next();
        QCOMPARE(tables->DishesTbl.fieldByName("Name").asString(), QString("Щи"));
        QCOMPARE(tables->oldDishName(), QString("Щи"));
        QCOMPARE(tables->RecipesTbl.rowCount(), 0);
    }
};

QTEST_MAIN(TestDbCtrls)
#include "tst_dbctrls.moc"
