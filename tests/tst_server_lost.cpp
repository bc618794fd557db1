// The server lost in the middle of a session: stopped at once (as a crash or
// a restart would stop it) and started again. A change tried meanwhile fails
// as out of reach, keeps its row pending and stores nothing; the engine then
// connects again by itself, the same post succeeds, and every change
// acknowledged before is there. Alone in its executable (and run alone): it
// stops the test cluster. The window's grids meanwhile stay in step with the
// dish the cook picks.
#include "GuiHelpers.h"
#include "ServerFixture.h"
#include "TestUtil.h"
#include "kitchen/Definitions.h"
#include "pg/ServerEngine.h"
#include "store/Table.h"

#include <QRegularExpression>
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

    // The cook moves to another dish while the server is stopped: the
    // ingredient grid shows none of the dish left behind, the estimate is
    // refused, and once the server is back the grid and the estimate are the
    // new dish's, by themselves.
    void gridsFollowTheDishThroughAnOutage() {
        using namespace gui;
        ServerDatabase db;
        QTemporaryDir dir;
        TMainForm form(std::make_shared<Catalogue>(connectServer(db.conninfo())), dir.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        addProduct(form, "Картофель", "кг", 40);
        addProduct(form, "Молоко", "л", 80);
        addProduct(form, "Рис", "кг", 120);
        addDish(form, "Картофельное пюре", 4, "второе");
        addDish(form, "Рис отварной", 4, "второе");
        addIngredient(form, "Картофельное пюре", "Картофель", 1.5);
        addIngredient(form, "Картофельное пюре", "Молоко", 0.3);
        addIngredient(form, "Рис отварной", "Рис", 0.5);
        form.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
        form.DishesTbl.first();
        QApplication::processEvents();
        auto* dishes = form.findChild<DBGrid*>("DBGrid2");
        auto* rows = form.findChild<DBGrid*>("DBGrid3");
        auto* button = form.findChild<QPushButton*>("Button1");
        auto* memo = form.findChild<QPlainTextEdit*>("Memo1");
        const auto shown = [rows] {
            QStringList out;
            for (int r = 0; r < rows->model()->rowCount(); ++r)
                out << cell(rows, r, 0);
            return out;
        };
        QCOMPARE(shown(), QStringList({"Картофель", "Молоко"}));

        const QString dirOfServer = qEnvironmentVariable("RECIPES_TEST_SERVER_DIR");
        const auto start = [dirOfServer] {
            return servertest::pgCtl({"-w", "-l", dirOfServer + "/server.log", "start"});
        };
        const std::unique_ptr<const void, std::function<void(const void*)>> restart(
            this, [&](const void*) { start(); });
        QVERIFY(servertest::pgCtl({"-m", "immediate", "-w", "stop"}));
        {
            BoxAnswerer box("OK");
            clickCell(dishes, 1, 0);
            QTRY_VERIFY(box.count() >= 1);
            QCOMPARE(dishes->currentIndex().row(), 1);
            QCOMPARE(form.oldDishName().isEmpty() ? QString("Рис отварной") : form.oldDishName(),
                     QString("Рис отварной"));
            QVERIFY(form.RecipesTbl.isUnread());
            QVERIFY(!shown().contains("Картофель"));
            const QString before = memo->toPlainText();
            const int told = box.count();
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_COMPARE(box.count(), told + 1);
            QCOMPARE(memo->toPlainText(), before);
        }
        QVERIFY(start());
        QTRY_VERIFY_WITH_TIMEOUT(!form.RecipesTbl.isUnread(), 30000);
        QCOMPARE(shown(), QStringList({"Рис"}));
        QCOMPARE(form.oldDishName(), QString("Рис отварной"));
        QTest::mouseClick(button, Qt::LeftButton);
        const QString report = memo->toPlainText();
        QVERIFY2(report.startsWith("ГОТОВИМ: Рис отварной\n"), qPrintable(report));
        QVERIFY2(report.contains(QRegularExpression("\\nРис +\\.\\. +1.5 кг")), qPrintable(report));
        QVERIFY(!report.contains("Картофель"));
        clickCell(dishes, 0, 0);
        QCOMPARE(shown(), QStringList({"Картофель", "Молоко"}));
    }
};

QTEST_MAIN(TestServerLost)
#include "tst_server_lost.moc"
