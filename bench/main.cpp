// The benchmark: the program's own work against plain SQLite statements doing
// the same, at three catalogue sizes.
//
//   recipes_bench [--data DIR] [small|large|huge ...]
//
// Each size runs in a process of its own, so that its peak memory is its own.
#include "Application.h"
#include "Dataset.h"
#include "DishMenuWindow.h"
#include "Floor.h"
#include "FoodMain.h"
#include "Measure.h"
#include "MenuBench.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTextStream>
#include <cstdio>

namespace {

struct Result {
    QString op;
    double ours;
    double floor;
};

const QStringList operations = {"start-up",
                                "switch dish",
                                "estimate (50 rows)",
                                "store a row",
                                "delete dish (20 rows)",
                                "rename dish (20 rows)",
                                "menu (100 dishes x 50 rows)"};

void locate(Table& t, const QString& name) {
    if (!t.locate("Name", name, false))
        qFatal("no row %s", qPrintable(name));
}

QList<Result> runSize(const QString& dataDir, const DatasetSize& size) {
    // The measurements change the tables: they work on a fresh copy each run.
    const QString pristine = QDir(dataDir).filePath(size.name + "/pristine");
    const QString base = QDir(dataDir).filePath(size.name + "/run");
    QDir().mkpath(pristine);
    std::fprintf(stderr, "%s: preparing the tables...\n", qPrintable(size.name));
    dataset::ensure(pristine, size);
    QDir(base).removeRecursively();
    QDir().mkpath(base + "/Tables");
    for (const char* file : {"Products.db", "Dishes.db", "Recipes.db"})
        QFile::copy(pristine + "/Tables/" + file, base + "/Tables/" + file);
    const QString tables = base + "/Tables";
    const int reps = size.name == u"huge" ? 9 : 15;
    const int startReps = size.name == u"huge" ? 3 : 7;
    QList<Result> rows;
    std::fprintf(stderr, "%s: measuring...\n", qPrintable(size.name));

    std::unique_ptr<TMainForm> starting;
    const double startOurs = measure::medianMs(
        startReps,
        [&](int) {
            starting = std::make_unique<TMainForm>(base);
            starting->show();
            QApplication::processEvents();
        },
        [&](int) { starting.reset(); });
    starting.reset();
    std::unique_ptr<QMainWindow> bare;
    rows << Result{
        operations[0], startOurs,
        measure::medianMs(
            startReps, [&](int) { Floor::startUp(tables, bare); }, [&](int) { bare.reset(); })};
    bare.reset();

    TMainForm form(base);
    form.show();
    QApplication::processEvents();
    Floor floor(tables);
    floor.showBox();
    const int dishCount = form.DishesTbl.rowCount();
    const QStringList names = floor.dishNames();
    auto* ingredients = form.findChild<QAbstractItemView*>("DBGrid3")->model();
    rows << Result{operations[1],
                   measure::medianMs(reps,
                                     [&](int i) {
                                         form.DishesTbl.moveToRow((i * 7919 + 13) % dishCount);
                                         for (int r = 0; r < ingredients->rowCount(); ++r)
                                             for (int c = 0; c < ingredients->columnCount(); ++c)
                                                 ingredients->index(r, c).data();
                                     }),
                   measure::medianMs(
                       reps, [&](int i) { floor.switchTo(names[(i * 7919 + 13) % dishCount]); })};

    auto* button = form.findChild<QPushButton*>("Button1");
    rows << Result{operations[2],
                   measure::medianMs(
                       reps, [&](int) { button->click(); },
                       [&](int) { locate(form.DishesTbl, dataset::banquet()); }),
                   measure::medianMs(reps, [&](int) { floor.estimate(dataset::banquet()); })};

    rows << Result{operations[3],
                   measure::medianMs(
                       reps, [&](int) { form.DishesTbl.post(); },
                       [&](int i) {
                           locate(form.DishesTbl, dataset::banquet());
                           form.DishesTbl.edit();
                           form.DishesTbl.fieldByName("Portions").setValue(std::int32_t(2 + i % 7));
                       }),
                   measure::medianMs(
                       reps, [&](int i) { floor.storePortions(dataset::holiday(), 2 + i % 7); })};

    const int deletes = std::min(reps, dataset::specialDishes / 2);
    rows << Result{operations[4],
                   measure::medianMs(
                       deletes, [&](int) { form.DishesTbl.remove(); },
                       [&](int i) { locate(form.DishesTbl, dataset::feast(i)); }),
                   measure::medianMs(deletes, [&](int i) {
                       floor.deleteDish(dataset::feast(dataset::specialDishes / 2 + i));
                   })};

    QString name = dataset::holiday();
    auto other = [](const QString& n) {
        return n == dataset::holiday() ? dataset::holiday() + " 2" : dataset::holiday();
    };
    const double renameOurs = measure::medianMs(
        reps, [&](int) { form.DishesTbl.post(); },
        [&](int) {
            locate(form.DishesTbl, name);
            name = other(name);
            form.DishesTbl.edit();
            form.DishesTbl.fieldByName("Name").setValue(name);
        });
    const double renameFloor = measure::medianMs(reps, [&](int) {
        floor.renameDish(name, other(name));
        name = other(name);
    });
    rows << Result{operations[5], renameOurs, renameFloor};

    // A menu of 100 dishes of 50 ingredient rows each: the shopping list
    // computed and shown, once by the menu window and once with plain statements.
    const QStringList menuDishes = menubench::addDishes(tables, 100, 50);
    DishMenuWindow menuWindow(tables, '.', nullptr);
    menuWindow.show();
    for (const QString& dish : menuDishes)
        menuWindow.addEntry(dish, 10);
    menubench::Floor menuFloor(tables);
    QPlainTextEdit listBox;
    listBox.show();
    rows << Result{operations[6],
                   measure::medianMs(reps,
                                     [&](int) {
                                         menuWindow.recompute();
                                         QApplication::processEvents();
                                     }),
                   measure::medianMs(reps, [&](int) {
                       menuFloor.shoppingList(menuDishes, 10, &listBox);
                       QApplication::processEvents();
                   })};
    if (menuWindow.result().items.size() !=
        size_t(menuFloor.shoppingList(menuDishes, 10, nullptr).size() - 2))
        qFatal("the menu's list and the floor's differ");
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
    QTextStream out(stdout);

    if (const auto i = args.indexOf("--child"); i >= 0) {
        const QList<Result> rows = runSize(dataDir, dataset::byName(args.value(i + 1)));
        for (const Result& r : rows)
            out << r.op << '\t' << r.ours << '\t' << r.floor << '\n';
        out << "peak memory\t" << measure::peakMiB() << "\t0\n";
        return 0;
    }

    const QStringList sizes = args.isEmpty() ? QStringList{"small", "large", "huge"} : args;
    out << "| size | operation | program | plain SQLite | ratio |\n|---|---|---:|---:|---:|\n";
    out.flush();
    for (const QString& size : sizes) {
        const DatasetSize s = dataset::byName(size);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--data", dataDir, "--child", size});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            out << "| " << size << " | failed | | | |\n";
            continue;
        }
        const QString label =
            QString("%1 (%2 / %3 / %4)").arg(size).arg(s.products).arg(s.dishes).arg(s.ingredients);
        for (const QString& line :
             QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split('\t');
            const double ours = f.value(1).toDouble(), floor = f.value(2).toDouble();
            if (f[0] == u"peak memory")
                out << "| " << label << " | peak memory | " << QString::number(ours, 'f', 0)
                    << " MiB | | |\n";
            else
                out << "| " << label << " | " << f[0] << " | " << QString::number(ours, 'f', 2)
                    << " ms | " << QString::number(floor, 'f', 2) << " ms | "
                    << QString::number(ours / floor, 'f', 2) << " |\n";
        }
        out.flush();
    }
    return 0;
}
