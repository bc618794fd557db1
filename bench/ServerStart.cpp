/*
 * Times whole starts of the program and of a floor process, from launch to first paint, with the
 * tables on a server. startUps is the measuring side: it runs the program and this same executable
 * under --floor-server-start, warm first and then, given a cluster folder, after restarts with the
 * files evicted. floorStart is what the floor process does.
 */
#include "ServerStart.h"

#include "Dataset.h"
#include "FoodMain/Application.h"
#include "PgFloor.h"
#include "StartBench.h"
#include "ui_FoodMain.h"

#include <QApplication>
#include <QDirIterator>
#include <QMainWindow>
#include <QProcess>
#include <memory>

namespace serverstart {

namespace {

// Restarts the cluster (scripts/pg-cluster restart) and drops its files from
// the system's cache.
void coldServer(const QString& clusterDir) {
    QProcess restart;
    restart.setProcessChannelMode(QProcess::ForwardedChannels);
    restart.start(QStringLiteral(RECIPES_PG_CLUSTER), {QStringLiteral("restart"), clusterDir});
    if (!restart.waitForFinished(120000) || restart.exitStatus() != QProcess::NormalExit ||
        restart.exitCode() != 0)
        qFatal("the server did not restart");
    // evictFiles does not descend, so the data folder and each folder under it are handed over in
    // turn, with an empty filter that takes every file. This follows the restart because stopping
    // and starting the server touches these files itself.
    QDirIterator files(clusterDir + QStringLiteral("/data"), QDir::Dirs | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    startbench::evictFiles(clusterDir + QStringLiteral("/data"), {});
    while (files.hasNext())
        startbench::evictFiles(files.next(), {});
}

} // namespace

QList<Result> startUps(const QString& conninfo, const QString& clusterDir,
                       const DatasetSize& size) {
    const QString program = QStringLiteral(RECIPES_PROGRAM);
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList programArgs{QStringLiteral("--server"), conninfo};
    const QStringList floorArgs{QStringLiteral("--floor-server-start"), conninfo};
    const int reps = size.name == u"huge" ? 5 : 9;
    QList<Result> rows;
    // One start untimed first, so that the warm runs find everything cached.
    startbench::firstPaint(program, programArgs, {}, 1);
    startbench::firstPaint(self, floorArgs, {}, 1);
    rows << Result{"start, whole process, to the first paint",
                   startbench::firstPaint(program, programArgs, {}, reps),
                   startbench::firstPaint(self, floorArgs, {}, reps)};
    if (clusterDir.isEmpty())
        return rows;
    // Runs before each cold start of either process: 9 repetitions mean 18 restarts.
    const auto cold = [&] { coldServer(clusterDir); };
    rows << Result{"start, whole process, to the first paint, server restarted, its files not "
                   "cached",
                   startbench::firstPaint(program, programArgs, cold, reps),
                   startbench::firstPaint(self, floorArgs, cold, reps)};
    return rows;
}

int floorStart(const QString& conninfo) {
    auto window = std::make_unique<QMainWindow>();
    Ui::TMainForm ui;
    ui.setupUi(window.get());
    PgFloor floor(conninfo);
    // The reads come before show(), so the time to the reported paint includes them.
    floor.firstScreens();
    window->show();
    reportFirstPaint(window.get());
    return QApplication::exec();
}

} // namespace serverstart
