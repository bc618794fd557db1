// The costing card's arithmetic: norms for 100 dishes, sums to the kopeck
// with halves going up, the set cost as the sum of the rounded lines, the
// markup and the sale price of one dish; and what the dish's card refuses.
#include "costing/DishCardText.h"
#include "costing/Figures.h"
#include "errors/DatabaseError.h"

#include <QtTest>

namespace {

// An ingredient row in exact decimals: thousandths of a unit, the price in kopecks.
struct RowIn {
    qint64 milli;
    qint64 kopecks;
};
using Rows = QList<RowIn>;

// a / b to a whole number, a half going up (a >= 0, b > 0).
qint64 halfUp(qint64 a, qint64 b) {
    return (2 * a + b) / (2 * b);
}

} // namespace

Q_DECLARE_METATYPE(Rows)

class TestCosting : public QObject {
    Q_OBJECT
private slots:
    void figures_data() {
        QTest::addColumn<int>("portions");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<int>("markupHundredths"); // of a per cent
        QTest::newRow("a half kopeck goes up") << 4 << Rows{{500, 1}} << 1000;
        QTest::newRow("a half kopeck from a norm with binary noise")
            << 4 << Rows{{300, 1}, {300, 3}} << 0;
        QTest::newRow("several products")
            << 10 << Rows{{350, 4590}, {1200, 2550}, {75, 12345}} << 3550;
        QTest::newRow("the markup's half kopeck goes up") << 100 << Rows{{1000, 25}} << 1000;
        QTest::newRow("the sale price's half kopeck goes up") << 100 << Rows{{1000, 250}} << 0;
        QTest::newRow("lines rounded before they are added")
            << 10 << Rows{{40, 1}, {40, 1}, {1000, 100}} << 2000;
        QTest::newRow("the same product twice") << 2 << Rows{{150, 333}, {150, 333}} << 2500;
        QTest::newRow("large figures, markup 1000 %")
            << 3 << Rows{{2500, 99999}, {333, 77777}, {12000, 15}} << 100000;
        QTest::newRow("one portion, markup 12,5 %") << 1 << Rows{{7, 1999}, {5, 1}} << 1250;
    }

    // Every figure as the test works it out from the rows in exact integers.
    void figures() {
        QFETCH(int, portions);
        QFETCH(Rows, rows);
        QFETCH(int, markupHundredths);
        QList<costing::Item> items;
        for (const RowIn& r : rows)
            items.append({QStringLiteral("П%1").arg(items.size()), QStringLiteral("кг"),
                          double(r.milli) / 1000.0, r.kopecks * 100});
        const costing::Figures f =
            costing::calculate(QStringLiteral("Блюдо"), items, portions,
                               double(markupHundredths) / 100.0, std::optional<int>(250));
        const costing::Calculation& c = f.calculation;
        QCOMPARE(f.lines.size(), rows.size());
        QCOMPARE(c.entries.size(), rows.size());
        qint64 set = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(f.lines[i].product, items[i].product);
            QVERIFY(c.entries[i].has_value());
            const costing::Entry& e = *c.entries[i];
            // norm = quantity x 100 / portions; sum in kopecks = milli x kopecks / (10 portions)
            QVERIFY(qFuzzyCompare(e.norm, double(rows[i].milli) / (10.0 * portions)));
            QCOMPARE(e.price, rows[i].kopecks * 100);
            const qint64 sum = halfUp(rows[i].milli * rows[i].kopecks, 10 * portions);
            QCOMPARE(e.sum, sum * 100);
            set += sum;
        }
        QCOMPARE(c.setCost, set * 100);
        const qint64 markup = halfUp(set * markupHundredths, 10000);
        QCOMPARE(c.markup, markup * 100);
        QCOMPARE(c.salePrice, halfUp(set + markup, 100) * 100);
        QCOMPARE(c.markupPercent, markupHundredths / 100.0);
        QCOMPARE(c.yieldGrams, std::optional<int>(250));
    }

    // The ties above are ties indeed, and go up where the estimate's report
    // (ties to even) would go down.
    void tiesGoUp_data() {
        QTest::addColumn<qint64>("ticks");
        QTest::addColumn<qint64>("kopecks");
        QTest::newRow("0,125") << qint64(1250) << qint64(13);
        QTest::newRow("0,135") << qint64(1350) << qint64(14);
        QTest::newRow("0,1249") << qint64(1249) << qint64(12);
        QTest::newRow("-0,125") << qint64(-1250) << qint64(-13);
        QTest::newRow("12345,675") << qint64(123456750) << qint64(1234568);
    }
    void tiesGoUp() {
        QFETCH(qint64, ticks);
        QFETCH(qint64, kopecks);
        QCOMPARE(costing::toKopeck(ticks), kopecks * 100);
        QCOMPARE(costing::divideHalfUp(ticks, 100), kopecks);
    }

    void refusals_data() {
        QTest::addColumn<int>("portions");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("markup");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no rows") << 4 << 0 << 10.0 << "нет строк ингредиентов";
        QTest::newRow("no portions") << 0 << 1 << 10.0 << "число порций 0";
        QTest::newRow("portions below zero") << -2 << 1 << 10.0 << "число порций -2";
        QTest::newRow("markup below zero") << 4 << 1 << -1.0 << "от 0 до 1000";
        QTest::newRow("markup above 1000") << 4 << 1 << 1000.01 << "от 0 до 1000";
    }
    void refusals() {
        QFETCH(int, portions);
        QFETCH(int, rows);
        QFETCH(double, markup);
        QFETCH(QString, reason);
        QList<costing::Item> items;
        for (int i = 0; i < rows; ++i)
            items.append({QStringLiteral("Мука"), QStringLiteral("кг"), 1.0, 300000});
        try {
            costing::calculate(QStringLiteral("Суп"), items, portions, markup, std::nullopt);
            QFAIL("not refused");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
    }

    void dishCardText_data() {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("yield");
        QTest::addColumn<QString>("reason"); // empty: taken
        QTest::addColumn<double>("percent");
        QTest::addColumn<int>("grams"); // 0: none
        QTest::newRow("comma") << "12,5"
                               << "250"
                               << "" << 12.5 << 250;
        QTest::newRow("full stop, no yield") << "35.25"
                                             << ""
                                             << "" << 35.25 << 0;
        QTest::newRow("bounds") << "1000"
                                << " 1 "
                                << "" << 1000.0 << 1;
        QTest::newRow("zero") << "0"
                              << ""
                              << "" << 0.0 << 0;
        QTest::newRow("markup -1") << "-1"
                                   << ""
                                   << "от 0 до 1000" << 0.0 << 0;
        QTest::newRow("markup 1000,01") << "1000,01"
                                        << ""
                                        << "от 0 до 1000" << 0.0 << 0;
        QTest::newRow("markup empty") << ""
                                      << ""
                                      << "Укажите наценку" << 0.0 << 0;
        QTest::newRow("markup letters") << "много"
                                        << ""
                                        << "не число" << 0.0 << 0;
        QTest::newRow("yield 12,5") << "10"
                                    << "12,5"
                                    << "целым числом граммов" << 0.0 << 0;
        QTest::newRow("yield letters") << "10"
                                       << "абв"
                                       << "целым числом граммов" << 0.0 << 0;
        QTest::newRow("yield negative") << "10"
                                        << "-5"
                                        << "больше нуля" << 0.0 << 0;
        QTest::newRow("yield zero") << "10"
                                    << "0"
                                    << "больше нуля" << 0.0 << 0;
    }
    void dishCardText() {
        QFETCH(QString, markup);
        QFETCH(QString, yield);
        QFETCH(QString, reason);
        QFETCH(double, percent);
        QFETCH(int, grams);
        try {
            const costing::DishCard card =
                costing::parseDishCard(markup, yield, QStringLiteral(" 312 "), u',');
            QVERIFY2(reason.isEmpty(), "taken");
            QCOMPARE(card.markup, std::optional<double>(percent));
            QCOMPARE(card.yieldGrams, grams ? std::optional<int>(grams) : std::nullopt);
            QCOMPARE(card.number, QStringLiteral("312"));
        } catch (const DatabaseError& e) {
            QVERIFY2(!reason.isEmpty(), qPrintable(e.message()));
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
    }

    // Columns side by side over the lines of all of them, the newest six.
    void cardColumns() {
        auto calc = [](const QStringList& products, int number) {
            QList<costing::Item> items;
            for (const QString& p : products)
                items.append({p, QStringLiteral("кг"), 1.0, 10000 * number});
            costing::Figures f = costing::calculate(QStringLiteral("Суп"), items, 1, 0, {});
            f.calculation.number = number;
            return f;
        };
        QList<costing::Figures> all;
        all << calc({"Мука", "Соль"}, 1) << calc({"Соль", "Мука", "Мука"}, 2);
        for (int n = 3; n <= 7; ++n)
            all << calc({"Перец"}, n);
        costing::Card two = costing::makeCard(QStringLiteral("Суп"), QString(), all.mid(0, 2));
        QCOMPARE(two.lines.size(), 3); // Мука, Соль, the second Мука
        QCOMPARE(two.calculations.at(0).entries.size(), 3);
        QVERIFY(!two.calculations.at(0).entries.at(2).has_value());
        QCOMPARE(two.calculations.at(1).entries.at(0)->price, 20000);
        QCOMPARE(two.calculations.at(1).entries.at(2)->price, 20000);
        const costing::Card seven = costing::makeCard(QStringLiteral("Суп"), QString(), all);
        QCOMPARE(seven.calculations.size(), 6);
        QCOMPARE(seven.calculations.first().number, 2);
        QCOMPARE(seven.calculations.last().number, 7);
        QVERIFY(costing::sameFigures(all[3], all[3]));
        QVERIFY(!costing::sameFigures(all[3], all[4]));
    }
};

QTEST_APPLESS_MAIN(TestCosting)
#include "tst_costing.moc"
