// The layers of the source tree: the engines' headers and their SQL stay
// inside their folders (src/sqlite, src/pg); the table layer (src/store) and
// everything above reach the tables through its interfaces; the arrows
// between folders point down. Plain scanning of the source files and of the
// folders' CMakeLists.txt.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <functional>

namespace {

const QString srcDir = QStringLiteral(SOURCE_DIR "/src");

struct SourceFile {
    QString path; // relative to src/
    QString text;
    QStringList includes;
};

QHash<QString, SourceFile> readSources() {
    static const QRegularExpression include(
        QStringLiteral("^\\s*#\\s*include\\s*[<\"]([^>\"]+)[>\"]"),
        QRegularExpression::MultilineOption);
    QHash<QString, SourceFile> files;
    QDirIterator it(srcDir, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        SourceFile s;
        s.path = QDir(srcDir).relativeFilePath(path);
        s.text = QString::fromUtf8(f.readAll());
        for (auto m = include.globalMatch(s.text); m.hasNext();)
            s.includes << m.next().captured(1);
        files.insert(s.path, s);
    }
    return files;
}

QString folderOf(const QString& path) {
    return path.section(u'/', 0, 0);
}

// The layer a file belongs to: its folder (one layer a folder).
QString layerOf(const QString& path) {
    return folderOf(path);
}

// The folders of the engines behind the table layer.
bool inEngine(const QString& path) {
    const QString folder = folderOf(path);
    return folder == u"sqlite" || folder == u"pg";
}

bool sqliteHeader(const QString& include) {
    static const QRegularExpression re(QStringLiteral("^sqlite3[a-z_]*\\.h$"));
    return re.match(include.section(u'/', -1)).hasMatch();
}

bool libpqHeader(const QString& include) {
    static const QRegularExpression re(QStringLiteral("^(libpq-fe|pg_[a-z_]+)\\.h$"));
    return re.match(include.section(u'/', -1)).hasMatch();
}

bool engineHeader(const QString& include) {
    return sqliteHeader(include) || libpqHeader(include);
}

// The arrows between the layers of src/ (its folders, and the libraries of
// their own that layerOf names): each layer and the layers its files may
// include (every folder is listed, so a new one is placed here).
// Each arrow points down: the table below must stay free of cycles.
const QHash<QString, QStringList>& allowedArrows() {
    static const QHash<QString, QStringList> arrows{
        {"errors", {}},
        {"text", {}},
        {"settings", {}},
        {"csvfile", {}},
        {"store", {"errors", "text"}},
        // The engines, below whoever picks one and above the table layer.
        {"sqlite", {"store", "errors", "text"}},
        {"pg", {"store", "errors", "text"}},
        {"estimate", {}},
        {"boxes", {"errors"}},
        {"csvimport", {"store", "csvfile", "errors", "text"}},
        {"menutable", {"store", "errors"}},
        {"kitchen", {"store", "estimate", "errors", "text"}},
        {"dbctrls", {"store", "boxes", "estimate", "errors", "text"}},
        {"export", {"estimate", "csvfile"}},
        {"filedialogs", {"settings"}},
        {"dishmenu",
         {"store", "kitchen", "menutable", "estimate", "export", "csvfile", "boxes", "filedialogs",
          "errors"}},
        {"cardpaper", {"costing", "export", "csvfile"}},
        {"costing", {"store", "kitchen", "estimate", "errors", "text"}},
        {"costingwindow", {"costing", "cardpaper", "export", "filedialogs", "boxes", "estimate"}},
        {"requisites", {"costing", "csvfile", "boxes"}},
        // The kitchen's tables and the rules that keep them in step, without a window.
        {"catalogue", {"store", "kitchen", "menutable", "costing", "errors"}},
        {"transfer", {"store", "kitchen", "menutable", "costing", "errors"}},
        {"sample", {"transfer", "costing", "sqlite", "errors"}},
        {"FoodMain",
         {"store",     "sqlite",      "pg",       "catalogue", "settings",      "csvfile",
          "csvimport", "estimate",    "kitchen",  "menutable", "boxes",         "dbctrls",
          "export",    "filedialogs", "dishmenu", "costing",   "costingwindow", "requisites",
          "transfer",  "sample",      "errors"}},
        {"app", {"FoodMain", "transfer", "sqlite", "pg", "errors"}},
    };
    return arrows;
}

// The libraries of the engines, and the folders whose libraries may link
// them: each engine its own, and the code that picks an engine for the
// tables it opens (the window, the command line, the sample kitchen's files).
const QHash<QString, QStringList>& allowedEngineLinks() {
    static const QHash<QString, QStringList> links{
        {"sqlite", {"SQLite::SQLite3"}}, {"pg", {"PkgConfig::LIBPQ"}},
        {"FoodMain", {"sqlite", "pg"}},  {"app", {"sqlite", "pg"}},
        {"sample", {"sqlite"}},
    };
    return links;
}

// What a folder's CMakeLists.txt links, every target_link_libraries together.
QStringList linkedBy(const QString& folder) {
    QFile cmake(srcDir + u'/' + folder + QStringLiteral("/CMakeLists.txt"));
    if (!cmake.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression links(QStringLiteral("target_link_libraries\\(([^)]*)\\)"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QStringList out;
    const QString text = QString::fromUtf8(cmake.readAll());
    for (auto m = links.globalMatch(text); m.hasNext();)
        out << m.next().captured(1).split(space, Qt::SkipEmptyParts).mid(1);
    return out;
}

QStringList sourceFolders() {
    return QDir(srcDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// What a file includes, followed through the program's own headers (named by
// their folder under src/, the one include directory): each chain that ends
// in a header `wanted` picks out.
QStringList reachedHeaders(const QHash<QString, SourceFile>& files, const QString& start,
                           const std::function<bool(const QString&)>& wanted) {
    QStringList found;
    QSet<QString> seen{start};
    QList<QStringList> todo{{start}};
    while (!todo.isEmpty()) {
        const QStringList chain = todo.takeFirst();
        for (const QString& inc : files.value(chain.last()).includes) {
            if (wanted(inc)) {
                found << (chain + QStringList{inc}).join(QStringLiteral(" -> "));
                continue;
            }
            const QString next = inc;
            if (!files.contains(next) || seen.contains(next))
                continue;
            seen.insert(next);
            todo << (chain + QStringList{next});
        }
    }
    return found;
}

QStringList reachedEngineHeaders(const QHash<QString, SourceFile>& files, const QString& start) {
    return reachedHeaders(files, start, engineHeader);
}

} // namespace

class TestLayers : public QObject {
    Q_OBJECT
private slots:
    void sourcesAreThere() {
        const auto files = readSources();
        QVERIFY(files.contains(QStringLiteral("store/Table.h")));
        QVERIFY(files.contains(QStringLiteral("FoodMain/FoodMain.cpp")));
    }

    // An engine's header is reached from its own folder only: SQLite's from
    // src/sqlite, libpq's from src/pg, none from the table layer or above,
    // by a file itself or through the headers it includes.
    void engineHeadersStayInTheirEngine() {
        const auto files = readSources();
        QStringList offending;
        for (const SourceFile& f : files) {
            const QString folder = folderOf(f.path);
            if (folder == u"sqlite")
                offending << reachedHeaders(files, f.path, libpqHeader);
            else if (folder == u"pg")
                offending << reachedHeaders(files, f.path, sqliteHeader);
            else
                offending << reachedEngineHeaders(files, f.path);
        }
        QVERIFY(files.contains(QStringLiteral("sqlite/Connection.h")));
        QVERIFY(
            !reachedHeaders(files, QStringLiteral("sqlite/Connection.h"), sqliteHeader).isEmpty());
        QVERIFY(!reachedHeaders(files, QStringLiteral("pg/PgConnection.h"), libpqHeader).isEmpty());
        offending.sort();
        QVERIFY2(offending.isEmpty(), qPrintable(offending.join(u'\n')));
    }

    // Every include of another layer's header follows an arrow of the table
    // above, and the arrows point down (no layer reaches itself).
    void arrowsPointDown() {
        const auto& arrows = allowedArrows();
        QStringList offending;
        for (const QString& folder : sourceFolders())
            if (!arrows.contains(folder))
                offending << QStringLiteral("%1: a folder without its place").arg(folder);
        for (const SourceFile& f : readSources()) {
            const QString from = layerOf(f.path);
            for (const QString& inc : f.includes) {
                if (!inc.contains(u'/') || !QFileInfo::exists(srcDir + u'/' + inc))
                    continue;
                const QString to = layerOf(inc);
                if (to != from && !arrows.value(from).contains(to))
                    offending << QStringLiteral("%1: %2 -> %3").arg(f.path, from, to);
            }
        }
        // Each folder reaches only folders below it: none reaches itself.
        for (auto it = arrows.begin(); it != arrows.end(); ++it) {
            QSet<QString> seen;
            QStringList todo = it.value();
            while (!todo.isEmpty()) {
                const QString next = todo.takeLast();
                if (next == it.key()) {
                    offending << QStringLiteral("%1: reaches itself").arg(it.key());
                    break;
                }
                if (!seen.contains(next)) {
                    seen.insert(next);
                    todo << arrows.value(next);
                }
            }
        }
        offending.sort();
        QVERIFY2(offending.isEmpty(), qPrintable(offending.join(u'\n')));
    }

    // SQLite and libpq are linked by their engines' libraries and by the code
    // that picks an engine, never by the table layer nor the folders that
    // only use tables they are given.
    void enginesLinkedByWhoPicksThem() {
        static const QSet<QString> engineLibraries{"sqlite",           "pg",      "SQLite::SQLite3",
                                                   "PkgConfig::LIBPQ", "sqlite3", "pq"};
        const auto& allowed = allowedEngineLinks();
        QStringList offending;
        for (const QString& folder : sourceFolders())
            for (const QString& lib : linkedBy(folder))
                if (engineLibraries.contains(lib) && !allowed.value(folder).contains(lib))
                    offending << QStringLiteral("%1/CMakeLists.txt: %2").arg(folder, lib);
        QVERIFY(linkedBy(QStringLiteral("store")).contains(QStringLiteral("Qt6::Core")));
        QVERIFY(linkedBy(QStringLiteral("sqlite")).contains(QStringLiteral("SQLite::SQLite3")));
        QVERIFY(linkedBy(QStringLiteral("pg")).contains(QStringLiteral("PkgConfig::LIBPQ")));
        offending.sort();
        QVERIFY2(offending.isEmpty(), qPrintable(offending.join(u'\n')));
    }

    // No file outside the engines (the table layer included) names a table's
    // file or writes SQL over the tables.
    void noTableFilesOrSqlOutsideTheEngines_data() {
        QTest::addColumn<QString>("pattern");
        QTest::newRow("table file") << "\\b(Products|Dishes|Recipes|Menu)\\.db\\b";
        QTest::newRow("table in SQL") << "\\b(FROM|JOIN|INTO|UPDATE|TABLE|table_info)\\b\\W{0,3}("
                                         "Products|Dishes|Recipes|Menu)\\b";
        QTest::newRow("folded key column") << "\\b(Name|Dish|Category|Product)_key\\b";
        QTest::newRow("SQL statement")
            << "\\b(SELECT\\b[^;]*\\bFROM|INSERT\\s+INTO|DELETE\\s+FROM|PRAGMA)\\b";
    }
    void noTableFilesOrSqlOutsideTheEngines() {
        QFETCH(QString, pattern);
        const QRegularExpression re(pattern);
        QVERIFY(re.isValid());
        QStringList offending;
        for (const SourceFile& f : readSources()) {
            if (inEngine(f.path))
                continue;
            for (auto m = re.globalMatch(f.text); m.hasNext();) {
                const auto hit = m.next();
                const int line = int(f.text.left(hit.capturedStart()).count(u'\n')) + 1;
                offending << QStringLiteral("%1:%2: %3").arg(f.path).arg(line).arg(hit.captured());
            }
        }
        offending.sort();
        QVERIFY2(offending.isEmpty(), qPrintable(offending.join(u'\n')));
    }

    // A program header is included by its folder ("store/Table.h"), so that a
    // name can never resolve to a header of the same name in another folder.
    void includesNameTheirFolder() {
        const auto files = readSources();
        QSet<QString> headerNames;
        for (const SourceFile& f : files)
            if (f.path.endsWith(QStringLiteral(".h")))
                headerNames.insert(f.path.section(u'/', -1));
        QStringList offending;
        for (const SourceFile& f : files)
            for (const QString& inc : f.includes)
                if (headerNames.contains(inc.section(u'/', -1)) && !files.contains(inc))
                    offending << QStringLiteral("%1: %2").arg(f.path, inc);
        offending.sort();
        QVERIFY2(offending.isEmpty(), qPrintable(offending.join(u'\n')));
    }

    // The folders below the windows hold no widget: none of their files
    // reaches a header of Qt's widgets, through the program's headers or by
    // itself, and their libraries do not link Qt's widgets.
    void noWidgetsBelowTheWindows_data() {
        QTest::addColumn<QString>("folder");
        for (const char* folder : {"errors", "text", "settings", "csvfile", "store", "sqlite", "pg",
                                   "estimate", "kitchen", "csvimport", "menutable", "export",
                                   "costing", "catalogue", "cardpaper", "transfer", "sample"})
            QTest::newRow(folder) << QString::fromLatin1(folder);
    }
    void noWidgetsBelowTheWindows() {
        QFETCH(QString, folder);
        const QDir widgets(QLibraryInfo::path(QLibraryInfo::HeadersPath) +
                           QStringLiteral("/QtWidgets"));
        QVERIFY2(widgets.exists(QStringLiteral("QWidget")), qPrintable(widgets.path()));
        const auto files = readSources();
        const auto widgetHeader = [&](const QString& include) {
            return !files.contains(include) &&
                   (include.startsWith(QStringLiteral("QtWidgets/")) || widgets.exists(include));
        };
        QStringList offending;
        int checked = 0;
        for (const SourceFile& f : files) {
            if (f.path.section(u'/', 0, 0) != folder)
                continue;
            ++checked;
            offending << reachedHeaders(files, f.path, widgetHeader);
        }
        QVERIFY2(checked > 0, qPrintable(folder));
        QFile cmake(srcDir + u'/' + folder + QStringLiteral("/CMakeLists.txt"));
        if (cmake.open(QIODevice::ReadOnly) && cmake.readAll().contains("Widgets"))
            offending << folder + QStringLiteral("/CMakeLists.txt: Qt6::Widgets");
        offending.sort();
        QVERIFY2(offending.isEmpty(), qPrintable(offending.join(u'\n')));
    }

    // What belongs to the kitchen (the default markup, the organisation's
    // details) is kept in its tables, so every workstation of a server has
    // the same: the costing card's figures and tables, its paper and the
    // dialog of the details read nothing of one computer's settings file,
    // and the costing library does not reach the file dialogs' folder.
    // The crash rounds drive the catalogue's rules without a window: the tool
    // links the catalogue and an engine, never the window's library.
    void crashToolLinksTheCatalogue() {
        QFile cmake(srcDir + QStringLiteral("/../tools/crash/CMakeLists.txt"));
        QVERIFY2(cmake.open(QIODevice::ReadOnly), qPrintable(cmake.fileName()));
        static const QRegularExpression links(
            QStringLiteral("target_link_libraries\\(recipes_crash([^)]*)\\)"));
        const auto m = links.match(QString::fromUtf8(cmake.readAll()));
        QVERIFY(m.hasMatch());
        const QStringList linked =
            m.captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        QVERIFY2(linked.contains(QStringLiteral("catalogue")), qPrintable(linked.join(u' ')));
        for (const char* window : {"FoodMain", "app", "dbctrls", "boxes", "Qt6::Widgets"})
            QVERIFY2(!linked.contains(QString::fromLatin1(window)), window);
    }

    void kitchenSettingsLiveWithTheTables() {
        QStringList offending;
        for (const SourceFile& f : readSources()) {
            const QString folder = f.path.section(u'/', 0, 0);
            if (folder != u"costing" && folder != u"cardpaper" && folder != u"requisites")
                continue;
            for (const QString& inc : f.includes)
                if (inc.startsWith(u"settings/") || inc == u"QSettings" ||
                    (folder == u"costing" && inc.startsWith(u"filedialogs/")))
                    offending << QStringLiteral("%1: %2").arg(f.path, inc);
            if (f.text.contains(QStringLiteral("QSettings")) ||
                f.text.contains(QStringLiteral("ProgramSettings")))
                offending << QStringLiteral("%1: settings").arg(f.path);
        }
        QFile cmake(srcDir + QStringLiteral("/costing/CMakeLists.txt"));
        QVERIFY(cmake.open(QIODevice::ReadOnly));
        static const QRegularExpression links(
            QStringLiteral("target_link_libraries\\(costing\\b([^)]*)\\)"));
        const QRegularExpressionMatch m = links.match(QString::fromUtf8(cmake.readAll()));
        QVERIFY(m.hasMatch());
        for (const char* below : {"filedialogs", "settings"})
            if (m.captured(1).split(QRegularExpression(QStringLiteral("\\s+"))).contains(below))
                offending << QStringLiteral("costing/CMakeLists.txt: costing -> %1").arg(below);
        offending.sort();
        QVERIFY2(offending.isEmpty(), qPrintable(offending.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
