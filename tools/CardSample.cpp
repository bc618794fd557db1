/*
 * Fills a costing card with fixed figures, writes it as a PDF and has pdftoppm turn that into a
 * picture. Sums go from norms and prices through the set cost and markup to the sale price,
 * rounded to whole kopecks at each stage. Money is held in ticks, 10000 to the rouble and so 100
 * to the kopeck.
 */
#include "CardSample.h"

#include "cardpaper/CardPrint.h"

#include <QDir>
#include <QProcess>
#include <cmath>

namespace {

using costing::Ticks;

// Rounds to the nearest whole kopeck, halves upwards: 12345 ticks become 12300 and 12350 become
// 12400.
Ticks toKopeck(double ticks) {
    return Ticks(std::floor(ticks / 100 + 0.5)) * 100;
}

// A calculation from norms for 100 dishes and prices in roubles, as the card counts it.
costing::Calculation calculation(int number, QDate date, const QList<double>& norms,
                                 const QList<double>& prices, double markupPercent) {
    // prices is read by the index of norms, so it must be at least as long, and in the same order.
    costing::Calculation c;
    c.number = number;
    c.date = date;
    for (int i = 0; i < norms.size(); ++i) {
        costing::Entry e;
        e.norm = norms[i];
        e.price = Ticks(std::llround(prices[i] * 10000));
        e.sum = toKopeck(e.norm * double(e.price));
        c.entries << e;
        c.setCost += e.sum;
    }
    c.markupPercent = markupPercent;
    c.markup = toKopeck(double(c.setCost) * markupPercent / 100);
    // The set is 100 dishes, hence the division. The first calculation costs 1535.75 roubles, 25%
    // adds 383.94, and 1919.69 / 100 rounds to 19.20 a dish.
    c.salePrice = toKopeck(double(c.setCost + c.markup) / 100);
    c.yieldGrams = 250;
    return c;
}

} // namespace

bool renderSampleCard(const QString& folder, const QString& png) {
    costing::Card card;
    card.dish = QStringLiteral("Борщ с капустой и картофелем");
    card.collectionNumber = QStringLiteral("110");
    card.lines = {{QStringLiteral("Свёкла"), QStringLiteral("кг")},
                  {QStringLiteral("Капуста белокочанная"), QStringLiteral("кг")},
                  {QStringLiteral("Картофель"), QStringLiteral("кг")},
                  {QStringLiteral("Морковь"), QStringLiteral("кг")},
                  {QStringLiteral("Лук репчатый"), QStringLiteral("кг")},
                  {QStringLiteral("Томатное пюре"), QStringLiteral("кг")},
                  {QStringLiteral("Масло подсолнечное"), QStringLiteral("л")},
                  {QStringLiteral("Сметана 20%"), QStringLiteral("кг")}};
    const QList<double> norms{5, 5, 5.35, 1.25, 1.2, 0.75, 0.5, 2.5};
    // Norms and prices follow the order of card.lines. Number 0 with a null date marks the current
    // calculation.
    card.calculations = {
        calculation(1, QDate(2025, 9, 1), norms, {42, 28, 35, 38, 30, 160, 140, 290}, 25),
        calculation(2, QDate(2025, 11, 3), norms, {45, 31, 38, 41, 32, 168, 145, 305}, 25),
        calculation(3, QDate(2026, 1, 12), norms, {48.5, 34, 41, 44, 35.5, 175, 152, 318}, 30),
        calculation(0, QDate(), {5, 5, 5.35, 1.25, 1.2, 0.75, 0.5, 2.5},
                    {51, 36.5, 43, 47, 37, 182, 158, 329}, 30)};
    costing::Requisites requisites;
    requisites.organisation = QStringLiteral("МБОУ «Средняя школа № 14», столовая");
    requisites.unit = QStringLiteral("Пищеблок");
    requisites.composedBy = QStringLiteral("Кузнецова Т. В.");
    requisites.productionHead = QStringLiteral("Смирнов А. Н.");
    requisites.director = QStringLiteral("Орлова Н. П.");
    requisites.defaultMarkup = 30;

    const QString pdf = QDir(folder).filePath(QStringLiteral("card.pdf"));
    QString error;
    if (!cardpaper::writePdf(card, requisites, u',', pdf, &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    // The extension is cut off here, or the picture would end in .png.png.
    QString page = png;
    if (page.endsWith(QStringLiteral(".png")))
        page.chop(4);
    // pdftoppm adds the extension itself.
    return QProcess::execute(QStringLiteral("pdftoppm"),
                             {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("90"),
                              QStringLiteral("-singlefile"), pdf, page}) == 0;
}
