/*
 * Puts a costing card into the print preview or into a PDF or CSV file. The two save functions
 * differ only in the format, the suffix and the writer they pass to one shared helper, which asks
 * for the file and runs the writer in a callback. Nothing is kept between calls: the card, the
 * organisation's details and the decimal separator come in as arguments each time.
 */
#include "costingwindow/CostingOut.h"

#include "boxes/ErrorBox.h"
#include "cardpaper/CardCsv.h"
#include "cardpaper/CardFigures.h"
#include "cardpaper/CardPrint.h"
#include "export/Naming.h"
#include "filedialogs/FileDialogs.h"
#include "filedialogs/PrintPreview.h"

namespace costingwindow {

namespace {

// How a card is written to a file (cardpaper::writePdf, cardpaper::writeCsv).
using WriteCard = bool (*)(const costing::Card&, const costing::Requisites&, QChar, const QString&,
                           QString*);

// The one way a card is saved: the file asked for in the folder of its kind,
// proposed under the card's name, written whole, a failure in the error box.
QString saveCard(QWidget* parent, const costing::Card& card, const costing::Requisites& requisites,
                 QChar decimal, const QString& format, const QString& suffix, WriteCard write) {
    // The callback borrows the arguments by reference, so it is valid only until this call
    // returns. The filter joins format and suffix: "PDF" and ".pdf" give "PDF (*.pdf)".
    return filedialogs::askAndSave(
        parent, filedialogs::printoutKind(suffix),
        QStringLiteral("Сохранить калькуляционную карточку в %1").arg(format),
        doc::proposedFileName(cardpaper::cardFileName(card.dish), suffix),
        QStringLiteral("%1 (*%2)").arg(format, suffix), suffix, [&](const QString& path) {
            QString error;
            // The callback hands back only true or false, so the writer's reason is shown here or
            // it is lost.
            if (write(card, requisites, decimal, path, &error))
                return true;
            showErrorBox(error);
            return false;
        });
}

} // namespace

void previewCard(QWidget* parent, const costing::Card& card, const costing::Requisites& requisites,
                 QChar decimal) {
    // The drawing callback refers to the caller's card and details, so both must live as long as
    // the preview draws.
    showPrintPreview(
        parent, [](QPagedPaintDevice& device) { cardpaper::preparePage(device); },
        [&](QPagedPaintDevice& device) { cardpaper::print(card, requisites, decimal, device); },
        doc::proposedFileName(cardpaper::cardFileName(card.dish), QString()),
        QStringLiteral("Печать калькуляционной карточки"), QStringLiteral("CostingCardPreview"));
}

QString saveCardPdf(QWidget* parent, const costing::Card& card,
                    const costing::Requisites& requisites, QChar decimal) {
    return saveCard(parent, card, requisites, decimal, QStringLiteral("PDF"),
                    QStringLiteral(".pdf"), cardpaper::writePdf);
}

QString saveCardCsv(QWidget* parent, const costing::Card& card,
                    const costing::Requisites& requisites, QChar decimal) {
    return saveCard(parent, card, requisites, decimal, QStringLiteral("CSV"),
                    QStringLiteral(".csv"), cardpaper::writeCsv);
}

} // namespace costingwindow
