// The server lost in the middle of a session: stopped at once (as a crash or
// a restart would stop it) and started again. A change tried meanwhile fails
// as out of reach, keeps its row pending and stores nothing; the engine then
// connects again by itself, the same post succeeds, and every change
// acknowledged before is there. Alone in its executable (and run alone): it
// stops the test cluster.
#include "ServerFixture.h"
#include "TestUtil.h"
#include "kitchen/Definitions.h"
#include "store/ServerEngine.h"
#include "store/Table.h"

#include <QtTest>

using namespace kitchen;

class TestServerLost : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (const QString missing = servertest::missingServer(); !missing.isEmpty())
            QFAIL(qPrintable(missing));
    }

    void serverStoppedAndStarted() {
        ServerDatabase db;
        const auto engine = connectServer(db.conninfo());
        Table t("ProductsTbl");
        t.setEngine(*engine);
        t.setTablePath("Products");
        t.fieldDefs() = productFields();
        t.indexDefs() = productIndexes();
        t.openOrCreate();
        auto opened = engine->open("Products", "Products", {}, {}, nullptr);
        int heard = 0;
        opened->rows().setOutsideListener([&] { ++heard; });
        QStringList stored;
        for (int i = 0; i < 20; ++i) {
            t.append();
            t.fieldByName(product::Name).setValue(QString("Продукт %1").arg(i));
            t.fieldByName(product::Unit).setValue("г");
            t.fieldByName(product::Price).setValue(double(i));
            t.post();
            stored << QString("Продукт %1").arg(i);
        }

        // Started again however this test ends, for the suites after it.
        const QString dir = qEnvironmentVariable("RECIPES_TEST_SERVER_DIR");
        const auto start = [dir] {
            return servertest::pgCtl({"-w", "-l", dir + "/server.log", "start"});
        };
        const std::unique_ptr<const void, std::function<void(const void*)>> restart(
            this, [&](const void*) { start(); });
        QVERIFY(servertest::pgCtl({"-m", "immediate", "-w", "stop"}));
        t.append();
        t.fieldByName(product::Name).setValue("Последний");
        t.fieldByName(product::Unit).setValue("г");
        t.fieldByName(product::Price).setValue(1.5);
        try {
            t.post();
            QFAIL("stored while the server is stopped");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.kind() == DatabaseError::Kind::Lost, qPrintable(e.message()));
            QVERIFY2(e.message().contains("ничего не сохранено"), qPrintable(e.message()));
        }
        QCOMPARE(t.state(), Table::State::Insert);
        QCOMPARE(t.fieldByName(product::Name).asString(), QString("Последний"));

        QVERIFY(start());
        // Connected again by the engine's own retries: every open table is told.
        QTRY_VERIFY_WITH_TIMEOUT(heard > 0, 30000);
        t.post();
        stored << "Последний";

        // Once more, the post tried again as soon as the server is back: the
        // operation itself connects anew.
        QVERIFY(servertest::pgCtl({"-m", "immediate", "-w", "stop"}));
        t.append();
        t.fieldByName(product::Name).setValue("Ещё один");
        t.fieldByName(product::Unit).setValue("г");
        t.fieldByName(product::Price).setValue(2.5);
        QCOMPARE(servertest::kindOf([&] { t.post(); }), DatabaseError::Kind::Lost);
        QVERIFY(start());
        t.post();
        stored << "Ещё один";

        const auto c = servertest::connect(db.conninfo());
        const auto r = servertest::run(c.get(), "SELECT \"Name\" FROM \"Products\"");
        QStringList there;
        for (int i = 0; i < PQntuples(r.get()); ++i)
            there << servertest::value(r, i);
        there.sort();
        stored.sort();
        QCOMPARE(there, stored);
    }
};

QTEST_GUILESS_MAIN(TestServerLost)
#include "tst_server_lost.moc"
