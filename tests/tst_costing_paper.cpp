// The costing card on paper: the printed card (A4 landscape, its heading,
// lines, columns, totals and signatures; sheets of six calculations; long
// lists over pages), its CSV file, the print preview and the save dialog,
// and Файл → Реквизиты....
#include "ExportHelpers.h"
#include "GuiHelpers.h"
#include "PrintHelpers.h"
#include "cardpaper/CardCsv.h"
#include "cardpaper/CardFigures.h"
#include "cardpaper/CardPrint.h"
#include "costing/Figures.h"
#include "costing/Requisites.h"
#include "costingwindow/CostingOut.h"
#include "dbctrls/FieldText.h"
#include "settings/Settings.h"

#include <QLineEdit>
#include <cmath>

using namespace gui;
using namespace exported;

namespace {

using costing::Ticks;

// Ticks rounded to the kopeck, halves up.
Ticks toKopeck(double ticks) {
    // A tick is a ten-thousandth of a rouble, so a kopeck is 100 ticks. 150 ticks give floor(1.5 +
    // 0.5) = 2 kopecks, back to 200 ticks; 149 give 1 kopeck, 100 ticks.
    return Ticks(std::floor(ticks / 100 + 0.5)) * 100;
}

// One line of a calculation, with its sum rounded at once, so that totals add up sums already in
// whole kopecks. A norm of 12.5 at 30 roubles gives a price of 300000 ticks and a sum of 3750000,
// shown as 375,00.
costing::Entry entry(double norm, double roubles) {
    costing::Entry e;
    e.norm = norm;
    // Rounded to the nearest tick, not cut off: a price such as 4.15 has no exact double, and its
    // product with 10000 could fall just under 41500.
    e.price = Ticks(std::llround(roubles * 10000));
    e.sum = toKopeck(norm * double(e.price));
    return e;
}

costing::Calculation calculation(int number, QDate date,
                                 const QList<std::optional<costing::Entry>>& entries,
                                 double markupPercent, std::optional<int> yieldGrams) {
    costing::Calculation c;
    c.number = number;
    c.date = date;
    c.entries = entries;
    // An empty entry is a product the calculation does not have; it adds nothing to the set but
    // keeps its place, so that entry i goes with line i of the card.
    for (const auto& e : entries)
        if (e)
            c.setCost += e->sum;
    c.markupPercent = markupPercent;
    c.markup = toKopeck(double(c.setCost) * markupPercent / 100);
    // The set is the cost of 100 dishes, so set and markup together are divided by 100 before the
    // price of one dish is rounded. Rounding first would lose the kopecks of a single dish.
    c.salePrice = toKopeck(double(c.setCost + c.markup) / 100);
    c.yieldGrams = yieldGrams;
    return c;
}

// Three lines (the fourth, butter, came with the second calculation), two
// approved calculations and the current one.
costing::Card smallCard() {
    costing::Card card;
    card.dish = QStringLiteral("Блины со сметаной");
    card.collectionNumber = QStringLiteral("412");
    // The order of the lines is the order of the entries below. The last name holds quotes, a
    // semicolon and a comma, so its CSV cell has to be quoted whichever of the two list separators
    // is used.
    card.lines = {{QStringLiteral("Мука пшеничная"), QStringLiteral("кг")},
                  {QStringLiteral("Молоко"), QStringLiteral("л")},
                  {QStringLiteral("Яйцо"), QStringLiteral("шт")},
                  {QStringLiteral("Масло \"Крестьянское\"; 72,5%"), QStringLiteral("кг")}};
    // Oldest first, the current one last. Number 0 and a null date mark a calculation as not
    // approved; it has no yield either. printedCard and csvReadsBack count on index 1 being the
    // newest approved one.
    card.calculations = {
        calculation(1, QDate(2026, 1, 10),
                    {entry(12.5, 30), entry(25, 25.5), entry(50, 4.15), std::nullopt}, 25, 150),
        calculation(2, QDate(2026, 2, 10),
                    {entry(12.5, 32.4), entry(25, 27.9), entry(50, 4.6), entry(1.875, 612.35)}, 30,
                    155),
        calculation(0, QDate(),
                    {entry(12.25, 33.1), entry(24.5, 28.35), entry(48, 4.99), entry(1.875, 640)},
                    32.5, std::nullopt)};
    return card;
}

// `count` calculations over a few lines, the last of them current when `current`.
costing::Card manyCalculations(int count, bool current) {
    // Prices and markup grow with i, so the figures of one column cannot pass for those of another
    // when the sheets are checked.
    costing::Card card;
    card.dish = QStringLiteral("Щи из свежей капусты");
    card.collectionNumber = QStringLiteral("57");
    card.lines = {{QStringLiteral("Капуста белокочанная"), QStringLiteral("кг")},
                  {QStringLiteral("Картофель"), QStringLiteral("кг")},
                  {QStringLiteral("Морковь"), QStringLiteral("кг")}};
    for (int i = 0; i < count; ++i) {
        // With `current`, just the last one is left unapproved: manyCalculations(8, true) gives
        // numbers 1 to 7 and then 0. The month of the date is 1 + i, so there can be at most
        // twelve approved calculations before the dates stop being valid.
        const bool approved = !current || i + 1 < count;
        card.calculations << calculation(
            approved ? i + 1 : 0, approved ? QDate(2025, 1 + i, 3 + i) : QDate(),
            {entry(14.5, 20 + i), entry(8.25, 25 + 1.5 * i), entry(2.5, 30 + 0.1 * i)}, 20 + i,
            250);
    }
    return card;
}

// `count` lines, one approved calculation and the current one.
costing::Card longCard(int count) {
    // The lines differ in norm and price, so a row's figures are enough to tell it from its
    // neighbours in the text of a page.
    costing::Card card;
    card.dish = QStringLiteral("Салат сборный");
    QList<std::optional<costing::Entry>> first, second;
    // Numbers are padded to two digits, so «Продукт 01» is not the beginning of another product's
    // name. longListOverPages counts each name in the text and needs this to hold; it does up to
    // 99 lines.
    for (int i = 1; i <= count; ++i) {
        // Every third name long enough to take three lines of its cell, ending in its number.
        const QString number = QStringLiteral("%1").arg(i, 2, 10, QChar(u'0'));
        card.lines << costing::Line{
            i % 3 ? QStringLiteral("Продукт ") + number
                  : QStringLiteral(
                        "Продукт %1 высшего сорта в заводской фасовке по пять килограммов, "
                        "охлаждённый, с указанием производителя, партии и срока годности, "
                        "конец %1")
                        .arg(number),
            QStringLiteral("кг")};
        // Norms go in steps of an eighth, so some sums end in half a kopeck: 0.125 at 11 roubles
        // is 1.375, rounded up to 1.38.
        first << entry(0.125 * i, 10 + i);
        second << entry(0.125 * i, 11 + i);
    }
    card.calculations = {calculation(1, QDate(2026, 3, 1), first, 40, 200),
                         calculation(0, QDate(), second, 40, 200)};
    return card;
}

// The same values go into the PDF, the CSV, the preview and the dialog, and the tests look for
// them there. The markup of 30 differs from the 15 and the 27.5 of the dialog test, so these
// cannot be confused.
costing::Requisites requisites() {
    costing::Requisites r;
    r.organisation = QStringLiteral("ООО «Столовая № 5»");
    r.unit = QStringLiteral("Горячий цех");
    r.composedBy = QStringLiteral("Иванова А. П.");
    r.productionHead = QStringLiteral("Петров С. В.");
    r.director = QStringLiteral("Сидорова Е. Н.");
    r.defaultMarkup = 30;
    return r;
}

// The norm as expected on the card: no trailing zeros, with the chosen decimal sign, so 12.5 is
// "12,5" and 48 is "48". Nothing is rounded to thousandths here, so it suits norms of at most
// three decimals, as in the cards built with entry.
QString normOf(double norm, QChar decimal) {
    return QString::number(norm, 'g', 12).replace(u'.', decimal);
}

// Written like a norm, without trailing zeros: a markup of 25 is "25" and one of 32.5 is "32,5",
// while money has two decimals.
QString percentOf(double percent, QChar decimal) {
    return QString::number(percent, 'g', 12).replace(u'.', decimal);
}

// The date as the card and its CSV show it; meant for an approved calculation, since a null date
// gives an empty string.
QString dateOf(const costing::Calculation& c) {
    return c.date.toString(QStringLiteral("dd.MM.yyyy"));
}

// The figures of a line over the calculations, in the card's order.
QString figuresPattern(const costing::Card& card, int line, const QList<int>& calculations,
                       QChar decimal) {
    // Calculations without this line are left out, since their blank columns are just spaces in
    // the text. For butter in smallCard the pattern holds six figures, not nine. The end of the
    // line is part of the pattern, so further figures after the expected ones make it fail.
    QStringList parts;
    for (int c : calculations)
        if (const auto& e = card.calculations[c].entries[line])
            parts << QRegularExpression::escape(normOf(e->norm, decimal))
                  << QRegularExpression::escape(kopecks(e->price, decimal))
                  << QRegularExpression::escape(kopecks(e->sum, decimal));
    return parts.join(QStringLiteral("\\s+")) + QStringLiteral("\\s*$");
}

// The text line that holds a product's row: its name, unit and figures.
QString rowPattern(const costing::Card& card, int line, const QList<int>& calculations,
                   QChar decimal) {
    // Names and units are escaped because they may hold characters with a meaning in a pattern,
    // such as the dot or the percent sign's neighbours in a product name. The spaces after the
    // unit also take in blank columns before the first figure.
    return QRegularExpression::escape(card.lines[line].product) + QStringLiteral("\\s+") +
           QRegularExpression::escape(card.lines[line].unit) + QStringLiteral("\\s+") +
           figuresPattern(card, line, calculations, decimal);
}

// A total's row: its label (the first words: the rest may wrap below) and
// its figures, one to a calculation.
QString totalPattern(const QString& label, const QStringList& values) {
    // The lazy ".*?" takes in whatever follows the first words of the label on the same line, and
    // the values must then run on to the end of the line. A blank last column, as with the yield
    // of the current calculation, is covered by the closing spaces.
    QStringList parts{QStringLiteral("^\\s*") + QRegularExpression::escape(label) +
                      QStringLiteral(".*?")};
    for (const QString& v : values)
        parts << QRegularExpression::escape(v);
    return parts.join(QStringLiteral("\\s+")) + QStringLiteral("\\s*$");
}

// Whether the page shows the calculation's heading: «Калькуляция N 2» over
// «от 10.02.2026», or «Калькуляция текущая,» over «не утверждена».
bool showsHeading(const QString& text, const costing::Calculation& c) {
    // The two parts are looked for separately: headings stand side by side, so in the page's text
    // the first parts of several columns come on one line and the second parts on another. Number
    // 0 chooses the wording for the current calculation.
    const QStringList parts =
        c.number
            ? QStringList{QStringLiteral("Калькуляция N %1").arg(c.number),
                          QStringLiteral("от ") + c.date.toString(QStringLiteral("dd.MM.yyyy"))}
            : QStringList{QStringLiteral("Калькуляция текущая,"), QStringLiteral("не утверждена")};
    // A space or the end must follow each part, or «Калькуляция N 1» would also be found in
    // «Калькуляция N 12».
    for (const QString& part : parts)
        if (!QRegularExpression(QRegularExpression::escape(part) + QStringLiteral("(\\s|$)"))
                 .match(text)
                 .hasMatch())
            return false;
    return true;
}

// The text lines that match.
QStringList matching(const QString& text, const QString& pattern) {
    // The text is taken line by line so that ^ and $ in the patterns mean the ends of a text line,
    // and so that callers can count the rows found, not just learn that there is one.
    const QRegularExpression re(pattern);
    QStringList out;
    for (const QString& line : text.split(u'\n'))
        if (re.match(line).hasMatch())
            out << line;
    return out;
}

// Needs the pdfinfo program on the path. When it is absent, takes over 30 seconds or ends with an
// error, the text returned holds no page size, so landscapeA4 answers false and the test fails
// instead of stopping here.
QString pdfInfo(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("pdfinfo failed");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A4 is 297 x 210 mm, which is 841.89 x 595.28 points; a difference under one point is allowed for
// rounding. The width is compared first, so an upright A4 page does not pass.
bool landscapeA4(const QString& path) {
    const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    const QRegularExpressionMatch m = size.match(pdfInfo(path));
    return m.hasMatch() && std::abs(m.captured(1).toDouble() - 841.89) < 1 &&
           std::abs(m.captured(2).toDouble() - 595.28) < 1;
}

// Блины for 12 portions (the dish tst_costing checks by hand), drawn up by
// the card's own arithmetic: norms that never end in thousandths.
// Мука at `flour` ticks (52,40 unless told).
costing::Card pancakeCard(costing::Ticks flour = 524000) {
    // For 12 portions 0.5 kg of flour is 0.5 / 12 x 100 = 4.1666... kg per 100 dishes. The card
    // shows 4,167, and the sum has to be made from that: 4.167 x 52.40 = 218.35, while the
    // unrounded norm would give 218.33.
    const QList<costing::Item> items{
        {QStringLiteral("Мука"), QStringLiteral("кг"), 0.5, flour},
        {QStringLiteral("Молоко"), QStringLiteral("л"), 1, 899000},
        {QStringLiteral("Масло"), QStringLiteral("кг"), 0.05, 8999000},
        {QStringLiteral("Сахар"), QStringLiteral("кг"), 0.1, 910000},
        {QStringLiteral("Сметана"), QStringLiteral("кг"), 0.8, 2329000}};
    // The program's own calculate and makeCard are used here, unlike in the cards above: the
    // rounding of norms and sums is just what checksOnPaper is after.
    costing::Figures f = costing::calculate(QStringLiteral("Блины"), items, 12, 50, 150);
    return costing::makeCard(QStringLiteral("Блины"), QStringLiteral("18"), {f});
}

// A figure as written on the card in whole units of 10^-places ("4,167" ->
// 4167, "12,5" -> 12500 for three places); -1 when it is not a figure.
qint64 figureOf(QString text, QChar decimal, int places) {
    // Works on the text in whole numbers, so no rounding of doubles can hide a wrong digit. A
    // figure with the other decimal sign is refused too: "4.167" read with a comma has no
    // fraction, and "4.167" is not a whole number.
    text = text.trimmed();
    const int at = int(text.indexOf(decimal));
    QString whole = at < 0 ? text : text.left(at);
    QString part = at < 0 ? QString() : text.mid(at + 1);
    // More decimals than asked for is an error, not something to round: "52,405" read to two
    // places gives -1, so an over-long sum on the card is noticed.
    if (part.size() > places)
        return -1;
    // The fraction is filled up with zeros to the full number of places, so "5" for three places
    // counts as 500 and not as 5.
    part += QString(places - part.size(), u'0');
    bool ok1 = false, ok2 = false;
    const qint64 w = whole.toLongLong(&ok1);
    const qint64 f = part.isEmpty() ? 0 : part.toLongLong(&ok2);
    if (!ok1 || (!part.isEmpty() && !ok2) || w < 0)
        return -1;
    qint64 scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    return w * scale + f;
}

// Whether the shown norm x the shown price (to four decimals), to the kopeck
// halves up, is the shown sum; what does not check is said in *why.
bool checks(const QString& norm, const QString& price, const QString& sum, QChar decimal,
            QString* why) {
    // Thousandths times ten-thousandths of a rouble make units of 10^-7, and 100000 of them are a
    // kopeck. Both sides of the division are doubled to round halves up without fractions: 4167 x
    // 524000 = 2183508000, which is 21835.08 kopecks, so the sum must read 218,35.
    const qint64 n = figureOf(norm, decimal, 3);
    const qint64 p = figureOf(price, decimal, 4);
    const qint64 s = figureOf(sum, decimal, 2);
    if (n < 0 || p < 0 || s < 0 || (n * p * 2 + 100000) / 200000 != s) {
        *why = QStringLiteral("%1 x %2 != %3").arg(norm, price, sum);
        return false;
    }
    return true;
}

// The end is not included: indices(6, 8) is {6, 7}, and the end of one sheet is the start of the
// next.
QList<int> indices(int from, int to) {
    QList<int> out;
    for (int i = from; i < to; ++i)
        out << i;
    return out;
}

} // namespace

// Each test writes a card through the program, reads the file back as text or as CSV rows, and
// compares it with patterns or cells built by the helpers above. The settings are moved to a
// folder of the test's own before anything else runs, and removed again before each test and each
// data row.
class TestCostingPaper : public QObject {
    Q_OBJECT

    QTemporaryDir config;

    // The card as a PDF and its text, page by page.
    QStringList printedPages(const costing::Card& card, QChar decimal, QString* path = nullptr) {
        // One folder for the whole run, with a new file name for each card, so a path handed to
        // the caller still leads to its file after printedPages returns.
        static QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("card-%1.pdf").arg(++printed));
        QString error;
        // A failed write comes back as a single page with the error for its text, so the checks
        // that follow fail and those that print the page show the reason. *path is then left as it
        // was.
        if (!cardpaper::writePdf(card, requisites(), decimal, file, &error))
            return {QStringLiteral("not written: ") + error};
        if (path)
            *path = file;
        // Pages are parted by form feeds. One after the last page would leave an empty piece at
        // the end and spoil the page count, so that piece is dropped.
        QStringList pages = pdfText(file).split(u'\f');
        if (pages.size() > 1 && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }
    // Raised before it is used, so the first file is card-1.pdf.
    int printed = 0;

    // The first three bytes are the UTF-8 mark, which has to go or it would stick to the first
    // cell. Rows are cut at line ends before the cells are split, so this suits cards whose cells
    // hold no line breaks. The text after a final line end becomes one more row.
    static QList<QStringList> csvRows(const QByteArray& bytes, QChar list) {
        QList<QStringList> rows;
        for (const QString& line : QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n")))
            rows << splitCsv(line, list);
        return rows;
    }

private slots:
    void initTestCase() {
        // The settings of this test alone.
        QVERIFY(config.isValid());
        // The path has to be set before the first settings object is made: QSettings keeps the
        // path it was created with, and the tests would then write to the user's own settings.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
        // Qt's own dialogs are widgets of this program that a test can find and fill in; the
        // platform's file dialogs are not.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        titleApplication();
    }
    // Qt Test calls this before each test function and each of its data rows, so no setting left
    // by one can change the next.
    void init() { QFile::remove(ProgramSettings().fileName()); }

    void figuresAsWritten_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("comma");
        QTest::newRow("whole") << 2.0 << "2";
        QTest::newRow("half") << 12.5 << "12,5";
        // Norms are shown to at most three decimals, with halves going up and without trailing
        // zeros: 2 stays "2", not "2,000".
        QTest::newRow("a third, to thousandths") << 1.0 / 3 << "0,333";
        QTest::newRow("a half-thousandth up") << 0.0005 << "0,001";
        QTest::newRow("long") << 1234.5678 << "1234,568";
        QTest::newRow("none") << 0.0 << "0";
    }
    void figuresAsWritten() {
        QFETCH(double, value);
        QFETCH(QString, comma);
        QCOMPARE(cardpaper::normText(value, u','), comma);
        // The expected text with a point is made from the one with a comma, so the two forms
        // cannot differ in anything but the sign.
        QCOMPARE(cardpaper::normText(value, u'.'), QString(comma).replace(u',', u'.'));
    }

    // What the card shows checks by hand: on every line the norm shown x
    // the price shown is the sum shown, and the sums add up to the set.
    // A price of more than two decimals is shown as counted (52,405), so the
    // line still checks.
    void checksOnPaper_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QChar>("decimal");
        QTest::addColumn<qint64>("flour");
        QTest::addColumn<QStringList>("flourLine");
        QTest::addColumn<QString>("set");
        // Worked out by hand: 0.5 / 12 x 100 = 4.167, and 4.167 x 52.40 = 218.3508, so 218,35.
        const QStringList plain{"4,167", "52,40", "218,35"};
        // 4.167 x 52.405 = 218.3716, so 218,37. Had the price been shown as 52,41, the reader
        // would get 218,39 and the line would not check.
        const QStringList finer{"4,167", "52,405", "218,37"};
        for (const char* form : {"csv", "pdf"})
            for (QChar decimal : {QChar(u','), QChar(u'.')}) {
                const QString name =
                    QString("%1, %2").arg(form, decimal == u',' ? "comma" : "point");
                // The set is 218.35 + 749.14 + 375.26 + 75.80 + 1552.74 = 2971.29. The finer flour
                // price adds 2 kopecks to its own line and so 2 to the set.
                QTest::newRow(qPrintable(name))
                    << QString(form) << decimal << qint64(524000) << plain << "2971,29";
                QTest::newRow(qPrintable(name + ", price of three decimals"))
                    << QString(form) << decimal << qint64(524050) << finer << "2971,31";
            }
    }
    // Takes the figures from the file as a reader would see them and does the sums again from the
    // text, then compares the first line and the set with the values from the data rows. The CSV
    // gives its cells directly; the PDF has to be searched with a pattern.
    void checksOnPaper() {
        QFETCH(QString, form);
        QFETCH(QChar, decimal);
        QFETCH(qint64, flour);
        QFETCH(QStringList, flourLine);
        QFETCH(QString, set);
        const costing::Card card = pancakeCard(flour);
        // Each line's figures as text: norm, price, sum.
        QList<QStringList> figures;
        QString setCost;
        QString text;
        // Name and unit together tell a product's row from the heading and the totals, which may
        // have just as many cells.
        const auto isLine = [&card](const QString& product, const QString& unit) {
            for (const costing::Line& line : card.lines)
                if (line.product == product && line.unit == unit)
                    return true;
            return false;
        };
        if (form == "csv") {
            // With a decimal comma the cells are parted by semicolons, with a decimal point by
            // commas, so the two signs never meet in one file.
            const QList<QStringList> rows = csvRows(cardpaper::toCsv(card, requisites(), decimal),
                                                    decimal == u',' ? u';' : u',');
            for (const QStringList& row : rows) {
                // With a single calculation a product's row has six cells: number, product, unit,
                // norm, price and sum. The figures are the last three.
                if (row.size() == 6 && isLine(row[1], row[2]))
                    figures << row.mid(3);
                // Totals stand under the sum, the last of the calculation's three columns, which
                // is cell 5 here.
                if (row.value(0).startsWith("Общая стоимость сырьевого набора"))
                    setCost = row.value(5);
            }
        } else {
            text = printedPages(card, decimal).join(u'\n');
            // The inner group does not capture, so the pattern below, which uses this one three
            // times, has exactly three captures: norm, price and sum.
            const QString number =
                QStringLiteral("(\\d+(?:%1\\d+)?)").arg(QRegularExpression::escape(decimal));
            for (const costing::Line& line : card.lines) {
                const QRegularExpression re(QRegularExpression::escape(line.product) +
                                            QStringLiteral("\\s+") +
                                            QRegularExpression::escape(line.unit) +
                                            QStringLiteral("\\s+%1\\s+%1\\s+%1").arg(number));
                const QRegularExpressionMatch m = re.match(text);
                QVERIFY2(m.hasMatch(), qPrintable(line.product + "\n" + text));
                figures << QStringList{m.captured(1), m.captured(2), m.captured(3)};
            }
        }
        // Without this a product's row that was not recognised in the CSV would go unchecked.
        QCOMPARE(figures.size(), card.lines.size());
        qint64 sums = 0;
        for (const QStringList& f : figures) {
            QString why;
            QVERIFY2(checks(f[0], f[1], f[2], decimal, &why), qPrintable(why));
            // Added up in kopecks, the unit figureOf gives for two places.
            sums += figureOf(f[2], decimal, 2);
        }
        // In the CSV the total is read and compared with the sums. For the PDF the total is made
        // from the sums instead (kopecks x 100 are ticks), and the next check looks for exactly
        // one row with the label and that figure.
        if (form == "csv")
            QCOMPARE(figureOf(setCost, decimal, 2), sums);
        else // the label may wrap under its first words; the figure stands beside them
            setCost = kopecks(sums * 100, decimal);
        QVERIFY2(form == "csv" ||
                     matching(text, totalPattern("Общая стоимость сырьевого набора", {setCost}))
                             .size() == 1,
                 qPrintable(text));
        // and they are the figures worked out by hand
        QCOMPARE(figures.first().join(u'|'), flourLine.join(u'|').replace(u',', decimal));
        // Expected values are written with a comma in the data rows and changed to the card's
        // decimal sign here.
        QCOMPARE(setCost, QString(set).replace(u',', decimal));
    }

    void printedCard_data() {
        QTest::addColumn<QChar>("decimal");
        QTest::newRow("comma") << QChar(u',');
        QTest::newRow("point") << QChar(u'.');
    }
    // Heading, every line with each column's figures, the totals, the signatures.
    void printedCard() {
        QFETCH(QChar, decimal);
        const costing::Card card = smallCard();
        const costing::Requisites r = requisites();
        QString path;
        const QStringList pages = printedPages(card, decimal, &path);
        // Three calculations and four lines must fit on one page, and the checks below look at the
        // first page alone.
        QCOMPARE(pages.size(), 1);
        const QString text = pages.first();
        QVERIFY(landscapeA4(path));
        for (const QString& fact :
             {r.organisation, r.unit, QStringLiteral("КАЛЬКУЛЯЦИОННАЯ КАРТОЧКА"),
              QStringLiteral("0330501"), QStringLiteral("Унифицированная форма № ОП-1"), card.dish,
              card.collectionNumber})
            QVERIFY2(text.contains(fact), qPrintable(fact + "\n" + text));
        // The document is the newest approved calculation: its number and date.
        const costing::Calculation& newest = card.calculations[1];
        // Number and date have to stand side by side on one text line, which they do in the
        // document's own boxes. In a column's heading the date is a line lower, after «от», so the
        // heading cannot satisfy this check.
        QVERIFY2(!matching(text, QStringLiteral("(^|\\s)%1\\s+%2(\\s|$)")
                                     .arg(newest.number)
                                     .arg(QRegularExpression::escape(dateOf(newest))))
                      .isEmpty(),
                 qPrintable(text));
        for (const costing::Calculation& c : card.calculations)
            QVERIFY2(showsHeading(text, c), qPrintable(text));
        // Row numbers start at 1. Exactly one text line must match, which rules out a row printed
        // twice as well as one that is missing.
        for (int l = 0; l < card.lines.size(); ++l) {
            const QString pattern = QStringLiteral("^\\s*%1\\s+").arg(l + 1) +
                                    rowPattern(card, l, indices(0, 3), decimal);
            QVERIFY2(matching(text, pattern).size() == 1, qPrintable(pattern + "\n" + text));
        }
        // Gives one text per calculation in the card's order, so that each total is expected under
        // its own column.
        auto values = [&](auto&& of) {
            QStringList out;
            for (const costing::Calculation& c : card.calculations)
                out << of(c);
            return out;
        };
        using C = costing::Calculation;
        // The yield is listed for the first two calculations alone: the current one has none, and
        // its empty optional must not be dereferenced.
        const QList<std::pair<QString, QStringList>> totals = {
            {"Общая стоимость сырьевого набора",
             values([&](const C& c) { return kopecks(c.setCost, decimal); })},
            {"Наценка, %", values([&](const C& c) { return percentOf(c.markupPercent, decimal); })},
            {"Наценка, руб.", values([&](const C& c) { return kopecks(c.markup, decimal); })},
            {"Цена продажи одного блюда",
             values([&](const C& c) { return kopecks(c.salePrice, decimal); })},
            {"Выход одного блюда",
             {QString::number(*card.calculations[0].yieldGrams),
              QString::number(*card.calculations[1].yieldGrams)}}};
        for (const auto& [label, figures] : totals)
            QVERIFY2(matching(text, totalPattern(label, figures)).size() == 1,
                     qPrintable(totalPattern(label, figures) + "\n" + text));
        // A signature is the role, a line of underscores and the name on the same text line, so a
        // name beside the wrong role is not accepted.
        for (const auto& [role, name] :
             {std::pair(QStringLiteral("Калькуляцию составил"), r.composedBy),
              std::pair(QStringLiteral("Заведующий производством"), r.productionHead),
              std::pair(QStringLiteral("Руководитель"), r.director)})
            QVERIFY2(!matching(text, QStringLiteral("^\\s*%1\\s+_+\\s+%2")
                                         .arg(role, QRegularExpression::escape(name)))
                          .isEmpty(),
                     qPrintable(role + "\n" + text));
    }

    // Six calculations to a sheet, the newest last; each sheet with the
    // form's heading and its own document number and date.
    void sheetsOfSixColumns() {
        // Seven approved calculations and the current one: six on the first sheet, number 7 and
        // the current one on the second.
        const costing::Card card = manyCalculations(8, true);
        const QStringList pages = printedPages(card, u',');
        QCOMPARE(pages.size(), 2);
        const QList<QList<int>> sheets{indices(0, 6), indices(6, 8)};
        for (int s = 0; s < 2; ++s) {
            const QString& text = pages[s];
            QVERIFY2(text.contains("0330501") && text.contains(card.dish) &&
                         text.contains(QStringLiteral("Лист %1 из 2").arg(s + 1)) &&
                         text.contains(requisites().director),
                     qPrintable(text));
            // The heading must be there if and only if the calculation belongs to the sheet, so a
            // calculation repeated on the other sheet fails as well.
            for (int c = 0; c < card.calculations.size(); ++c)
                QVERIFY2(showsHeading(text, card.calculations[c]) == sheets[s].contains(c),
                         qPrintable(QString::number(c) + "\n" + text));
            for (int l = 0; l < card.lines.size(); ++l)
                QVERIFY2(matching(text, rowPattern(card, l, sheets[s], u',')).size() == 1,
                         qPrintable(card.lines[l].product + "\n" + text));
            // The newest approved calculation of the sheet is its document.
            const costing::Calculation& mark = card.calculations[s == 0 ? 5 : 6];
            QVERIFY2(!matching(text, QStringLiteral("(^|\\s)%1\\s+%2(\\s|$)")
                                         .arg(mark.number)
                                         .arg(QRegularExpression::escape(dateOf(mark))))
                          .isEmpty(),
                     qPrintable(text));
        }
        // The edges of the division: six calculations fill one sheet without opening an empty
        // second one, and thirteen need 6 + 6 + 1.
        QCOMPARE(cardpaper::sheets(manyCalculations(6, false)).size(), 1);
        QCOMPARE(cardpaper::sheets(manyCalculations(13, true)).size(), 3);
    }

    // Sixty lines flow over pages: every row whole on one page, once, in
    // order; the table's heading on each page; the totals and signatures after the last.
    void longListOverPages() {
        const costing::Card card = longCard(60);
        const QStringList pages = printedPages(card, u',');
        QVERIFY2(pages.size() > 1, qPrintable(pages.join("\n=====\n")));
        for (const QString& page : pages)
            QVERIFY2(showsHeading(page, card.calculations[0]) &&
                         showsHeading(page, card.calculations[1]),
                     qPrintable(page));
        int previous = 0;
        for (int l = 0; l < card.lines.size(); ++l) {
            const QString number = QStringLiteral("%1").arg(l + 1, 2, 10, QChar(u'0'));
            const QString start = QStringLiteral("Продукт ") + number;
            // A name found twice would mean a row split or repeated at a page break. This check
            // also has to come before the search below, which has no end of its own and relies on
            // the name being on one of the pages.
            QCOMPARE(pages.join(u'\n').count(start), 1);
            int p = 0;
            while (!pages[p].contains(start))
                ++p;
            // The page number may stay or grow from one line to the next, never fall back, which
            // is how the order of the lines is checked across pages.
            QVERIFY2(p >= previous, qPrintable(start));
            previous = p;
            // The whole row on that page: its figures and the end of its name.
            QVERIFY2(!matching(pages[p], figuresPattern(card, l, {0, 1}, u',')).isEmpty(),
                     qPrintable(start + "\n" + pages[p]));
            // Only the long names, every third one, have an ending to look for. It carries the
            // product's number, so the end of another name on the page does not count.
            if (card.lines[l].product.size() > start.size())
                QVERIFY2(pages[p].contains(QStringLiteral("конец ") + number),
                         qPrintable(start + "\n" + pages[p]));
        }
        const QString last = pages.last();
        QVERIFY(last.indexOf(card.lines.last().product) <
                last.indexOf(QStringLiteral("Цена продажи одного блюда")));
        QVERIFY(last.indexOf(QStringLiteral("Цена продажи одного блюда")) <
                last.indexOf(QStringLiteral("Калькуляцию составил")));
    }

    // A dish with no calculation yet: the form with its heading, an empty table, the signatures.
    void cardWithoutCalculations() {
        // The list of calculations stays empty while there is a product line, so the code that
        // takes the newest or the approved calculation has nothing to take.
        costing::Card card;
        card.dish = QStringLiteral("Кисель");
        card.lines = {{QStringLiteral("Крахмал"), QStringLiteral("кг")}};
        const QStringList pages = printedPages(card, u',');
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages.first().contains(card.dish) && pages.first().contains("0330501") &&
                     pages.first().contains(requisites().productionHead),
                 qPrintable(pages.first()));
        QVERIFY(!pages.first().contains(QStringLiteral("Калькуляция N")));
        const QList<QStringList> rows = csvRows(cardpaper::toCsv(card, requisites(), u','), u';');
        QVERIFY(rows.contains(QStringList({"Наименование блюда", card.dish})));
        // Each calculation adds three cells to the heading, so with none the row is just the three
        // fixed columns.
        QVERIFY(rows.contains(QStringList({"№", "Продукт", "Ед. изм."})));
    }

    // Writing into a folder that does not exist has to fail with a message and leave no file
    // behind. Callers can thus rely on the returned value and show the error text.
    void pdfWholeOrNothing() {
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("no such folder/card.pdf"));
        QString error;
        QVERIFY(!cardpaper::writePdf(smallCard(), requisites(), u',', path, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(path));
    }

    // The two pairs in use: a decimal comma goes with semicolons between cells, a decimal point
    // with commas.
    void csvReadsBack_data() {
        QTest::addColumn<QChar>("decimal");
        QTest::addColumn<QChar>("list");
        QTest::newRow("comma") << QChar(u',') << QChar(u';');
        QTest::newRow("point") << QChar(u'.') << QChar(u',');
    }
    void csvReadsBack() {
        QFETCH(QChar, decimal);
        QFETCH(QChar, list);
        const costing::Card card = smallCard();
        const costing::Requisites r = requisites();
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("card.csv"));
        QString error;
        QVERIFY2(cardpaper::writeCsv(card, r, decimal, path, &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Spreadsheet programs know the file as UTF-8 by this mark; without it Cyrillic text may
        // be read in a local code page.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> rows = csvRows(bytes, list);
        // Finds a row by its first cell. value() gives an empty string for a missing cell instead
        // of stopping, and a row that is not found comes back empty, so the comparison after it
        // fails with both sides shown.
        auto rowOf = [&rows](const QString& first) {
            for (const QStringList& row : rows)
                if (row.value(0) == first)
                    return row;
            return QStringList();
        };
        QCOMPARE(rows.first(), QStringList{"Калькуляционная карточка"});
        QCOMPARE(rowOf("Организация"), QStringList({"Организация", r.organisation}));
        QCOMPARE(rowOf("Структурное подразделение").value(1), r.unit);
        QCOMPARE(rowOf("Форма по ОКУД").value(1), QString("0330501"));
        QCOMPARE(rowOf("Наименование блюда").value(1), card.dish);
        QCOMPARE(rowOf("Номер блюда по сборнику рецептур").value(1), card.collectionNumber);
        QCOMPARE(rowOf("Номер документа").value(1), QString::number(card.calculations[1].number));
        QCOMPARE(rowOf("Дата составления").value(1), dateOf(card.calculations[1]));
        // Three fixed cells and three for each calculation, 12 here. The title of calculation i
        // stands in the first of its three cells, at 3 + 3 x i: 3 for the first and 9 for the
        // current one.
        QStringList heading = rowOf("№");
        QCOMPARE(heading.size(), 3 + 3 * card.calculations.size());
        QCOMPARE(heading[3], QString("Калькуляция N 1 от 10.01.2026"));
        QCOMPARE(heading[9], QString("Калькуляция текущая, не утверждена"));
        // A calculation without the product still takes up its three cells, left empty. Otherwise
        // the butter figures of the second calculation would move under the first.
        for (int l = 0; l < card.lines.size(); ++l) {
            QStringList expected{QString::number(l + 1), card.lines[l].product, card.lines[l].unit};
            for (const costing::Calculation& c : card.calculations) {
                if (const auto& e = c.entries[l])
                    expected << normOf(e->norm, decimal) << kopecks(e->price, decimal)
                             << kopecks(e->sum, decimal);
                else
                    expected << ""
                             << ""
                             << "";
            }
            QCOMPARE(rowOf(QString::number(l + 1)), expected);
        }
        // The label is followed by two empty cells for the product and unit columns, and each
        // calculation then adds two empty cells and its figure, so totals line up under the sums.
        QStringList cost{"Общая стоимость сырьевого набора на 100 блюд, руб.", "", ""};
        QStringList sale{"Цена продажи одного блюда, руб.", "", ""};
        QStringList percent{"Наценка, %", "", ""};
        for (const costing::Calculation& c : card.calculations) {
            cost << ""
                 << "" << kopecks(c.setCost, decimal);
            sale << ""
                 << "" << kopecks(c.salePrice, decimal);
            percent << ""
                    << "" << percentOf(c.markupPercent, decimal);
        }
        QCOMPARE(rowOf(cost.first()), cost);
        QCOMPARE(rowOf(sale.first()), sale);
        QCOMPARE(rowOf(percent.first()), percent);
        // The sum column of calculation i is cell 5 + 3 x i, so 8 is the second calculation and 11
        // the current one, whose missing yield has to be an empty cell, not a zero.
        QCOMPARE(rowOf("Выход одного блюда в готовом виде, г").value(8),
                 QString::number(*card.calculations[1].yieldGrams));
        QCOMPARE(rowOf("Выход одного блюда в готовом виде, г").value(11), QString());
        QCOMPARE(rowOf("Калькуляцию составил").value(1), r.composedBy);
        QCOMPARE(rowOf("Заведующий производством").value(1), r.productionHead);
        QCOMPARE(rowOf("Руководитель").value(1), r.director);
    }

    // The preview is the program's one print preview; printed from it, the
    // card comes out on A4 landscape with the stored requisites.
    void previewPrintsTheCard() {
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("preview.pdf"));

        // Made before the preview is opened and asked only after previewCard has returned, when
        // the file has to be there to be read.
        PreviewPrinter printer(path);
        QWidget parent;
        parent.show();
        costingwindow::previewCard(&parent, smallCard(), requisites(),
                                   fieldtext::decimalSeparator());
        QVERIFY(printer.printed());
        QVERIFY(landscapeA4(path));
        const QString text = pdfText(path);
        QVERIFY2(text.contains(requisites().organisation) && text.contains(smallCard().dish),
                 qPrintable(text));
        // The separator is the one passed to previewCard, so the test holds whichever decimal sign
        // is in force on the machine.
        const QChar decimal = fieldtext::decimalSeparator();
        QVERIFY2(!matching(text, rowPattern(smallCard(), 0, {0, 1, 2}, decimal)).isEmpty(),
                 qPrintable(text));
    }

    // The save dialog proposes the card's name in the folder of its kind.
    void savedThroughTheDialog_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("pdf") << ".pdf";
        QTest::newRow("csv") << ".csv";
    }
    void savedThroughTheDialog() {
        QFETCH(QString, suffix);
        QTemporaryDir out;
        const QString path = out.filePath("saved" + suffix);
        // The answer is set up before the save dialog opens. It gives a path of the test's own,
        // and what the dialog had proposed is checked afterwards.
        FileDialogAnswer answer(path);
        QWidget parent;
        parent.show();
        const costing::Card card = smallCard();
        const QString saved = suffix == ".pdf"
                                  ? costingwindow::saveCardPdf(&parent, card, requisites(),
                                                               fieldtext::decimalSeparator())
                                  : costingwindow::saveCardCsv(&parent, card, requisites(),
                                                               fieldtext::decimalSeparator());
        QVERIFY(answer.seen());
        QCOMPARE(answer.proposedName(), "Калькуляционная карточка - " + card.dish + suffix);
        // The path returned is the one chosen in the dialog, not the one proposed.
        QCOMPARE(saved, path);
        QVERIFY(QFileInfo::exists(path));
        if (suffix == ".pdf") {
            QVERIFY(pdfText(path).contains(requisites().composedBy));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QChar decimal = fieldtext::decimalSeparator();
            const QList<QStringList> rows = csvRows(file.readAll(), decimal == u',' ? ';' : ',');
            QVERIFY(rows.contains(QStringList({"Руководитель", requisites().director})));
        }
    }

    // Файл → Реквизиты...: typed, refused while the markup is wrong, stored on
    // OK in the table beside the others, not in this computer's settings file.
    void requisitesDialog() {
        // Opens the dialog from the menu of a real window. The work inside the dialog is done by
        // `fill`, called from a timer, and the results are checked after the dialog has closed.
        Window w;
        costing::RequisitesStore table(w.form->tables().OrganisationTbl);
        costing::Requisites before;
        // Known values in the table first, so the test can see both that the dialog shows what is
        // stored and that a refused entry leaves it unchanged.
        before.organisation = "Кафе «Ромашка»";
        before.defaultMarkup = 15;
        table.store(before, table.read());

        // Turns null by itself when the dialog is deleted, so it can be asked after the dialog has
        // gone.
        QPointer<QDialog> dialog;
        QStringList refusals;
        // A failed check inside `fill` leaves only the lambda, not the test. This flag, set on its
        // last line, tells the test whether everything in it was run.
        bool done = false;
        const QChar decimal = fieldtext::decimalSeparator();
        auto fill = [&] {
            dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QString("RequisitesDialog"));
            auto edit = [&](const char* name) { return dialog->findChild<QLineEdit*>(name); };
            QCOMPARE(edit("RequisitesOrganisation")->text(), before.organisation);
            QCOMPARE(edit("RequisitesMarkup")->text(), QString("15"));
            const QList<std::pair<const char*, QString>> typed = {
                {"RequisitesOrganisation", requisites().organisation},
                {"RequisitesUnit", requisites().unit},
                {"RequisitesComposedBy", requisites().composedBy},
                {"RequisitesProductionHead", requisites().productionHead},
                {"RequisitesDirector", requisites().director}};
            for (const auto& [name, text] : typed) {
                QLineEdit* field = edit(name);
                QVERIFY(field);
                // Typed keys go to the widget that has the focus, so the test waits for it, then
                // selects the old text for the typing to replace.
                field->setFocus();
                QTRY_COMPARE(QApplication::focusWidget(), field);
                field->selectAll();
                typeText(text);
                QCOMPARE(field->text(), text);
            }
            // Each refused markup: the error box says why, the dialog stays open.
            QLineEdit* markup = edit("RequisitesMarkup");
            BoxAnswerer ok("OK");
            // A number below the range, one with %11 in it (the form of a QString::arg marker), a
            // word, a number just over 1000 and nothing at all. The messages are checked in this
            // order at the end.
            for (const QString& wrong : {QString("-5"), QString("1000%11"), QString("много"),
                                         QString("1000") + decimal + "5", QString("")}) {
                markup->setFocus();
                QTRY_COMPARE(QApplication::focusWidget(), markup);
                markup->selectAll();
                typeText(wrong);
                // Typing an empty string sends no keys and would leave the selected old text in
                // place; Delete clears the field.
                if (wrong.isEmpty())
                    key(Qt::Key_Delete);
                key(Qt::Key_Return);
                // Each wrong value must bring exactly one more error box; `refusals` still has the
                // count from before this round.
                QTRY_COMPARE(ok.count(), int(refusals.size()) + 1);
                refusals << ok.texts.last();
                QCOMPARE(ok.icons.last(), QMessageBox::Critical);
                QVERIFY(dialog && dialog->isVisible());
                // The new organisation is already typed into the dialog, but the table must keep
                // the old one until the whole form is accepted.
                QCOMPARE(table.read().requisites.organisation, before.organisation);
            }
            markup->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), markup);
            markup->selectAll();
            typeText(QString("27") + decimal + "5");
            key(Qt::Key_Return);
            // Accepted: the dialog is either hidden or already deleted, and both count as closed.
            QTRY_VERIFY(!dialog || !dialog->isVisible());
            done = true;
        };
        // The dialog is filled in from its own event loop, once it is up.
        bool started = false;
        // The timer keeps ticking while the dialog is open; `started` makes sure `fill` runs once
        // only, and the object name keeps it from answering some other modal window.
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (started || !modal || modal->objectName() != "RequisitesDialog")
                return;
            started = true;
            fill();
            // When a check in `fill` has failed, the dialog would stay open and its event loop
            // would never return to the test, so it is closed here and the failure can be
            // reported.
            if (!done && dialog)
                dialog->reject();
        });
        poll.start();
        clickFileMenuItem(w, "RequisitesAction");
        // Fails when the dialog never came up or `fill` stopped half-way, before the messages are
        // looked at by index.
        QTRY_VERIFY(done);
        QCOMPARE(refusals.size(), 5);
        QVERIFY2(refusals[0].contains("меньше 0"), qPrintable(refusals[0]));
        QVERIFY2(refusals[1].contains("не число"), qPrintable(refusals[1]));
        QVERIFY2(refusals[2].contains("«много» не число"), qPrintable(refusals[2]));
        QVERIFY2(refusals[3].contains("больше 1000"), qPrintable(refusals[3]));
        QVERIFY2(refusals[4].contains("Впишите наценку"), qPrintable(refusals[4]));
        const costing::Requisites stored = table.read().requisites;
        QCOMPARE(stored.organisation, requisites().organisation);
        QCOMPARE(stored.unit, requisites().unit);
        QCOMPARE(stored.composedBy, requisites().composedBy);
        QCOMPARE(stored.productionHead, requisites().productionHead);
        QCOMPARE(stored.director, requisites().director);
        // Typed with the local decimal sign, stored as a number.
        QCOMPARE(stored.defaultMarkup, 27.5);
        // In the table, read back by a table of its own over the same place;
        // nothing of it in the settings file.
        Table other("OtherOrganisationTbl");
        // A second table object on the same engine and folder has none of the window's values in
        // memory, so the director it reads must come from the stored table.
        other.setEngine(w.form->tables().engine());
        costing::defineRequisitesTable(other, w.form->tablesDir());
        QCOMPARE(costing::RequisitesStore(other).read().requisites.director, requisites().director);
        // First that the settings file is the one in the test's own folder, then that no group for
        // the requisites was made in it.
        QVERIFY(ProgramSettings().fileName().startsWith(config.path()));
        QVERIFY(!ProgramSettings().childGroups().contains("requisites"));
    }
};

// Makes a main() with a QApplication and runs the private slots of the class. The moc file is
// included because a class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestCostingPaper)
#include "tst_costing_paper.moc"
