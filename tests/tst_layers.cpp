// The layers of the source tree: the storage engine's headers and its SQL
// stay inside src/store; everything above reaches the tables through the
// table layer. Plain scanning of the source files.
#include <QDirIterator>
#include <QFile>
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

bool inStore(const QString& path) {
    return path.startsWith(QStringLiteral("store/"));
}

bool engineHeader(const QString& include) {
    static const QRegularExpression engine(
        QStringLiteral("^(sqlite3[a-z_]*|libpq-fe|pg_[a-z_]+)\\.h$"));
    return engine.match(include.section(u'/', -1)).hasMatch();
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

    // No file above the table layer includes an engine's header, by itself or
    // through the headers it includes.
    void noEngineHeaderAboveTheStore() {
        const auto files = readSources();
        QStringList offending;
        for (const SourceFile& f : files)
            if (!inStore(f.path))
                offending << reachedEngineHeaders(files, f.path);
        offending.sort();
        QVERIFY2(offending.isEmpty(), qPrintable(offending.join(u'\n')));
    }

    // No file above the table layer names a table's file or writes SQL over the tables.
    void noTableFilesOrSqlAboveTheStore_data() {
        QTest::addColumn<QString>("pattern");
        QTest::newRow("table file") << "\\b(Products|Dishes|Recipes|Menu)\\.db\\b";
        QTest::newRow("table in SQL") << "\\b(FROM|JOIN|INTO|UPDATE|TABLE|table_info)\\b\\W{0,3}("
                                         "Products|Dishes|Recipes|Menu)\\b";
        QTest::newRow("folded key column") << "\\b(Name|Dish|Category|Product)_key\\b";
        QTest::newRow("SQL statement")
            << "\\b(SELECT\\b[^;]*\\bFROM|INSERT\\s+INTO|DELETE\\s+FROM|PRAGMA)\\b";
    }
    void noTableFilesOrSqlAboveTheStore() {
        QFETCH(QString, pattern);
        const QRegularExpression re(pattern);
        QVERIFY(re.isValid());
        QStringList offending;
        for (const SourceFile& f : readSources()) {
            if (inStore(f.path))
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
        for (const char* folder :
             {"errors", "store", "estimate", "kitchen", "catalog", "transfer", "sample"})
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
    void kitchenSettingsLiveWithTheTables() {
        QStringList offending;
        for (const SourceFile& f : readSources()) {
            const QString folder = f.path.section(u'/', 0, 0);
            if (folder != u"costing" && folder != u"cardpaper" && folder != u"requisites")
                continue;
            for (const QString& inc : f.includes)
                if (inc == u"filedialogs/Settings.h" || inc == u"QSettings" ||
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
        if (m.captured(1).contains(QStringLiteral("filedialogs")))
            offending << QStringLiteral("costing/CMakeLists.txt: costing -> filedialogs");
        offending.sort();
        QVERIFY2(offending.isEmpty(), qPrintable(offending.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
