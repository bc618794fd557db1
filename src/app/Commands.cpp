/*
 * Makes the two table copies, each a mirror of the other: it connects to the server, gives
 * transfer::copyTables the source place and then the destination, and turns the outcome into an
 * exit status. Each body stands in one try block, so a std::exception thrown anywhere between
 * connecting and wording the result becomes a message and status 1 instead of leaving the
 * function.
 */
#include "app/Commands.h"

#include "errors/DatabaseError.h"
#include "pg/ServerEngine.h"
#include "sqlite/SqliteEngine.h"
#include "transfer/TableCopy.h"

#include <QDir>
#include <cstdio>

namespace commands {

namespace {

void print(FILE* to, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
    std::fflush(to);
}

int report(const QString& done, const std::vector<transfer::TableCount>& counts) {
    print(stdout, done);
    for (const QString& line : transfer::countLines(counts))
        print(stdout, line);
    return 0;
}

int failed(const std::exception& e) {
    print(stderr, QStringLiteral("Таблицы не скопированы: %1").arg(errors::messageOf(e)));
    return 1;
}

} // namespace

int copyToServer(const QString& tablesDir, const QString& conninfo) {
    try {
        // The engine is owned here and the place holds only its raw pointer, so it has to live
        // until the report has been worded.
        const std::unique_ptr<TableEngine> server = connectServer(conninfo);
        const auto counts = transfer::copyTables(transfer::Place{&fileEngine(), tablesDir},
                                                 transfer::Place{server.get(), tablesDir});
        return report(QStringLiteral("Таблицы из %1 скопированы: %2")
                          .arg(QDir::toNativeSeparators(tablesDir), server->whereabouts()),
                      counts);
    } catch (const std::exception& e) {
        return failed(e);
    }
}

int copyFromServer(const QString& conninfo, const QString& dir) {
    try {
        const std::unique_ptr<TableEngine> server = connectServer(conninfo);
        // The folder is made after the connection, so when connecting throws, no new folder is
        // left behind.
        transfer::makeFolder(dir);
        // A relative folder is resolved against the current directory, so the copy and the message
        // use the same full path.
        const QString tablesDir = QDir(dir).absolutePath();
        const auto counts = transfer::copyTables(transfer::Place{server.get(), tablesDir},
                                                 transfer::Place{&fileEngine(), tablesDir});
        return report(QStringLiteral("Таблицы (%1) скопированы в папку %2")
                          .arg(server->whereabouts(), QDir::toNativeSeparators(tablesDir)),
                      counts);
    } catch (const std::exception& e) {
        return failed(e);
    }
}

} // namespace commands
