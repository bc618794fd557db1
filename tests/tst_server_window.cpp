// The copy and the window on a server: a fresh database of the throwaway
// cluster per test (label "server").
#include "CopySamples.h"
#include "ServerFixture.h"
#include "TestUtil.h"
#include "costing/Requisites.h"
#include "dbctrls/DBNavigator.h"
#include "pg/ServerEngine.h"
#include "sqlite/SqliteEngine.h"
#include "transfer/TableCopy.h"

#include <QProcess>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

using namespace copysamples;
using namespace gui;

Q_DECLARE_METATYPE(copysamples::Kitchen)

namespace {
Place files(const QString& dir) {
    return Place{&fileEngine(), dir};
}
} // namespace

class TestServerWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<ServerDatabase> db_;

private slots:
    void initTestCase() {
        if (const QString missing = servertest::missingServer(); !missing.isEmpty())
            QFAIL(qPrintable(missing));
    }
    void init() { db_ = std::make_unique<ServerDatabase>(); }
    void cleanup() { db_.reset(); }

    void filesToServerAndBack_data() {
        QTest::addColumn<Kitchen>("catalogue");
        QTest::newRow("empty catalogue") << Kitchen{};
        QTest::newRow("small, Cyrillic, letter-case twins") << small();
    }

    // Files into the empty database, then from there into a new folder:
    // every row the same, in the same order; a second copy onto the server
    // is refused and changes nothing.
    void filesToServerAndBack() {
        QFETCH(Kitchen, catalogue);
        QTemporaryDir tmp;
        const QString a = tmp.filePath("a"), c = tmp.filePath("c");
        makeFiles(a, catalogue);
        const Dump source = dump(files(a));

        const auto engine = connectServer(db_->conninfo());
        const Place server{engine.get(), a};
        const auto there = transfer::copyTables(files(a), server);
        for (size_t i = 0; i < there.size(); ++i)
            QCOMPARE(there[i].target, qint64(source.at(i).size()));
        // Read by another connection, as another workstation reads them.
        const auto other = connectServer(db_->conninfo());
        QCOMPARE(dump(Place{other.get(), QString()}), source);

        const QString again = errorOf([&] { transfer::copyTables(files(a), server); });
        if (catalogue.products.isEmpty() && catalogue.menu.isEmpty()) {
            QVERIFY2(again.isEmpty(), qPrintable(again)); // nothing there to refuse
        } else {
            QVERIFY2(again.contains("уже есть строки"), qPrintable(again));
            QCOMPARE(dump(Place{other.get(), QString()}), source);
        }

        QDir().mkpath(c);
        const auto back = transfer::copyTables(server, files(c));
        for (const auto& count : back)
            QCOMPARE(count.target, count.source);
        QCOMPARE(dump(files(c)), source);
    }

    // A workstation started on the empty database put its organisation's
    // details there: the copy of the files still goes onto it, their details
    // taking the place of the workstation's, which another connection reads.
    void copyOntoDetailsOfAWorkstation() {
        QTemporaryDir tmp;
        const QString a = tmp.filePath("a");
        makeFiles(a, small());
        {
            QTemporaryDir base;
            auto tables = std::make_shared<Catalogue>(connectServer(db_->conninfo()));
            TMainForm form(tables, base.path());
            costing::Requisites own;
            own.organisation = "Кафе «Ромашка»";
            own.defaultMarkup = 50;
            costing::RequisitesStore store(form.tables().OrganisationTbl);
            store.store(own, store.read());
        }
        const auto engine = connectServer(db_->conninfo());
        const auto counts = transfer::copyTables(files(a), Place{engine.get(), a});
        QCOMPARE(counts.at(TableSet::requisites).target, qint64(1));
        const auto other = connectServer(db_->conninfo());
        QCOMPARE(dump(Place{other.get(), QString()}), dump(files(a)));
    }

    // The command line, with no window: the tables of the server into a new
    // folder, the counts on the standard output; a server out of reach is
    // said on the standard error and the status is not 0.
    void commandLineCopies() {
        QTemporaryDir tmp;
        const QString a = tmp.filePath("a"), out = tmp.filePath("out");
        makeFiles(a, small());
        const Dump source = dump(files(a));
        {
            const auto engine = connectServer(db_->conninfo());
            transfer::copyTables(files(a), Place{engine.get(), a});
        }
        QProcess copy;
        copy.start(RECIPES_EXE, {"--copy-from-server", db_->conninfo(), out});
        QVERIFY(copy.waitForFinished(60000));
        const QString said = QString::fromUtf8(copy.readAllStandardOutput());
        QCOMPARE(copy.exitCode(), 0);
        QVERIFY2(said.contains("продукты: 4\n"), qPrintable(said));
        QVERIFY2(said.contains("строки ингредиентов: 7\n"), qPrintable(said));
        QVERIFY2(said.contains("строки меню блюд: 3\n"), qPrintable(said));
        QVERIFY2(said.contains("реквизиты: 1\n"), qPrintable(said));
        QCOMPARE(dump(files(out)), source);

        QProcess refused;
        refused.start(RECIPES_EXE, {"--copy-from-server", db_->conninfo(), out});
        QVERIFY(refused.waitForFinished(60000));
        QVERIFY(refused.exitCode() != 0);
        const QString why = QString::fromUtf8(refused.readAllStandardError());
        QVERIFY2(why.startsWith("Таблицы не скопированы: "), qPrintable(why));
        QVERIFY2(why.contains("уже есть строки"), qPrintable(why));

        QProcess unreachable;
        unreachable.start(RECIPES_EXE, {"--copy-to-server", "host=127.0.0.1 port=1 dbname=x"});
        QVERIFY(unreachable.waitForFinished(60000));
        QVERIFY(unreachable.exitCode() != 0);
        QVERIFY(QString::fromUtf8(unreachable.readAllStandardError())
                    .startsWith("Таблицы не скопированы: "));
    }

    // The window on the server: the status bar names the server, no folder
    // of tables is made, and a product typed in the grid and stored is on
    // the server for another workstation to read.
    void windowOnServer() {
        QTemporaryDir base;
        auto engine = connectServer(db_->conninfo());
        const QString where = engine->whereabouts();
        auto tables = std::make_shared<Catalogue>(std::move(engine));
        TMainForm form(tables, base.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(form.onServer());
        auto* label = form.statusBar()->findChild<QLabel*>("StoreLabel");
        QVERIFY(label);
        QCOMPARE(label->text(), "Таблицы: " + where);
        QVERIFY(label->text().contains(db_->name()));
        QVERIFY(!QFileInfo::exists(base.filePath("Tables")));
        QVERIFY(form.ProductsTbl.isOpen());

        form.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(0);
        DBGrid* grid = form.findChild<DBGrid*>("DBGrid1");
        QTest::mouseClick(
            form.findChild<DBNavigator*>("DBNavigator3")->button(DBNavigator::Button::Insert),
            Qt::LeftButton);
        clickCell(grid, form.ProductsTbl.currentRow(), 0);
        typeText("Сыр");
        key(Qt::Key_Return);
        clickCell(grid, form.ProductsTbl.currentRow(), 2);
        typeText("560");
        key(Qt::Key_Return);
        pickItem(form.findChild<QComboBox*>("ComboBox3"), 4); // кг: picking stores the row
        QCOMPARE(form.ProductsTbl.state(), Table::State::Browse);

        const auto other = connectServer(db_->conninfo());
        const Dump seen = dump(Place{other.get(), QString()});
        QCOMPARE(seen.at(0), QStringList({"Сыр|кг|560|-"}));
    }
};

QTEST_MAIN(TestServerWindow)
#include "tst_server_window.moc"
