/*
 * Measures how long a child process takes to announce its first paint, and can empty the system's
 * cache of chosen files beforehand. An environment variable tells the child to report, and the
 * parent watches its standard output for the words. The overload with a cold flag turns it into a
 * callback and leaves the work to the other.
 */
#include "StartBench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <fcntl.h>
#include <unistd.h>

namespace startbench {

void evict(const QString& tablesDir) {
    evictFiles(tablesDir, {"*.db", "*.db-journal"});
}

void evictFiles(const QString& folder, const QStringList& nameFilters) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList(nameFilters, QDir::Files)) {
        // The sync must come first, as POSIX_FADV_DONTNEED leaves unwritten pages in place; offset
        // and length 0 cover the whole file. A file that cannot be opened is passed over.
        const int fd = ::open(QFile::encodeName(dir.filePath(name)).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fsync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

measure::Stats firstPaint(const QString& program, const QStringList& args, const QString& tablesDir,
                          bool cold, int reps) {
    return firstPaint(program, args,
                      cold ? std::function<void()>([&] { evict(tablesDir); }) : nullptr, reps);
}

measure::Stats firstPaint(const QString& program, const QStringList& args,
                          const std::function<void()>& beforeEach, int reps) {
    std::vector<double> times;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(signalVariable(), "1");
    if (!env.contains("QT_QPA_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    for (int i = 0; i < reps; ++i) {
        if (beforeEach)
            beforeEach();
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer t;
        t.start();
        child.start(program, args);
        bool painted = false;
        // Ends without a paint when the child exits or stays silent for 60 seconds.
        while (!painted && child.waitForReadyRead(60000))
            painted = child.readAllStandardOutput().contains("first paint");
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (!painted)
            qFatal("%s did not paint: %s", qPrintable(program),
                   child.readAllStandardError().constData());
        times.push_back(ms);
        // Lets the child end before the next start; the time is already taken.
        child.waitForFinished(60000);
    }
    return measure::of(std::move(times));
}

} // namespace startbench
