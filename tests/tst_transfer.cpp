// The catalogue copied whole from one place of tables to another, engine to
// engine: here between folders of table files.
#include "CopySamples.h"
#include "TestUtil.h"
#include "sqlite/SqliteEngine.h"
#include "transfer/TableCopy.h"

#include <QFileInfo>
#include <QTemporaryDir>

using namespace copysamples;

Q_DECLARE_METATYPE(copysamples::Kitchen)

namespace {
Place files(const QString& dir) {
    return Place{&fileEngine(), dir};
}

QList<qint64> sizes(const Dump& d) {
    QList<qint64> out;
    for (const QStringList& rows : d)
        out << rows.size();
    return out;
}

QList<qint64> targets(const std::vector<transfer::TableCount>& counts) {
    QList<qint64> out;
    for (const auto& c : counts)
        out << c.target;
    return out;
}
} // namespace

class TestTransfer : public QObject {
    Q_OBJECT
private slots:
    void copiesThereAndBack_data() {
        QTest::addColumn<Kitchen>("catalogue");
        QTest::newRow("empty catalogue") << Kitchen{};
        Kitchen noMenu = small();
        noMenu.menu.clear();
        noMenu.menuFile = false;
        QTest::newRow("no menu of dishes yet") << noMenu;
        QTest::newRow("small, Cyrillic, letter-case twins") << small();
        Kitchen onlyMenu;
        onlyMenu.menu = {{"Каша", std::int32_t(2)}};
        QTest::newRow("menu lines alone") << onlyMenu;
        Kitchen onlyDetails;
        onlyDetails.requisites = small().requisites;
        QTest::newRow("the organisation's details alone") << onlyDetails;
    }

    // Files to an empty folder (a new one), and from there into another:
    // every row of every table the same, in the same order, and the counts
    // said are the rows there are.
    void copiesThereAndBack() {
        QFETCH(Kitchen, catalogue);
        QTemporaryDir tmp;
        const QString a = tmp.filePath("a"), b = tmp.filePath("b"), c = tmp.filePath("c");
        makeFiles(a, catalogue);
        const Dump source = dump(files(a));
        QCOMPARE(source.at(2).size(), catalogue.recipes.size());
        QCOMPARE(source.at(1).size(), catalogue.dishes.size() + catalogue.twinDishes.size());

        QDir().mkpath(b);
        const auto there = transfer::copyTables(files(a), files(b));
        QCOMPARE(targets(there), sizes(source));
        QCOMPARE(dump(files(b)), source);

        QDir().mkpath(c);
        const auto back = transfer::copyTables(files(b), files(c));
        QCOMPARE(targets(back), sizes(source));
        QCOMPARE(dump(files(c)), source);
        for (const auto& count : back)
            QCOMPARE(count.source, count.target);
        QCOMPARE(source.at(TableSet::requisites).size(), catalogue.requisites.size());
        // The tables are made even when the source had none of a kind.
        for (const char* name : {"Products", "Dishes", "Recipes", "Menu", "Organisation"})
            QVERIFY2(QFile::exists(c + "/" + name + ".db"), name);
    }

    // Ingredient rows and menu lines keep the order they were added in, and
    // the twins stay two dishes.
    void keepsOrderAndTwins() {
        QTemporaryDir tmp;
        makeFiles(tmp.filePath("a"), small());
        QDir().mkpath(tmp.filePath("b"));
        transfer::copyTables(files(tmp.filePath("a")), files(tmp.filePath("b")));
        const Dump copied = dump(files(tmp.filePath("b")));
        QStringList dishes;
        for (const QString& row : copied.at(2))
            dishes << row.section(u'|', 0, 0);
        QCOMPARE(dishes, QStringList({"Суп", "Блины", "Ёжики", "Блины", "Суп", "суп", "Блины"}));
        QCOMPARE(copied.at(3), QStringList({"Суп|10", "Блины|3", "суп|1"}));
        QVERIFY(copied.at(1).contains("Суп|6|первое"));
        QVERIFY(copied.at(1).contains("суп|2|первое"));
        QVERIFY(copied.at(1).contains("БЛИНЫ|1|десерт"));
        QVERIFY(copied.at(0).contains("Яйцо|шт|9.9|-"));
    }

    // A target that holds rows already is refused and left as it was; the
    // tables it lacks are not made.
    void refusesTargetHoldingRows() {
        QTemporaryDir tmp;
        const QString a = tmp.filePath("a"), b = tmp.filePath("b");
        makeFiles(a, small());
        Kitchen one;
        one.products = {{"Соль", "кг", 20.0, Value()}};
        one.menuFile = false;
        makeFiles(b, one);
        QVERIFY(QFile::remove(b + "/Dishes.db"));
        QVERIFY(QFile::remove(b + "/Recipes.db"));
        const Dump before = dump(files(b));

        const QString error = errorOf([&] { transfer::copyTables(files(a), files(b)); });
        QVERIFY2(error.contains("уже есть строки"), qPrintable(error));
        QVERIFY2(error.contains("продукты: 1"), qPrintable(error));
        QCOMPARE(dump(files(b)), before);
        QVERIFY(!QFile::exists(b + "/Dishes.db"));
        QVERIFY(!QFile::exists(b + "/Menu.db"));
    }

    // The organisation's details alone in the target (a workstation started
    // there put them in) do not refuse the copy: the source's take their
    // place, and where the source has none, they stay.
    void detailsThereGiveWay_data() {
        QTest::addColumn<bool>("sourceHasDetails");
        QTest::newRow("the source's take their place") << true;
        QTest::newRow("none in the source: they stay") << false;
    }
    void detailsThereGiveWay() {
        QFETCH(bool, sourceHasDetails);
        QTemporaryDir tmp;
        const QString a = tmp.filePath("a"), b = tmp.filePath("b");
        Kitchen source = small();
        if (!sourceHasDetails)
            source.requisites.clear();
        makeFiles(a, source);
        Kitchen there;
        there.menuFile = false;
        there.requisites = {{"Кафе «Ромашка»", Value(), Value(), Value(), Value(), 50.0}};
        makeFiles(b, there);

        const auto counts = transfer::copyTables(files(a), files(b));
        const Dump copied = dump(files(b));
        const Dump read = dump(files(a));
        for (int i = 0; i < TableSet::requisites; ++i)
            QCOMPARE(copied.at(size_t(i)), read.at(size_t(i)));
        const QStringList details = copied.at(TableSet::requisites);
        QCOMPARE(details, sourceHasDetails ? read.at(TableSet::requisites)
                                           : QStringList{"Кафе «Ромашка»|-|-|-|-|50"});
        QCOMPARE(counts.at(TableSet::requisites).title, QString("реквизиты"));
        QCOMPARE(counts.at(TableSet::requisites).target, qint64(1));
    }

    // A row the target cannot take stops the copy: nothing of any table is
    // stored, the tables stored before it in the same transaction included.
    void allOrNothing() {
        QTemporaryDir tmp;
        const QString a = tmp.filePath("a"), b = tmp.filePath("b");
        Kitchen c = small();
        c.menuFile = false;
        makeFiles(a, c);
        // The menu made by another tool, which let a line go without persons.
        QVERIFY(gui::sqlOn(a + "/Menu.db", "CREATE TABLE Menu (Dish VARCHAR(32), Persons "
                                           "INTEGER); INSERT INTO Menu VALUES ('Суп', 4), "
                                           "('Блины', NULL)"));
        QDir().mkpath(b);
        const QString error = errorOf([&] { transfer::copyTables(files(a), files(b)); });
        QVERIFY2(error.contains("Persons"), qPrintable(error));
        const Dump after = dump(files(b));
        for (int i = 0; i < TableSet::size; ++i)
            QVERIFY2(after.at(size_t(i)).isEmpty(), qPrintable(after.at(size_t(i)).join(", ")));
        // What the failed copy left is no obstacle to the next one.
        QVERIFY(gui::sqlOn(a + "/Menu.db", "UPDATE Menu SET Persons = 2 WHERE Persons IS NULL"));
        transfer::copyTables(files(a), files(b));
        QCOMPARE(dump(files(b)), dump(files(a)));
        QCOMPARE(dump(files(b)).at(3), QStringList({"Суп|4", "Блины|2"}));
    }

    void countLines() {
        const std::vector<transfer::TableCount> counts{{"продукты", 3, 3}, {"блюда", 0, 0}};
        QCOMPARE(transfer::countLines(counts), QStringList({"продукты: 3", "блюда: 0"}));
    }

    // The folder of a copy into files is made with the folders above it; a
    // file standing where one of them should be refuses it, naming it.
    void makesTheFolder_data() {
        QTest::addColumn<QString>("file");   // a plain file made first, or none
        QTest::addColumn<QString>("folder"); // the folder asked for
        QTest::addColumn<bool>("made");
        QTest::newRow("new, nested") << ""
                                     << "a/b/c" << true;
        QTest::newRow("there already") << ""
                                       << "." << true;
        QTest::newRow("a file in its place") << "a"
                                             << "a" << false;
        QTest::newRow("a file above it") << "a"
                                         << "a/b" << false;
    }
    void makesTheFolder() {
        QFETCH(QString, file);
        QFETCH(QString, folder);
        QFETCH(bool, made);
        QTemporaryDir root;
        if (!file.isEmpty()) {
            QFile f(root.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString dir = root.filePath(folder);
        const QString error = errorOf([&] { transfer::makeFolder(dir); });
        QCOMPARE(QFileInfo(dir).isDir(), made);
        QCOMPARE(
            error,
            made
                ? QString()
                : QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(dir)));
    }
};

QTEST_GUILESS_MAIN(TestTransfer)
#include "tst_transfer.moc"
