// The estimate's arithmetic and formats.
#include "ExampleReport.h"
#include "estimate/ArithmeticError.h"
#include "estimate/Builder.h"
#include "estimate/Formats.h"
#include "estimate/Money.h"
#include "estimate/Report.h"

#include <QtTest>
#include <limits>

using namespace estimate;

namespace {

// The text of what the estimate could not count; empty when f counted.
template <typename F> QString arithmeticErrorOf(F&& f) {
    // The result of f is discarded: only whether it throws matters here. An exception of another
    // type is not caught and reaches Qt Test, which fails the case.
    try {
        f();
    } catch (const ArithmeticError& e) {
        return e.message();
    }
    // A calculation that unexpectedly succeeds ends here, so the comparison with the expected
    // message fails instead of passing silently.
    return {};
}

} // namespace

// Qt Test runs the private slots as test cases. A slot ending in _data fills a table first, and
// the slot of the same name without the suffix then runs once for each row, reading the columns by
// name with QFETCH. A column's name and type must therefore agree in both slots.
class TestEstimate : public QObject {
    Q_OBJECT

private slots:
    void batches_data() {
        QTest::addColumn<int>("portions");
        QTest::addColumn<int>("persons");
        QTest::addColumn<int>("expected");
        QTest::newRow("10 persons, 4 portions") << 4 << 10 << 3;
        QTest::newRow("8 persons, 4 portions") << 4 << 8 << 2;
        QTest::newRow("1 person") << 4 << 1 << 1;
        QTest::newRow("32000 persons, 1 portion") << 1 << 32000 << 32000;
        // The expected counts fit (persons + portions - 1) / portions in integer arithmetic. Here
        // that is (10 - 3 - 1) / -3 = -2, whereas for 4 portions and 10 persons it is 13 / 4 = 3.
        QTest::newRow("negative portions truncate toward zero") << -3 << 10 << -2;
        // 2 + 2147483647 - 1 is one past the int range and is expected to wrap to the minimum;
        // dividing that by the maximum truncates to -1.
        QTest::newRow("32-bit wrap-around")
            << std::numeric_limits<int>::max() << 2
            << std::numeric_limits<int>::min() / std::numeric_limits<int>::max();
    }

    void batches() {
        QFETCH(int, portions);
        QFETCH(int, persons);
        QFETCH(int, expected);
        QCOMPARE(batchCount(portions, persons), expected);
    }

    void noPortions() {
        QCOMPARE(arithmeticErrorOf([] { batchCount(0, 10); }), QString("Division by zero"));
    }

    void rounding_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("quantity");
        // A tick is a ten-thousandth of the money unit. The values streamed into this column need
        // the explicit qint64, because Qt Test checks each value against the column's type.
        QTest::addColumn<qint64>("ticks");
        QTest::addColumn<QString>("printed");
        // Two decimals are reached by rounding a tie to the even digit: 308.5 hundredths become
        // 308, while 925.5 in the next row become 926.
        QTest::newRow("12.34 x 0.25 = 3.085") << 12.34 << 0.25 << qint64(30850) << "   3.08";
        QTest::newRow("12.34 x 0.75 = 9.255") << 12.34 << 0.75 << qint64(92550) << "   9.26";
        // The same tie rule applies when a cost is brought to whole ticks: 100 x 0.125 = 12.5
        // gives 12, and 300 x 0.125 = 37.5 gives 38.
        QTest::newRow("0.01 x 0.125: 12.5 ticks") << 0.01 << 0.125 << qint64(12) << "   0.00";
        QTest::newRow("0.03 x 0.125: 37.5 ticks") << 0.03 << 0.125 << qint64(38) << "   0.00";
        QTest::newRow("30.00 x 1.5") << 30.0 << 1.5 << qint64(450000) << "  45.00";
        QTest::newRow("4.15 x 6") << 4.15 << 6.0 << qint64(249000) << "  24.90";
        QTest::newRow("negative price") << -2.5 << 3.0 << qint64(-75000) << "  -7.50";
        // The width of 7 is a minimum: a longer number is printed whole, not cut.
        QTest::newRow("wider than seven")
            << 99999.99 << 1000.0 << qint64(999999900000) << "99999990.00";
    }

    void rounding() {
        QFETCH(double, price);
        QFETCH(double, quantity);
        QFETCH(qint64, ticks);
        QFETCH(QString, printed);
        const Ticks cost = costTicks(priceTicks(price), quantity);
        QCOMPARE(cost, ticks);
        QCOMPARE(formatMoney(cost, 7, '.'), printed);
    }

    void totalIsTheSumOfUnroundedCosts() {
        const Ticks p = priceTicks(12.34);
        // The sum is taken in ticks, 30850 + 92550 = 123400, and only the total is rounded for
        // printing.
        const Ticks total = addTicks(costTicks(p, 0.25), costTicks(p, 0.75));
        QCOMPARE(formatMoney(total, 0, '.'), QString("12.34"));
    }

    void money_data() {
        QTest::addColumn<qint64>("ticks");
        QTest::addColumn<QString>("printed");
        QTest::newRow("1.0050") << qint64(10050) << "1.00";
        QTest::newRow("1.0150") << qint64(10150) << "1.02";
        QTest::newRow("1.0051") << qint64(10051) << "1.01";
        QTest::newRow("zero") << qint64(0) << "0.00";
        // The sign has to follow the rounded value, otherwise this would print as -0.00.
        QTest::newRow("negative rounding to zero has no sign") << qint64(-49) << "0.00";
        QTest::newRow("negative") << qint64(-10150) << "-1.02";
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "922337203685477.58";
        // The smallest qint64 has no positive counterpart in that type, so a formatter that simply
        // negates it would overflow.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-922337203685477.58";
    }

    void money() {
        QFETCH(qint64, ticks);
        QFETCH(QString, printed);
        QCOMPARE(formatMoney(ticks, 0, '.'), printed);
    }

    // A price of one unit is shown as it is counted: two to four decimals.
    void price_data() {
        QTest::addColumn<qint64>("ticks");
        QTest::addColumn<QString>("printed");
        QTest::newRow("kopecks") << qint64(524000) << "52.40";
        QTest::newRow("whole roubles") << qint64(400000) << "40.00";
        // Trailing zeros go only as far as the second decimal: 52.4050 loses one, and 52.4000
        // above keeps 52.40.
        QTest::newRow("three decimals") << qint64(524050) << "52.405";
        QTest::newRow("four decimals") << qint64(125) << "0.0125";
        QTest::newRow("a tick") << qint64(1) << "0.0001";
        QTest::newRow("zero") << qint64(0) << "0.00";
        QTest::newRow("negative") << qint64(-524050) << "-52.405";
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "922337203685477.5807";
    }
    void price() {
        QFETCH(qint64, ticks);
        QFETCH(QString, printed);
        QCOMPARE(formatPrice(ticks, '.'), printed);
        QCOMPARE(formatPrice(ticks, ','), QString(printed).replace('.', ','));
    }

    void quantity_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("printed");
        // Quantities round to one decimal from the binary value actually stored. 0.15 is held
        // slightly below the half and goes down; 0.25 is exact, so it is a true tie and goes away
        // from zero, unlike money, where ties go to even.
        QTest::newRow("0.15 is stored below the half") << 0.15 << "    0.1";
        QTest::newRow("0.25 ties away from zero") << 0.25 << "    0.3";
        QTest::newRow("1.25 ties away from zero") << 1.25 << "    1.3";
        QTest::newRow("1.5") << 1.5 << "    1.5";
        QTest::newRow("0.05 rounds up to a tenth") << 0.05 << "    0.1";
        QTest::newRow("0.04") << 0.04 << "    0.0";
        QTest::newRow("tiny") << 1e-9 << "    0.0";
        // The carry runs through the whole part and adds a digit, which takes one space from the
        // padding.
        QTest::newRow("carry") << 9.96 << "   10.0";
        QTest::newRow("negative") << -0.25 << "   -0.3";
        QTest::newRow("negative to zero has no sign") << -0.04 << "    0.0";
        QTest::newRow("wider than seven") << 1234567.0 << "1234567.0";
        QTest::newRow("beyond 18 digits") << 1e20 << "100000000000000000000.0";
        QTest::newRow("0.1 x 3 from 18 digits") << 0.1 * 3 << "    0.3";
    }

    void quantity() {
        QFETCH(double, value);
        QFETCH(QString, printed);
        QCOMPARE(formatQuantity(value, 7, '.'), printed);
    }

    void overflow() {
        // The price alone is 1e18 ticks, which fits in 64 bits; multiplying by 1e6 gives 1e24,
        // which does not.
        QCOMPARE(arithmeticErrorOf([] { costTicks(priceTicks(1e14), 1e6); }),
                 QString("Invalid floating point operation"));
        QCOMPARE(arithmeticErrorOf([] { addTicks(std::numeric_limits<Ticks>::max(), 1); }),
                 QString("Invalid floating point operation"));
        QCOMPARE(arithmeticErrorOf([] { priceTicks(std::numeric_limits<double>::infinity()); }),
                 QString("Invalid floating point operation"));
    }

    void exampleReport_data() {
        QTest::addColumn<QChar>("decimal");
        QTest::newRow("full stop") << QChar('.');
        QTest::newRow("comma") << QChar(',');
    }

    void exampleReport() {
        QFETCH(QChar, decimal);
        struct Item {
            QString name;
            double count;
            double price;
            QString unit;
        };
        const QList<Item> items = {
            {"Мука", 0.5, 30.00, "кг"}, {"Молоко", 1, 25.50, "л"}, {"Яйцо", 2, 4.15, "шт"}};
        // Four portions for ten persons make three batches, so each count below is tripled. The
        // calls follow the order of the report: title, list, products, total.
        Builder estimate(4, 10, decimal);
        estimate.begin("Блины");
        estimate.openList();
        for (const Item& it : items)
            estimate.add(it.name, it.count, it.price, it.unit);
        estimate.finish();
        const QStringList lines = estimate.report();
        QCOMPARE(estimate.batches(), 3);
        QVERIFY(estimate.finished());
        QCOMPARE(estimate.lines().size(), size_t(3));
        QCOMPARE(estimate.lines()[2].quantity, 6.0);
        QCOMPARE(estimate.lines()[2].cost, Ticks(249000));
        // 1.5 x 30.00 + 3 x 25.50 + 6 x 4.15 = 45.00 + 76.50 + 24.90 = 146.40.
        QCOMPARE(estimate.total(), Ticks(1464000));
        const QString expected = (blinyHeading + blinyLines + blinyTotal).join('\n');
        QCOMPARE(lines.join('\n'), withDecimal(expected, decimal));
        for (int i = 3; i < 6; ++i)
            QCOMPARE(lines[i].size(), 39);
    }

    void missingProduct() {
        QCOMPARE(report::missingProductLines("Соль"),
                 QStringList({"ОШИБКА!!!", "Нет данных о необходимом продукте: Соль"}));
        // The estimate stops there: the lines before stay, no total.
        Builder estimate(4, 10, '.');
        estimate.begin("Блины");
        estimate.openList();
        estimate.add("Мука", 0.5, 30, "кг");
        // This takes the place of finish(), so the estimate stays unfinished and remembers the
        // product's name.
        estimate.missing("Соль");
        QVERIFY(!estimate.finished());
        QCOMPARE(estimate.missingProduct(), QString("Соль"));
        // Skipping the three heading lines leaves the one product already added, followed directly
        // by the two error lines.
        QCOMPARE(estimate.report().mid(3),
                 QStringList(
                     {blinyLines.first(), "ОШИБКА!!!", "Нет данных о необходимом продукте: Соль"}));
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file rather than in a
// header.
QTEST_GUILESS_MAIN(TestEstimate)
#include "tst_estimate.moc"
