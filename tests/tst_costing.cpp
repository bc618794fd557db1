// The costing card's arithmetic: norms for 100 dishes rounded to the
// thousandths the card shows, sums to the kopeck from those norms with halves
// going up, the set cost as the sum of the rounded lines, the markup and the
// sale price of one dish, so that the card checks by hand; and what the
// dish's card refuses.
#include "TestUtil.h"
#include "costing/DishCardText.h"
#include "costing/Figures.h"
#include "errors/DatabaseError.h"

#include <QtTest>
#include <iterator>
#include <limits>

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

// Блины for 12 portions, the dish an accountant checked by hand. Each norm
// for 100 dishes is quantity x 100 / 12, which never ends in thousandths:
//   Мука    0,5 кг:  4,1666... -> 4,167 x  52,40 =  218,3508  ->  218,35
//   Молоко  1 л:     8,3333... -> 8,333 x  89,90 =  749,1367  ->  749,14
//   Масло   0,05 кг: 0,41666.. -> 0,417 x 899,90 =  375,2583  ->  375,26
//   Сахар   0,1 кг:  0,8333... -> 0,833 x  91,00 =   75,803   ->   75,80
//   Сметана 0,8 кг:  6,6666... -> 6,667 x 232,90 = 1552,7443  -> 1552,74
//                                                  the set:    2971,29
// Worked from the unrounded norms the sums were 218,33, 749,17, 374,96, 75,83
// and 1552,67, the set 2970,96: figures no one checking the card could get.
// At 50 % the markup is 1485,645 -> 1485,65 (a half kopeck, up) and one dish
// sells at (2971,29 + 1485,65) / 100 = 44,5694 -> 44,57.
struct HandLine {
    const char* product;
    const char* unit;
    qint64 milli;   // the quantity of one batch, in thousandths
    qint64 kopecks; // the price
    qint64 norm;    // thousandths, as worked by hand above
    qint64 sum;     // kopecks, as worked by hand above
};
const HandLine pancakes[] = {{"Мука", "кг", 500, 5240, 4167, 21835},
                             {"Молоко", "л", 1000, 8990, 8333, 74914},
                             {"Масло", "кг", 50, 89990, 417, 37526},
                             {"Сахар", "кг", 100, 9100, 833, 7580},
                             {"Сметана", "кг", 800, 23290, 6667, 155274}};
constexpr int pancakePortions = 12;

costing::Figures pancakeFigures(double markup) {
    QList<costing::Item> items;
    for (const HandLine& l : pancakes)
        items.append({QString::fromUtf8(l.product), QString::fromUtf8(l.unit),
                      double(l.milli) / 1000.0, l.kopecks * 100});
    return costing::calculate(QStringLiteral("Блины"), items, pancakePortions, markup,
                              std::nullopt);
}

// One line of a calculation as an earlier version of the program approved
// it: the norm unrounded, the sum worked from it.
costing::Figures oneLine(double norm, qint64 kopecks, qint64 sumKopecks) {
    costing::Figures f;
    f.lines = {{QStringLiteral("Соль"), QStringLiteral("кг")}};
    costing::Entry e;
    e.norm = norm;
    e.price = kopecks * 100;
    e.sum = sumKopecks * 100;
    f.calculation.entries = {e};
    f.calculation.setCost = e.sum;
    f.calculation.salePrice = costing::divideHalfUp(e.sum, 100 * 100) * 100;
    return f;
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
        QTest::newRow("norms that never end, 12 portions")
            << 12 << Rows{{500, 5240}, {1000, 8990}, {50, 89990}} << 5000;
        QTest::newRow("norms that never end, 7 portions")
            << 7 << Rows{{1, 99999}, {333, 1234}, {2000, 45}} << 1500;
    }

    // Each line of Блины as the accountant worked it out by hand (above).
    void checksByHand_data() {
        QTest::addColumn<int>("line");
        for (int i = 0; i < int(std::size(pancakes)); ++i) {
            const HandLine& l = pancakes[i];
            QTest::addRow("%s: %lld x %lld = %lld", l.product, l.norm, l.kopecks, l.sum) << i;
        }
    }
    void checksByHand() {
        QFETCH(int, line);
        const HandLine& l = pancakes[line];
        const costing::Figures f = pancakeFigures(50);
        const costing::Entry& e = *f.calculation.entries.at(line);
        QCOMPARE(f.lines.at(line).product, QString::fromUtf8(l.product));
        QCOMPARE(e.norm, double(l.norm) / 1000.0); // the stored norm is the one shown
        QCOMPARE(costing::shownThousandths(e.norm), std::optional<qint64>(l.norm));
        QCOMPARE(e.price, l.kopecks * 100);
        QCOMPARE(e.sum, l.sum * 100);
        // and the check itself: the norm shown x the price shown, to the kopeck
        QCOMPARE(e.sum, halfUp(l.norm * l.kopecks, 1000) * 100);
    }

    // The set is the sum of the shown sums; markup and sale price from the set.
    void setChecksByHand() {
        const costing::Calculation c = pancakeFigures(50).calculation;
        qint64 lines = 0;
        for (const HandLine& l : pancakes)
            lines += l.sum;
        QCOMPARE(lines, 297129);
        QCOMPARE(c.setCost, 297129 * 100);
        QCOMPARE(c.markup, 148565 * 100);
        QCOMPARE(c.salePrice, 4457 * 100);
    }

    // A norm exactly at a half thousandth goes up, however its binary
    // fraction falls; a sum exactly at a half kopeck goes up.
    void ties_data() {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<int>("portions");
        QTest::addColumn<qint64>("kopecks");
        QTest::addColumn<qint64>("norm"); // thousandths
        QTest::addColumn<qint64>("sum");  // kopecks
        // 0,08333 x 100 / 2 = 4,1665 (4,16649999... in binary) -> 4,167; x 100,00 = 416,70
        QTest::newRow("norm 4,1665 up")
            << 0.08333 << 2 << qint64(10000) << qint64(4167) << qint64(41670);
        // 0,020005 x 100 = 2,0005 -> 2,001; x 3,00 = 6,003 -> 6,00
        QTest::newRow("norm 2,0005 up")
            << 0.020005 << 1 << qint64(300) << qint64(2001) << qint64(600);
        // 0,006 x 100 / 400 = 0,0015 -> 0,002; x 250,00 = 0,50
        QTest::newRow("norm 0,0015 up") << 0.006 << 400 << qint64(25000) << qint64(2) << qint64(50);
        // 0,0000499 x 100 = 0,00499 -> 0,005; x 100,00 = 0,50
        QTest::newRow("norm 0,00499 up")
            << 0.0000499 << 1 << qint64(10000) << qint64(5) << qint64(50);
        // 0,0000449 x 100 = 0,00449 -> 0,004 in one step, never 0,0045 -> 0,005; x 100,00 = 0,40
        QTest::newRow("norm 0,00449 down")
            << 0.0000449 << 1 << qint64(10000) << qint64(4) << qint64(40);
        // 0,025 x 100 / 2 = 1,25; x 10,10 = 12,625 -> 12,63
        QTest::newRow("sum 12,625 up")
            << 0.025 << 2 << qint64(1010) << qint64(1250) << qint64(1263);
        // 0,2498 x 100 / 20 = 1,249; x 10,10 = 12,6149 -> 12,61
        QTest::newRow("sum 12,6149 down")
            << 0.2498 << 20 << qint64(1010) << qint64(1249) << qint64(1261);
        // 0,01 x 100 / 2 = 0,5; x 0,01 = 0,005 -> 0,01
        QTest::newRow("sum 0,005 up") << 0.01 << 2 << qint64(1) << qint64(500) << qint64(1);
        // 0,3 x 100 / 4 = 7,5; x 0,03 = 0,225 -> 0,23 (7,5 x 0,03 is 0,2249999... in binary)
        QTest::newRow("sum 0,225 up") << 0.3 << 4 << qint64(3) << qint64(7500) << qint64(23);
    }
    void ties() {
        QFETCH(double, quantity);
        QFETCH(int, portions);
        QFETCH(qint64, kopecks);
        QFETCH(qint64, norm);
        QFETCH(qint64, sum);
        QCOMPARE(costing::normThousandths(quantity, portions), norm);
        const costing::Figures f = costing::calculate(
            QStringLiteral("Соус"),
            {{QStringLiteral("Перец"), QStringLiteral("кг"), quantity, kopecks * 100}}, portions, 0,
            std::nullopt);
        const costing::Entry& e = *f.calculation.entries.at(0);
        QCOMPARE(costing::shownThousandths(e.norm), std::optional<qint64>(norm));
        QCOMPARE(e.sum, sum * 100);
        QCOMPARE(costing::lineSum(norm, kopecks * 100), sum * 100);
        QCOMPARE(f.calculation.setCost, sum * 100);
    }

    // A stored norm as the card shows it: the decimal it was written as, to
    // thousandths, halves away from zero; fixed three decimals in the window.
    void shownNorms_data() {
        QTest::addColumn<double>("norm");
        QTest::addColumn<qint64>("thousandths");
        QTest::addColumn<QString>("shown"); // with a comma
        QTest::newRow("4,1665") << 4.1665 << qint64(4167) << "4,167";
        QTest::newRow("4,16666...") << 50.0 / 12 << qint64(4167) << "4,167";
        QTest::newRow("8,3333...") << 100.0 / 12 << qint64(8333) << "8,333";
        QTest::newRow("1,0005") << 1.0005 << qint64(1001) << "1,001";
        QTest::newRow("0,0005") << 0.0005 << qint64(1) << "0,001";
        QTest::newRow("0,00049") << 0.00049 << qint64(0) << "0,000";
        QTest::newRow("12,5") << 12.5 << qint64(12500) << "12,500";
        QTest::newRow("whole") << 250.0 << qint64(250000) << "250,000";
        QTest::newRow("a tie below zero") << -0.0125 << qint64(-13) << "-0,013";
        QTest::newRow("large") << 123456789.0125 << qint64(123456789013) << "123456789,013";
    }
    void shownNorms() {
        QFETCH(double, norm);
        QFETCH(qint64, thousandths);
        QFETCH(QString, shown);
        QCOMPARE(costing::shownThousandths(norm), std::optional<qint64>(thousandths));
        QCOMPARE(costing::normFigure(norm, u','), shown);
        QCOMPARE(costing::normFigure(norm, u'.'), QString(shown).replace(u',', u'.'));
    }

    // A quantity beyond what a sum can hold is refused, as the estimate refuses it.
    void outOfRange_data() {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<qint64>("kopecks");
        QTest::newRow("quantity 1e30") << 1e30 << qint64(100);
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << qint64(100);
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(100);
        QTest::newRow("sum beyond ticks") << 1e12 << qint64(100000000);
    }
    void outOfRange() {
        QFETCH(double, quantity);
        QFETCH(qint64, kopecks);
        const QString error = errorOf([&] {
            costing::calculate(
                QStringLiteral("Суп"),
                {{QStringLiteral("Соль"), QStringLiteral("кг"), quantity, kopecks * 100}}, 1, 0,
                std::nullopt);
        });
        QCOMPARE(error, QStringLiteral("Invalid floating point operation"));
    }

    // Today's calculation against one approved by an earlier version, whose
    // norm was kept unrounded and whose sum was worked from it: the same
    // where every figure the card shows is the same, else a new one.
    void approvedBeforeRounding_data() {
        QTest::addColumn<double>("oldNorm");
        QTest::addColumn<qint64>("oldKopecks");
        QTest::addColumn<qint64>("oldSum"); // kopecks
        QTest::addColumn<double>("quantity");
        QTest::addColumn<int>("portions");
        QTest::addColumn<qint64>("kopecks");
        QTest::addColumn<bool>("same");
        // 1 x 100 / 3 = 33,333...; x 3,00 = 100,00 then; 33,333 x 3,00 = 99,999 -> 100,00 now
        QTest::newRow("a third: the same sum")
            << 100.0 / 3 << qint64(300) << qint64(10000) << 1.0 << 3 << qint64(300) << true;
        // 0,5 x 100 / 12 = 4,1666...; x 52,40 = 218,33 then; 4,167 x 52,40 = 218,35 now
        QTest::newRow("Мука: the sum differs")
            << 50.0 / 12 << qint64(5240) << qint64(21833) << 0.5 << 12 << qint64(5240) << false;
        // the same norm shown, another price: 33,333 x 3,01 = 100,33 now
        QTest::newRow("another price")
            << 100.0 / 3 << qint64(300) << qint64(10000) << 1.0 << 3 << qint64(301) << false;
        // 0,5 x 100 / 4 = 12,5 then and now; x 12,35 = 154,375 -> 154,38
        QTest::newRow("an exact norm")
            << 12.5 << qint64(1235) << qint64(15438) << 0.5 << 4 << qint64(1235) << true;
    }
    void approvedBeforeRounding() {
        QFETCH(double, oldNorm);
        QFETCH(qint64, oldKopecks);
        QFETCH(qint64, oldSum);
        QFETCH(double, quantity);
        QFETCH(int, portions);
        QFETCH(qint64, kopecks);
        QFETCH(bool, same);
        const costing::Figures old = oneLine(oldNorm, oldKopecks, oldSum);
        const costing::Figures today = costing::calculate(
            QStringLiteral("Суп"),
            {{QStringLiteral("Соль"), QStringLiteral("кг"), quantity, kopecks * 100}}, portions, 0,
            std::nullopt);
        QCOMPARE(costing::sameFigures(old, today), same);
        QCOMPARE(costing::sameFigures(today, old), same);
        QVERIFY(costing::sameFigures(old, old));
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
            // norm = quantity x 100 / portions in thousandths: milli x 100 / portions;
            // sum in kopecks = that norm x kopecks / 1000
            const qint64 norm = halfUp(rows[i].milli * 100, portions);
            QCOMPARE(e.norm, double(norm) / 1000.0);
            QCOMPARE(e.price, rows[i].kopecks * 100);
            const qint64 sum = halfUp(norm * rows[i].kopecks, 1000);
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
