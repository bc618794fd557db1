/*
 * Offers a costing card as a print preview, a PDF file or a CSV file. Each function takes the
 * decimal separator from fieldtext and proposes a file name built from the dish's name. The two
 * saves ask for a path, pass it to the matching writer and show a failed write in an error box
 * themselves.
 */
#include "cardpaper/CostingOut.h"
#include "export/Naming.h"

#include "boxes/ErrorBox.h"
#include "cardpaper/CardCsv.h"
#include "cardpaper/CardFigures.h"
#include "cardpaper/CardPrint.h"
#include "costing/Requisites.h"
#include "dbctrls/FieldText.h"
#include "filedialogs/FileDialogs.h"
#include "filedialogs/PrintPreview.h"

namespace cardpaper {

void previewCard(QWidget* parent, const costing::Card& card,
                 const costing::Requisites& requisites) {
    const QChar decimal = fieldtext::decimalSeparator();
    // The drawing callback holds the card, the requisites and the separator by reference, so it
    // must not run after this function has returned.
    showPrintPreview(
        parent, [](QPagedPaintDevice& device) { preparePage(device); },
        [&](QPagedPaintDevice& device) { print(card, requisites, decimal, device); },
        doc::proposedFileName(cardFileName(card.dish), QString()),
        QStringLiteral("Печать калькуляционной карточки"), QStringLiteral("CostingCardPreview"));
}

QString saveCardPdf(QWidget* parent, const costing::Card& card,
                    const costing::Requisites& requisites) {
    const QString path = filedialogs::askSave(
        parent, filedialogs::Kind::Pdf, QStringLiteral("Сохранить калькуляционную карточку в PDF"),
        doc::proposedFileName(cardFileName(card.dish), QStringLiteral(".pdf")),
        QStringLiteral("PDF (*.pdf)"), QStringLiteral(".pdf"));
    // An empty path ends the save quietly: nothing is written and no error box appears.
    if (path.isEmpty())
        return path;
    QString error;
    if (!writePdf(card, requisites, fieldtext::decimalSeparator(), path, &error)) {
        showErrorBox(error);
        return {};
    }
    return path;
}

QString saveCardCsv(QWidget* parent, const costing::Card& card,
                    const costing::Requisites& requisites) {
    const QString path = filedialogs::askSave(
        parent, filedialogs::Kind::Csv, QStringLiteral("Сохранить калькуляционную карточку в CSV"),
        doc::proposedFileName(cardFileName(card.dish), QStringLiteral(".csv")),
        QStringLiteral("CSV (*.csv)"), QStringLiteral(".csv"));
    if (path.isEmpty())
        return path;
    QString error;
    // A failed write returns an empty string too, so a non-empty result means the file was
    // written.
    if (!writeCsv(card, requisites, fieldtext::decimalSeparator(), path, &error)) {
        showErrorBox(error);
        return {};
    }
    return path;
}

} // namespace cardpaper
