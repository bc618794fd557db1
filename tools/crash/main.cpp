// The crash harness. It drives the program's real tables, and checks what a
// kill left behind:
//   recipes_crash drive DIR RUN SEED
//       changes DIR/Tables until killed, writing the journal to stdout
//   recipes_crash check DIR JOURNAL [--expect-store-fix]
//       checks DIR/Tables against the journal
//   recipes_crash second DIR
//       starts as a second copy beside a running one
// With --server CONNINFO, drive and check work on the tables in that
// server's database (DIR still names them).
// tools/crash/crash-rounds kills the driver at random moments and checks after each kill.
#include "Harness.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("recipes"));
    QStringList args = QCoreApplication::arguments();
    // --server CONNINFO, anywhere after the command: the tables on that
    // server's database instead of in DIR/Tables.
    if (const qsizetype at = args.indexOf(QStringLiteral("--server")); at > 1) {
        if (at + 1 >= args.size()) {
            std::fprintf(stderr, "--server needs a connection string\n");
            return 64;
        }
        crash::useServer(args[at + 1]);
        args.remove(at, 2);
    }
    if (args.size() == 5 && args[1] == u"drive")
        return crash::drive(args[2], args[3].toInt(), args[4].toULongLong());
    if ((args.size() == 4 || args.size() == 5) && args[1] == u"check")
        return crash::check(args[2], args[3], args.size() == 5 && args[4] == u"--expect-store-fix");
    if (args.size() == 3 && args[1] == u"second")
        return crash::second(args[2]);
    std::fprintf(stderr, "usage: recipes_crash drive DIR RUN SEED [--server CONNINFO]\n"
                         "       recipes_crash check DIR JOURNAL [--expect-store-fix] "
                         "[--server CONNINFO]\n"
                         "       recipes_crash second DIR\n");
    return 64;
}
