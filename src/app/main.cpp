/*
 * Parses the command line before a Qt application object exists, then takes one of three ways: a
 * copy without a window, the window over the table files, or the window over a server. The order
 * lets a copy run under QCoreApplication, which needs no display, while the window gets a
 * QApplication. A run makes only one of the two, because runCommand either returns before making
 * its own or ends main with its status. Status 2 means an unusable command line; a copy's own 0 or
 * 1 passes through.
 */
#include "FoodMain/Application.h"
#include "FoodMain/FoodMain.h"
#include "FoodMain/ServerSettings.h"
#include "FoodMain/ServerStart.h"
#include "app/Commands.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <cstdio>
#include <optional>

namespace {

struct Options {
    QCommandLineOption server{QStringLiteral("server"),
                              QStringLiteral("Открыть таблицы на сервере PostgreSQL: строка "
                                             "подключения libpq или URI."),
                              QStringLiteral("подключение")};
    QCommandLineOption files{QStringLiteral("files"),
                             QStringLiteral("Открыть таблицы в файлах рядом с программой, какое "
                                            "бы подключение ни было выбрано.")};
    QCommandLineOption copyTo{QStringLiteral("copy-to-server"),
                              QStringLiteral("Скопировать таблицы из файлов рядом с программой в "
                                             "пустую базу на сервере и выйти."),
                              QStringLiteral("подключение")};
    QCommandLineOption copyFrom{QStringLiteral("copy-from-server"),
                                QStringLiteral("Скопировать таблицы с сервера в новую или пустую "
                                               "папку (второй аргумент) и выйти."),
                                QStringLiteral("подключение")};
};

// QCoreApplication::arguments() needs an application object, and there is none yet at parsing
// time. The program's name stays in as the first element, which the parser skips.
QStringList argumentsOf(int argc, char* argv[]) {
    QStringList out;
    for (int i = 0; i < argc; ++i)
        out << QString::fromLocal8Bit(argv[i]);
    return out;
}

QString tablesBeside(const QString& program) {
    return QDir(program).filePath(QStringLiteral("Tables"));
}

// The copies without a window; none when the command line asks for none.
std::optional<int> runCommand(QCommandLineParser& parser, const Options& o, int argc,
                              char* argv[]) {
    // When both copies are asked for, the copy to the server is the one made, as it is tested
    // first below.
    if (!parser.isSet(o.copyTo) && !parser.isSet(o.copyFrom))
        return std::nullopt;
    // Has to exist before applicationDirPath(), which finds the folder of the program through it.
    QCoreApplication app(argc, argv);
    titleApplication();
    if (parser.isSet(o.copyTo))
        return commands::copyToServer(tablesBeside(QCoreApplication::applicationDirPath()),
                                      parser.value(o.copyTo));
    // No folder and two folders are refused alike, before the server is contacted.
    if (parser.positionalArguments().size() != 1) {
        std::fputs("--copy-from-server: укажите папку для таблиц вторым аргументом\n", stderr);
        return 2;
    }
    return commands::copyFromServer(parser.value(o.copyFrom), parser.positionalArguments().at(0));
}

} // namespace

int main(int argc, char* argv[]) {
    const Options o;
    QCommandLineParser parser;
    parser.addOptions({o.server, o.files, o.copyTo, o.copyFrom});
    parser.addPositionalArgument(QStringLiteral("папка"),
                                 QStringLiteral("Папка для --copy-from-server."));
    // parse() only reports an unknown option or a missing value, where process() would end the
    // program itself.
    if (!parser.parse(argumentsOf(argc, argv))) {
        std::fputs((parser.errorText() + u'\n').toLocal8Bit().constData(), stderr);
        return 2;
    }
    // What is tested is whether a status exists, not its value: a copy that returns 0 also ends
    // the program here.
    if (const std::optional<int> status = runCommand(parser, o, argc, argv))
        return *status;

    QApplication app(argc, argv);
    titleApplication();
    // The server named, else the one chosen last time, else the table files.
    const QString server = parser.isSet(o.files)    ? QString()
                           : parser.isSet(o.server) ? parser.value(o.server)
                                                    : serversettings::stored();
    // A blank connection counts as none, whether it was typed or stored. As --files gives an empty
    // string, it wins over --server when both are given.
    if (server.trimmed().isEmpty()) {
        TMainForm MainForm;
        return runMainWindow(MainForm);
    }
    // A null result ends the program before a window is built; otherwise the window takes over
    // this reference to the catalogue.
    std::shared_ptr<Catalogue> tables = tablesForStart(server);
    if (!tables)
        return refusedExitStatus;
    TMainForm MainForm(std::move(tables), QCoreApplication::applicationDirPath());
    return runMainWindow(MainForm);
}
