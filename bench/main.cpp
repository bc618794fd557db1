// The benchmark: the program's own work against plain SQLite statements doing
// the same, at three catalogue sizes; with a server, the same work with the
// tables on it against plain libpq statements.
//
//   recipes_bench [--data DIR] [--server CONNINFO [--server-cluster DIR] [--server-only]]
//                 [small|large|huge ...]
//
// CONNINFO: a superuser's connection string to a throwaway cluster (scripts/bench
// starts one), on which a database per size is made anew; DIR: its folder, for
// the cold starts (which restart it).
// Each size runs in a process of its own, so that its peak memory is its own.
#include "Dataset.h"
#include "Floor.h"
#include "FoodMain/Application.h"
#include "FoodMain/FoodMain.h"
#include "Measure.h"
#include "MenuBench.h"
#include "Rows.h"
#include "ServerBench.h"
#include "ServerLoad.h"
#include "ServerStart.h"
#include "StartBench.h"
#include "ViewBench.h"
#include "costingwindow/CostingCardWindow.h"
#include "dishmenu/DishMenuWindow.h"
#include "sqlite/SqliteEngine.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>
#include <cstdio>
#include <optional>

namespace {

void locate(Table& t, const QString& name) {
    if (!t.locate("Name", name, false))
        qFatal("no row %s", qPrintable(name));
}

// What this process has handed to write() so far, in bytes: the journal and
// the file together.
double bytesWritten() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toDouble();
    return 0;
}

// A fresh copy of the pristine tables under base/Tables.
QString copyTables(const QString& pristine, const QString& base) {
    QDir(base).removeRecursively();
    QDir().mkpath(base + "/Tables");
    for (const char* file : {"Products.db", "Dishes.db", "Recipes.db"})
        QFile::copy(pristine + "/Tables/" + file, base + "/Tables/" + file);
    return base + "/Tables";
}

// A floor's measurement, or none in the run that takes the program's own peak
// memory: there no stock widget or statement of the floors is made at all.
template <typename F> measure::Stats floorOnly(bool floors, F&& measureFloor) {
    return floors ? measureFloor() : measure::Stats{};
}

QList<Result> runSize(const QString& dataDir, const DatasetSize& size, bool floors) {
    // The measurements change the tables: they work on a fresh copy each run.
    const QString pristine = QDir(dataDir).filePath(size.name + "/pristine");
    const QString base = QDir(dataDir).filePath(size.name + "/run");
    const QString tables = copyTables(pristine, base);
    const bool huge = size.name == u"huge";
    const int reps = huge ? 9 : 15;
    QList<Result> rows;
    std::fprintf(stderr, "%s: measuring...\n", qPrintable(size.name));

    TMainForm form(base);
    form.showMaximized();
    QApplication::processEvents();
    form.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
    QApplication::processEvents();
    std::optional<Floor> floor;
    QStringList names;
    if (floors) {
        floor.emplace(tables);
        floor->showBox();
        names = floor->dishNames();
    }
    const int dishCount = form.DishesTbl.rowCount();
    QWidget* ingredients = form.findChild<QAbstractItemView*>("DBGrid3")->viewport();
    rows << Result{"switch dish, to the paint",
                   measure::timeMs(reps,
                                   [&](int i) {
                                       form.DishesTbl.moveToRow((i * 7919 + 13) % dishCount);
                                       measure::untilPainted(ingredients);
                                   }),
                   floorOnly(floors, [&] {
                       return measure::timeMs(reps, [&](int i) {
                           floor->switchTo(names[(i * 7919 + 13) % dishCount]);
                           measure::untilPainted(floor->rowsView());
                       });
                   })};

    auto* filter = form.findChild<QComboBox*>("ComboBox1");
    QWidget* dishes = form.findChild<QAbstractItemView*>("DBGrid2")->viewport();
    rows << Result{"switch category, to the paint",
                   measure::timeMs(reps,
                                   [&](int i) {
                                       const int k = 1 + i % (filter->count() - 1);
                                       filter->setCurrentIndex(k);
                                       emit filter->activated(k);
                                       measure::untilPainted(dishes);
                                   }),
                   floorOnly(floors, [&] {
                       return measure::timeMs(reps, [&](int i) {
                           floor->showCategory(filter->itemText(1 + i % (filter->count() - 1)));
                           measure::untilPainted(floor->dishesView());
                       });
                   })};
    filter->setCurrentIndex(0);
    emit filter->activated(0);
    QApplication::processEvents();

    auto* button = form.findChild<QPushButton*>("Button1");
    QWidget* memo = form.findChild<QPlainTextEdit*>("Memo1")->viewport();
    rows << Result{"estimate (50 rows), to the paint",
                   measure::timeMs(
                       reps,
                       [&](int) {
                           button->click();
                           measure::untilPainted(memo);
                       },
                       [&](int) { locate(form.DishesTbl, dataset::banquet()); }),
                   floorOnly(floors, [&] {
                       return measure::timeMs(reps, [&](int) {
                           floor->estimate(dataset::banquet());
                           measure::untilPainted(floor->boxView());
                       });
                   })};

    // Every run stores a value the row does not hold yet (SQLite writes no
    // page whose bytes stay the same): "Банкет" starts with 1 portion,
    // "Праздник" with 2.
    std::vector<double> oursWritten, floorWritten;
    double before = 0;
    rows << Result{"store a row",
                   measure::timeMs(
                       reps,
                       [&](int) {
                           before = bytesWritten();
                           form.DishesTbl.post();
                           oursWritten.push_back((bytesWritten() - before) / 1024.0);
                       },
                       [&](int i) {
                           locate(form.DishesTbl, dataset::banquet());
                           form.DishesTbl.edit();
                           form.DishesTbl.fieldByName("Portions").setValue(std::int32_t(3 + i % 7));
                       }),
                   floorOnly(floors, [&] {
                       return measure::timeMs(reps, [&](int i) {
                           before = bytesWritten();
                           floor->storePortions(dataset::holiday(), 3 + i % 7);
                           floorWritten.push_back((bytesWritten() - before) / 1024.0);
                       });
                   })};
    rows << Result{"store a row: written (journal and file)", measure::of(oursWritten),
                   measure::of(floorWritten), "KiB"};

    const int deletes = std::min(reps, dataset::specialDishes / 2);
    rows << Result{"delete dish (20 rows)",
                   measure::timeMs(
                       deletes, [&](int) { form.DishesTbl.remove(); },
                       [&](int i) { locate(form.DishesTbl, dataset::feast(i)); }),
                   floorOnly(floors, [&] {
                       return measure::timeMs(deletes, [&](int i) {
                           floor->deleteDish(dataset::feast(dataset::specialDishes / 2 + i));
                       });
                   })};

    QString name = dataset::holiday();
    auto other = [](const QString& n) {
        return n == dataset::holiday() ? dataset::holiday() + " 2" : dataset::holiday();
    };
    const auto renameOurs = measure::timeMs(
        reps, [&](int) { form.DishesTbl.post(); },
        [&](int) {
            locate(form.DishesTbl, name);
            name = other(name);
            form.DishesTbl.edit();
            form.DishesTbl.fieldByName("Name").setValue(name);
        });
    const auto renameFloor = floorOnly(floors, [&] {
        return measure::timeMs(reps, [&](int) {
            floor->renameDish(name, other(name));
            name = other(name);
        });
    });
    rows << Result{"rename dish (20 rows)", renameOurs, renameFloor};

    // The lookup's list, type-ahead in it, and a walk down the products grid.
    rows << Result{"open the product lookup's list, to the paint",
                   viewbench::lookupOpen(form, form.RecipesTbl, reps),
                   floorOnly(floors, [&] { return viewbench::lookupOpenFloor(tables, reps); })};
    rows << Result{"type-ahead, first key, to the paint",
                   viewbench::typeAhead(form, form.RecipesTbl, reps),
                   floorOnly(floors, [&] { return viewbench::typeAheadFloor(tables, reps); })};
    const int steps = 200;
    const auto walk = viewbench::gridWalk(form, form.ProductsTbl, steps);

    Catalogue& catalogue = form.tables();
    const menu::Tables menuTables{catalogue.MenuTbl, catalogue.ProductsTbl, catalogue.DishesTbl,
                                  catalogue.RecipesTbl};
    rows << Result{"open the menu of dishes, to the paint",
                   menubench::openMenu(menuTables, tables, reps),
                   floorOnly(floors, [&] { return menubench::openMenuFloor(tables, reps); })};

    // A menu of 100 dishes of 50 ingredient rows each: the shopping list
    // computed and shown, once by the menu window and once with plain statements.
    const QStringList menuDishes = menubench::addDishes(tables, 100, 50);
    // Rows another program added are keyed when the tables are next opened:
    // the window's tables, which the menu reads, are opened anew.
    for (Table* t : {&form.RecipesTbl, &form.DishesTbl, &form.ProductsTbl}) {
        t->cancel();
        t->close();
    }
    for (Table* t : {&form.ProductsTbl, &form.DishesTbl, &form.RecipesTbl})
        t->open();
    DishMenuWindow menuWindow(menuTables, tables, '.', nullptr);
    menuWindow.show();
    for (const QString& dish : menuDishes)
        menuWindow.addEntry(dish, 10);
    std::optional<menubench::Floor> menuFloor;
    QPlainTextEdit listBox;
    if (floors) {
        menuFloor.emplace(tables);
        listBox.show();
    }
    rows << Result{"menu (100 dishes x 50 rows)",
                   measure::timeMs(reps,
                                   [&](int) {
                                       menuWindow.recompute();
                                       QApplication::processEvents();
                                   }),
                   floorOnly(floors, [&] {
                       return measure::timeMs(reps, [&](int) {
                           menuFloor->shoppingList(menuDishes, 10, &listBox);
                           QApplication::processEvents();
                       });
                   })};
    if (floors && menuWindow.result().items.size() !=
                      size_t(menuFloor->shoppingList(menuDishes, 10, nullptr).size() - 2))
        qFatal("the menu's list and the floor's differ");

    // The costing card of one of those dishes (50 rows), drawn up and shown
    // by the card's window; the floor reads the same rows and products with
    // plain statements and shows their list in a text box.
    // What the rows before left in edit is dropped, and the dishes added
    // beside the form are read.
    for (Table* t : {&form.ProductsTbl, &form.DishesTbl, &form.RecipesTbl}) {
        t->cancel();
        t->refresh();
    }
    locate(form.DishesTbl, menuDishes.at(0));
    CostingCardWindow* card = form.openCostingCard();
    if (!card || card->card().lines.size() != 50)
        qFatal("the costing card of a 50-row dish is not drawn up (%s, %d lines)",
               card ? "shown" : "none", card ? int(card->card().lines.size()) : -1);
    rows << Result{"costing card (50 rows), to the paint",
                   measure::timeMs(reps,
                                   [&](int i) {
                                       card->showDish(menuDishes.at(i % menuDishes.size()));
                                       QApplication::processEvents();
                                   }),
                   floorOnly(floors, [&] {
                       return measure::timeMs(reps, [&](int i) {
                           menuFloor->shoppingList({menuDishes.at(i % menuDishes.size())}, 10,
                                                   &listBox);
                           QApplication::processEvents();
                       });
                   })};
    card->close();
    // The stock grid below holds every product at once: the peak memory is
    // taken before it.
    const double peak = measure::peakMiB();
    rows << Result{
        "Down in the products grid, per step, to the paint", walk,
        floorOnly(floors, [&] { return viewbench::gridWalkFloor(form, tables, steps); })};
    rows << Result{floors ? "peak memory, with the floors' stock widgets in the same process"
                          : "peak memory, the program alone (a run without the floors)",
                   {peak, peak, peak},
                   {},
                   "MiB"};
    return rows;
}

// The floor of a whole start: the same window without its data, its files
// opened and their headers checked, painted once.
int floorStart(const QString& tablesDir) {
    std::unique_ptr<QMainWindow> window;
    Floor::startUp(tablesDir, window);
    reportFirstPaint(window.get());
    return QApplication::exec();
}

QString cell(const measure::Stats& s, const QString& unit) {
    const int digits = s.max >= 100 ? 0 : s.max >= 10 ? 1 : 2;
    return QStringLiteral("%1 / %2 / %3 %4")
        .arg(s.min, 0, 'f', digits)
        .arg(s.median, 0, 'f', digits)
        .arg(s.max, 0, 'f', digits)
        .arg(unit);
}

void printRow(QTextStream& out, const QString& label, const Result& r) {
    out << "| " << label << " | " << r.op << " | " << cell(r.ours, r.unit) << " | ";
    if (r.floor.median > 0)
        out << cell(r.floor, r.unit) << " | "
            << QString::number(r.ours.median / r.floor.median, 'f', 2);
    else
        out << " | ";
    out << " |\n";
}

// Runs this program again with `args`, and hands back its standard output.
bool runChild(const QStringList& args, QByteArray* output) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    const bool ok = child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit &&
                    child.exitCode() == 0;
    if (output)
        *output = child.readAllStandardOutput();
    return ok;
}

// The program's start and the floor's, as whole processes, warm and cold, on
// a copy of the tables of their own, the program beside them as installed.
QList<Result> startUps(const QString& dataDir, const DatasetSize& size) {
    const QString pristine = QDir(dataDir).filePath(size.name + "/pristine");
    const QString base = QDir(dataDir).filePath(size.name + "/start");
    const QString tables = copyTables(pristine, base);
    const QString program = base + "/recipes";
    QFile::copy(QStringLiteral(RECIPES_PROGRAM), program);
    QFile::setPermissions(program, QFile::permissions(QStringLiteral(RECIPES_PROGRAM)));
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList floorArgs{"--floor-start", tables};
    const int reps = size.name == u"huge" ? 5 : 9;
    QList<Result> rows;
    for (const bool cold : {false, true}) {
        // One start untimed first, so that the warm runs find everything cached.
        startbench::firstPaint(program, {}, tables, false, 1);
        startbench::firstPaint(self, floorArgs, tables, false, 1);
        rows << Result{cold ? "start, whole process, to the first paint, tables not cached"
                            : "start, whole process, to the first paint",
                       startbench::firstPaint(program, {}, tables, cold, reps),
                       startbench::firstPaint(self, floorArgs, tables, cold, reps)};
    }
    return rows;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    titleApplication();
    QStringList args = app.arguments().mid(1);
    QString dataDir = QDir(QCoreApplication::applicationDirPath()).filePath("bench-data");
    if (const auto i = args.indexOf("--data"); i >= 0 && i + 1 < args.size()) {
        dataDir = args[i + 1];
        args.remove(i, 2);
    }
    QString server;
    if (const auto i = args.indexOf("--server"); i >= 0 && i + 1 < args.size()) {
        server = args[i + 1];
        args.remove(i, 2);
    }
    QString cluster;
    if (const auto i = args.indexOf("--server-cluster"); i >= 0 && i + 1 < args.size()) {
        cluster = args[i + 1];
        args.remove(i, 2);
    }
    const bool serverOnly = args.removeAll(QStringLiteral("--server-only")) > 0;
    QTextStream out(stdout);

    if (const auto i = args.indexOf("--server-load"); i >= 0) {
        const DatasetSize size = dataset::byName(args.value(i + 1));
        std::fprintf(stderr, "%s: loading the server...\n", qPrintable(size.name));
        const QString db = serverload::databaseName(size.name);
        serverload::load(server, db, QDir(dataDir).filePath(size.name + "/pristine/Tables"));
        // A second copy for the run that takes the program's own peak memory.
        serverload::copyDatabase(server, db, db + QStringLiteral("_alone"));
        return 0;
    }
    if (const auto i = args.indexOf("--server-child"); i >= 0) {
        const DatasetSize size = dataset::byName(args.value(i + 1));
        const bool floors = !args.contains(QStringLiteral("--program-only"));
        const QString db =
            serverload::databaseName(size.name) + (floors ? QString() : QStringLiteral("_alone"));
        const QList<Result> rows =
            serverbench::run(serverload::databaseConninfo(server, db), size, floors);
        for (const Result& r : rows)
            out << r.op << '\t' << r.unit << '\t' << r.ours.min << '\t' << r.ours.median << '\t'
                << r.ours.max << '\t' << r.floor.min << '\t' << r.floor.median << '\t'
                << r.floor.max << '\n';
        return 0;
    }
    if (const auto i = args.indexOf("--generate"); i >= 0) {
        const DatasetSize size = dataset::byName(args.value(i + 1));
        const QString pristine = QDir(dataDir).filePath(size.name + "/pristine");
        QDir().mkpath(pristine);
        std::fprintf(stderr, "%s: preparing the tables...\n", qPrintable(size.name));
        dataset::ensure(pristine, size);
        return 0;
    }
    if (const auto i = args.indexOf("--floor-start"); i >= 0)
        return floorStart(args.value(i + 1));
    if (const auto i = args.indexOf("--floor-server-start"); i >= 0)
        return serverstart::floorStart(args.value(i + 1));
    if (const auto i = args.indexOf("--child"); i >= 0) {
        const bool floors = !args.contains(QStringLiteral("--program-only"));
        const QList<Result> rows = runSize(dataDir, dataset::byName(args.value(i + 1)), floors);
        for (const Result& r : rows)
            out << r.op << '\t' << r.unit << '\t' << r.ours.min << '\t' << r.ours.median << '\t'
                << r.ours.max << '\t' << r.floor.min << '\t' << r.floor.median << '\t'
                << r.floor.max << '\n';
        return 0;
    }

    const QStringList sizes = args.isEmpty() ? QStringList{"small", "large", "huge"} : args;
    out << "| size | what the user does | program: min / median / max | "
           "floor: min / median / max | ratio of medians |\n|---|---|---:|---:|---:|\n";
    out.flush();
    const auto printLines = [&](const QString& label, const QByteArray& output) {
        for (const QString& line : QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split('\t');
            auto at = [&](int k) { return f.value(k).toDouble(); };
            printRow(out, label,
                     {f.value(0), {at(2), at(3), at(4)}, {at(5), at(6), at(7)}, f.value(1)});
        }
    };
    for (const QString& size : sizes) {
        const DatasetSize s = dataset::byName(size);
        const QString label =
            QString("%1 (%2 / %3 / %4)").arg(size).arg(s.products).arg(s.dishes).arg(s.ingredients);
        if (!runChild({"--data", dataDir, "--generate", size}, nullptr)) {
            out << "| " << label << " | failed | | | |\n";
            continue;
        }
        if (!serverOnly) {
            // The tables are made in a process of their own: the one that
            // measures never holds the memory that making them took.
            // The program's own peak memory comes from a second run that makes
            // none of the floors' stock widgets; of it only that row is kept.
            QByteArray measured, alone;
            if (!runChild({"--data", dataDir, "--child", size}, &measured) ||
                !runChild({"--data", dataDir, "--child", size, "--program-only"}, &alone)) {
                out << "| " << label << " | failed | | | |\n";
            } else {
                for (const Result& r : startUps(dataDir, s))
                    printRow(out, label, r);
                const QList<QByteArray> aloneLines = alone.trimmed().split('\n');
                printLines(label, measured + aloneLines.last() + '\n');
            }
            out.flush();
        }
        if (server.isEmpty())
            continue;
        // The server's rows: the size's catalogue loaded into a database of
        // its own (and a copy) in one process; the rows measured in another,
        // and the program's own peak memory in a third on the copy, as for
        // the files; then the starts (the cold ones restart the server: they
        // come last, so that the rows before find it as the load left it).
        const QString serverLabel = QStringLiteral("server, ") + label;
        QByteArray measured, alone;
        if (!runChild({"--data", dataDir, "--server", server, "--server-load", size}, nullptr) ||
            !runChild({"--data", dataDir, "--server", server, "--server-child", size}, &measured) ||
            !runChild(
                {"--data", dataDir, "--server", server, "--server-child", size, "--program-only"},
                &alone)) {
            out << "| " << serverLabel << " | failed | | | |\n";
            continue;
        }
        for (const Result& r : serverstart::startUps(
                 serverload::databaseConninfo(server, serverload::databaseName(size)), cluster, s))
            printRow(out, serverLabel, r);
        printLines(serverLabel, measured + alone.trimmed().split('\n').last() + '\n');
        out.flush();
    }
    return 0;
}
