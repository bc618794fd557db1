/*
 * Times a list of user operations twice, through the program's own tables and form on the server
 * and through a PgFloor, and returns a row of figures for each. ServerWindow builds the form and
 * keeps the ingredient rows in step with the dishes; run() drives it by calling the tables and by
 * clicking and signalling its controls. One form and one floor last from the dish switch to the
 * end, so filters, stored portions, deleted dishes and changed names carry over from one
 * measurement to the next, and the order of the measurements matters. WalMeter reads the server's
 * log position on a connection of its own.
 */
#include "ServerBench.h"

#include "Dataset.h"
#include "Measure.h"
#include "PgFloor.h"
#include "ServerMenu.h"
#include "ViewBench.h"
#include "dbctrls/DataSource.h"
#include "errors/DatabaseError.h"
#include "kitchen/Definitions.h"
#include "kitchen/DishLines.h"
#include "kitchen/TableRows.h"
#include "pg/ServerEngine.h"
#include "store/Table.h"
#include "ui_FoodMain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <cstdio>
#include <libpq-fe.h>
#include <optional>

namespace serverbench {

namespace {

using kitchen::dish::Name;
using kitchen::recipe::Dish;

// The main window's form over the three tables on the server: its grids and
// lookup bound as the main window binds them, and its handlers for the
// dishes and their ingredient rows.
class ServerWindow {
public:
    // The tables are opened last, once they are defined and their sources, grids and listeners are
    // in place. The final dishScrolled() is called by hand, so the ingredient rows match the first
    // dish whatever the opens themselves have signalled.
    explicit ServerWindow(const QString& conninfo) : engine_(connectServer(conninfo)) {
        define(products, QStringLiteral("Products"), kitchen::productFields(),
               kitchen::productIndexes());
        define(dishes, QStringLiteral("Dishes"), kitchen::dishFields(), kitchen::dishIndexes());
        define(recipes, QStringLiteral("Recipes"), kitchen::recipeFields(),
               kitchen::recipeIndexes());
        // Filtering is switched on once and stays on: from here on only the filter's value
        // changes, in dishScrolled() and dishPosted().
        recipes.setFiltered(true);
        // Chained so that all three tables work in the same transactions: the ingredient rows
        // changed by dishPosted() and killRecipes() then belong to the dish's own post or delete.
        dishes.shareTransactionsOf(&products);
        recipes.shareTransactionsOf(&dishes);
        productsSrc_ =
            std::make_unique<DataSource>(products, QStringLiteral("ProductsSrc"), nullptr);
        dishesSrc_ = std::make_unique<DataSource>(dishes, QStringLiteral("DishesSrc"), nullptr);
        recipesSrc_ = std::make_unique<DataSource>(recipes, QStringLiteral("RecipesSrc"), nullptr);
        window_ = std::make_unique<QMainWindow>();
        ui.setupUi(window_.get());
        ui.DBGrid1->setDataSource(productsSrc_.get());
        ui.DBGrid2->setDataSource(dishesSrc_.get());
        ui.DBGrid3->setDataSource(recipesSrc_.get());
        ui.DBNavigator3->setDataSource(productsSrc_.get());
        ui.DBNavigator1->setDataSource(dishesSrc_.get());
        ui.DBNavigator2->setDataSource(recipesSrc_.get());
        ui.DBLookupComboBox1->setSources(recipesSrc_.get(), productsSrc_.get());
        listeners_.push_back(dishes.AfterScroll.listen([this](Table&) { dishScrolled(); }));
        // dishPosted() leaves the old name and the filter on the posted dish. When the post has
        // left another row current, dishScrolled() sets both again from that row, or the
        // ingredients shown would be those of the wrong dish.
        listeners_.push_back(dishes.AfterPost.listen([this](Table& t) {
            dishPosted();
            if (!t.postedRowIsCurrent())
                dishScrolled();
        }));
        // Before the delete, while the dish's stored name can still be read from its row.
        listeners_.push_back(dishes.BeforeDelete.listen([this](Table&) { killRecipes(); }));
        // Qt emits activated for a user's choice, not for setCurrentIndex(), so run() has to emit
        // it itself after setting the index.
        QObject::connect(ui.ComboBox1, &QComboBox::activated, window_.get(),
                         [this] { categoryChosen(); });
        QObject::connect(ui.Button1, &QPushButton::clicked, window_.get(), [this] { estimate(); });
        for (Table* t : {&products, &dishes, &recipes})
            t->open();
        dishScrolled();
        ui.PageControl1->setCurrentIndex(1);
    }
    // The window goes first, while the sources and tables its controls are bound to still exist.
    // The listeners, whose lambdas hold `this`, go next, before the members they use.
    ~ServerWindow() {
        window_.reset();
        listeners_.clear();
    }
    ServerWindow(const ServerWindow&) = delete;
    ServerWindow& operator=(const ServerWindow&) = delete;

    QMainWindow& window() { return *window_; }
    TableEngine& engine() { return *engine_; }

private:
    // Declared ahead of the tables, and so destroyed after them: define() hands it to each of them
    // by reference.
    std::unique_ptr<TableEngine> engine_;

public:
    Table products{QStringLiteral("ProductsTbl")};
    Table dishes{QStringLiteral("DishesTbl")};
    Table recipes{QStringLiteral("RecipesTbl")};
    Ui::TMainForm ui;

private:
    // The path has to be formed as in the loader, "/server/" and the table's name, for the tables
    // opened here to be the ones loaded there.
    void define(Table& t, const QString& name, std::vector<FieldDef> fields,
                std::vector<IndexDef> indexes) {
        t.setEngine(*engine_);
        t.setTablePath(QStringLiteral("/server/") + name);
        t.fieldDefs() = std::move(fields);
        t.indexDefs() = std::move(indexes);
    }
    // Remembers the current dish's name, by which dishPosted() later recognises a rename, and
    // filters the ingredient rows to it.
    void dishScrolled() {
        try {
            oldDishName_ = dishes.fieldByName(Name).asString();
        } catch (const DatabaseError&) {
            // A name that cannot be read counts as empty, and dishPosted() moves no rows for an
            // empty old name.
            oldDishName_.clear();
        }
        recipes.setFilter(Dish, oldDishName_);
    }
    // A new name moves the dish's rows to it, in the dish's post.
    void dishPosted() {
        const QString newName = dishes.postedValue(Name).asString();
        // With "Soup" remembered and "Stew" posted, the rows under "Soup" go to "Stew". A dish
        // that had no name before has no rows to move, and a post that leaves the name alone moves
        // nothing.
        if (!oldDishName_.isEmpty() && oldDishName_ != newName) {
            // Moving the rows would take them from a second dish that uses them too, so the run
            // stops instead.
            if (dishes.caseTwin(Name, oldDishName_, Value(newName)) &&
                recipes.caseTwin(Dish, oldDishName_))
                qFatal("a dish of the benchmark shares its rows");
            recipes.updateWhere(Dish, oldDishName_, Dish, newName);
            recipes.cancel();
        }
        // Also reached when the old name was empty: no rows were moved then, but the filter must
        // still follow the new name.
        if (newName != oldDishName_) {
            oldDishName_ = newName;
            recipes.setFilter(Dish, newName);
        }
    }
    // The dish's rows go in the dish's delete.
    void killRecipes() {
        // The stored name rather than the field's present value: ingredient rows change their dish
        // only in a post, so until then they are found under the stored name.
        const Value stored = dishes.storedValue(dishes.fieldByName(Name).index());
        const QString name = stored.isNull() ? QString() : stored.asString();
        // Rows that another dish shares stay for that dish; only the dish itself is deleted then.
        const bool shared = !name.isEmpty() && dishes.caseTwin(Name, name, Value(name)) &&
                            recipes.caseTwin(Dish, name);
        if (!shared)
            recipes.removeWhere(Dish, name);
    }
    // Filtering is off while the text changes, so the table is not filtered by a half-made choice.
    // Entry 0 stands for no category: its text is set too, but the filter stays off and every dish
    // shows.
    void categoryChosen() {
        dishes.setFiltered(false);
        dishes.setFilter(kitchen::dish::Category, ui.ComboBox1->currentText());
        dishes.setFiltered(ui.ComboBox1->currentIndex() > 0);
    }
    // Works on the current dish, so the caller has to locate it first. The inner block ends
    // `rows`, and with it whatever it holds on the three tables, before the report's text is made.
    void estimate() {
        const std::int32_t portions = dishes.fieldByName(kitchen::dish::Portions).asInt();
        kitchen::DishLines lines(portions, std::int16_t(ui.UpDown1->position()), '.');
        {
            kitchen::ReportRows rows(dishes, recipes, products);
            lines.walk(rows);
        }
        ui.Memo1->setPlainText(lines.estimate().report().join(u'\n'));
    }

    std::unique_ptr<DataSource> productsSrc_, dishesSrc_, recipesSrc_;
    std::unique_ptr<QMainWindow> window_;
    std::vector<EventConnection> listeners_;
    // The name the current dish's ingredient rows are stored under. It must change together with
    // the recipes filter, as dishScrolled() and dishPosted() see to.
    QString oldDishName_;
};

// Makes the named row current. A missing row ends the run, since the step that follows would
// otherwise be timed on some other row.
void locate(Table& t, const QString& name) {
    if (!t.locate(QStringLiteral("Name"), name, false))
        qFatal("no row %s", qPrintable(name));
}

// The callable is not run without floors, so it may use the optional `floor` unchecked; the row
// then gets default figures in the floor's place.
template <typename F> measure::Stats floorOnly(bool floors, F&& measureFloor) {
    return floors ? measureFloor() : measure::Stats{};
}

// Waits until the window is exposed, because the measurements that follow wait for paints, which a
// window not yet on screen does not get.
void showWindow(QMainWindow& w) {
    w.showMaximized();
    if (!QTest::qWaitForWindowExposed(&w))
        qFatal("the window did not show");
}

// The server's write-ahead log, in bytes: what a commit made it write.
class WalMeter {
public:
    // A separate connection, so that reading the position does not pass through the connections
    // being measured.
    explicit WalMeter(const QString& conninfo) : conn_(PQconnectdb(conninfo.toUtf8().constData())) {
        if (PQstatus(conn_.get()) != CONNECTION_OK)
            qFatal("cannot connect: %s", PQerrorMessage(conn_.get()));
    }
    // Counts bytes from the log's beginning, so only the difference of two readings has a meaning:
    // 1056768 after 1048576 is 8192 bytes, or 8 KiB. The log is the whole server's, so other
    // sessions' writes between the readings are counted as well.
    double position() {
        const std::unique_ptr<PGresult, decltype(&PQclear)> r(
            PQexec(conn_.get(), "SELECT pg_wal_lsn_diff(pg_current_wal_insert_lsn(), '0/0')"),
            &PQclear);
        return QByteArray(PQgetvalue(r.get(), 0, 0)).toDouble();
    }

private:
    struct Closer {
        void operator()(PGconn* c) const { PQfinish(c); }
    };
    std::unique_ptr<PGconn, Closer> conn_;
};

} // namespace

QList<Result> run(const QString& conninfo, const DatasetSize& size, bool floors) {
    const bool huge = size.name == u"huge";
    // An odd number in both cases, so the repetitions have a middle one.
    const int reps = huge ? 9 : 15;
    QList<Result> rows;
    std::fprintf(stderr, "%s on the server: measuring...\n", qPrintable(size.name));

    // The tables opened and the window shown, from the connection to the
    // first paint of the grids, in this process (the whole process's start
    // with --server is ServerStart's).
    std::optional<ServerWindow> form;
    // The second callback prepares a repetition and runs before it, outside the time taken. That
    // is why the form of the last repetition is still there afterwards: the rest of run() works on
    // it.
    const auto openOurs = measure::timeMs(
        reps,
        [&](int) {
            form.emplace(conninfo);
            showWindow(form->window());
            measure::untilPainted(form->ui.DBGrid3->viewport());
        },
        [&](int) {
            // Closing the previous window, and handling the events this leaves behind, must not
            // count towards the next opening.
            form.reset();
            QApplication::processEvents();
        });
    // Uses the same form without data sources, so its grids stay empty while firstScreens() reads
    // and shows the rows in the floor's own widgets. This PgFloor ends with the lambda; the later
    // measurements get another.
    const auto openFloor = floorOnly(floors, [&] {
        std::optional<PgFloor> f;
        std::optional<QMainWindow> w;
        std::optional<Ui::TMainForm> ui;
        return measure::timeMs(
            reps,
            [&](int) {
                f.emplace(conninfo);
                f->firstScreens();
                w.emplace();
                ui.emplace();
                ui->setupUi(&*w);
                ui->PageControl1->setCurrentIndex(1);
                showWindow(*w);
                measure::untilPainted(ui->DBGrid3->viewport());
            },
            [&](int) {
                w.reset();
                f.reset();
                QApplication::processEvents();
            });
    });
    rows << Result{"open: connect, open the tables, to the window's first paint", openOurs,
                   openFloor};

    // Stays empty without floors, so it may be used only under `floors` or inside floorOnly().
    std::optional<PgFloor> floor;
    QStringList names;
    if (floors) {
        floor.emplace(conninfo);
        floor->showBox();
        names = floor->dishNames();
    }
    // The floor reads the dish names once; the program's own moves go by row.
    const int dishCount = form->dishes.rowCount();
    QWidget* ingredients = form->ui.DBGrid3->viewport();
    rows << Result{"switch dish, to the paint",
                   measure::timeMs(reps,
                                   [&](int i) {
                                       // The stride scatters the moves over the table instead of
                                       // going to a neighbour. With 1000 dishes, i = 0, 1, 2 give
                                       // rows 13, 932 and 851. The floor uses the same formula on
                                       // its list of names, which is in the table's order.
                                       form->dishes.moveToRow((i * 7919 + 13) % dishCount);
                                       measure::untilPainted(ingredients);
                                   }),
                   floorOnly(floors, [&] {
                       return measure::timeMs(reps, [&](int i) {
                           floor->switchTo(names[(i * 7919 + 13) % dishCount]);
                           measure::untilPainted(floor->rowsView());
                       });
                   })};

    QComboBox* filter = form->ui.ComboBox1;
    QWidget* dishesView = form->ui.DBGrid2->viewport();
    rows << Result{"switch category, to the paint",
                   measure::timeMs(reps,
                                   [&](int i) {
                                       // Leaves out entry 0, which means no category: with 6
                                       // entries, k runs 1, 2, 3, 4, 5 and then 1 again. The list
                                       // needs at least two entries for the remainder to exist.
                                       const int k = 1 + i % (filter->count() - 1);
                                       // The index has to be set before the signal, as
                                       // categoryChosen() reads the box's current text and index.
                                       filter->setCurrentIndex(k);
                                       emit filter->activated(k);
                                       measure::untilPainted(dishesView);
                                   }),
                   floorOnly(floors, [&] {
                       return measure::timeMs(reps, [&](int i) {
                           floor->showCategory(filter->itemText(1 + i % (filter->count() - 1)));
                           measure::untilPainted(floor->dishesView());
                       });
                   })};
    // Back to all dishes: the steps below locate dishes by name, whatever their category.
    filter->setCurrentIndex(0);
    emit filter->activated(0);
    QApplication::processEvents();

    QWidget* memo = form->ui.Memo1->viewport();
    // The dish is located in the untimed step, so the time covers the click, the estimate made in
    // its handler, and the paint.
    rows << Result{"estimate (50 rows), to the paint",
                   measure::timeMs(
                       reps,
                       [&](int) {
                           form->ui.Button1->click();
                           measure::untilPainted(memo);
                       },
                       [&](int) { locate(form->dishes, dataset::banquet()); }),
                   floorOnly(floors, [&] {
                       return measure::timeMs(reps, [&](int) {
                           floor->estimate(dataset::banquet());
                           measure::untilPainted(floor->boxView());
                       });
                   })};
    // Checks that both sides did the same amount of work by comparing the number of line breaks. A
    // difference is only reported on stderr, and the run goes on.
    if (floors && form->ui.Memo1->toPlainText().count(u'\n') !=
                      floor->estimate(dataset::banquet()).join(u'\n').count(u'\n'))
        std::fprintf(stderr, "the estimate's lines and the floor's differ in number\n");

    WalMeter wal(conninfo);
    std::vector<double> oursWal, floorWal;
    double before = 0;
    Table& dishes = form->dishes;
    // Only the post is timed; finding the row and opening the edit belong to the preparation. The
    // portions go 3, 4 and so on to 9, then 3 again, so successive posts store different values.
    // Both sides read the log's position inside the timed step, so that query is in both times.
    rows << Result{"store a row",
                   measure::timeMs(
                       reps,
                       [&](int) {
                           dishes.post();
                           oursWal.push_back((wal.position() - before) / 1024.0);
                       },
                       [&](int i) {
                           locate(dishes, dataset::banquet());
                           dishes.edit();
                           dishes.fieldByName("Portions").setValue(std::int32_t(3 + i % 7));
                           // Read last, so that nothing the locate or the edit may write is
                           // counted as the post's.
                           before = wal.position();
                       }),
                   floorOnly(floors, [&] {
                       return measure::timeMs(
                           reps,
                           [&](int i) {
                               // Another dish than the one the program's side stores, so the two
                               // sides do not update the same row.
                               floor->storePortions(dataset::holiday(), 3 + i % 7);
                               floorWal.push_back((wal.position() - before) / 1024.0);
                           },
                           [&](int) { before = wal.position(); });
                   })};
    rows << Result{"store a row: write-ahead log written", measure::of(oursWal),
                   measure::of(floorWal), "KiB"};
    // The floor's changes reach the program as another workstation's: it
    // hears of them (and reads the dishes anew) before going on.
    QTest::qWait(300);

    // A dish can be deleted only once, so the special dishes are split: the program takes the
    // first half and the floor the second. Were there 20 of them and 15 repetitions, each side
    // would delete 10, numbers 0 to 9 and 10 to 19. The program's side removes the ingredient rows
    // through killRecipes().
    const int deletes = std::min(reps, dataset::specialDishes / 2);
    rows << Result{"delete dish (20 rows)",
                   measure::timeMs(
                       deletes, [&](int) { dishes.remove(); },
                       [&](int i) { locate(dishes, dataset::feast(i)); }),
                   floorOnly(floors, [&] {
                       return measure::timeMs(deletes, [&](int i) {
                           floor->deleteDish(dataset::feast(dataset::specialDishes / 2 + i));
                       });
                   })};

    // The name the dish has at present. Both sides switch it back and forth between two names, and
    // the floor carries on from whichever one the program's last post left.
    QString name = dataset::holiday();
    auto other = [](const QString& n) {
        return n == dataset::holiday() ? dataset::holiday() + " 2" : dataset::holiday();
    };
    const auto renameOurs = measure::timeMs(
        reps, [&](int) { dishes.post(); },
        [&](int) {
            // Located by the old name before `name` changes. The post timed above then includes
            // dishPosted() moving the ingredient rows.
            locate(dishes, name);
            name = other(name);
            dishes.edit();
            dishes.fieldByName("Name").setValue(name);
        });
    const auto renameFloor = floorOnly(floors, [&] {
        return measure::timeMs(reps, [&](int) {
            floor->renameDish(name, other(name));
            name = other(name);
        });
    });
    rows << Result{"rename dish (20 rows)", renameOurs, renameFloor};

    QMainWindow& window = form->window();
    QStringList productNames;
    if (floors)
        productNames = floor->productNames();
    rows << Result{"open the product lookup's list, to the paint",
                   viewbench::lookupOpen(window, form->recipes, reps), floorOnly(floors, [&] {
                       return viewbench::lookupOpenStock(productNames, reps);
                   })};
    rows << Result{"type-ahead, first key, to the paint",
                   viewbench::typeAhead(window, form->recipes, reps), floorOnly(floors, [&] {
                       return viewbench::typeAheadStock(
                           productNames, reps,
                           [&](const QString& letter) { return floor->firstProduct(letter); });
                   })};
    const int steps = 200;
    // Walked before the peak memory is read, though its row is added only after it, beside the
    // stock grid's.
    const auto walk = viewbench::gridWalk(window, form->products, steps);
    rows << servermenu::rows(conninfo, form->products, form->dishes, form->recipes, reps, floors);
    // The stock grid below holds every product at once: the peak memory is
    // taken before it.
    const double peak = measure::peakMiB();
    rows << Result{"Down in the products grid, per step, to the paint", walk,
                   floorOnly(floors, [&] {
                       return viewbench::gridWalkStock(
                           window, floor->productRows(viewbench::gridFields(window)), steps);
                   })};
    // A single reading fills all three figures, and the floor's are left at their defaults. The
    // label depends on `floors` because one process holds both sides' widgets, so the two kinds of
    // run are not comparable.
    rows << Result{floors ? "peak memory, with the floors' stock widgets in the same process"
                          : "peak memory, the program alone (a run without the floors)",
                   {peak, peak, peak},
                   {},
                   "MiB"};
    return rows;
}

} // namespace serverbench
