// The current estimate, out: print with a preview, PDF, CSV and the report's text.
#include "FoodMain/FoodMain.h"
#include "boxes/ErrorBox.h"
#include "estimate/PerPortion.h"
#include "export/EstimateDocument.h"
#include "export/Naming.h"
#include "filedialogs/FileDialogs.h"
#include "filedialogs/PrintPreview.h"

#include <QClipboard>
#include <QGuiApplication>

// Gate for every way out: a value is returned only when the pending rows were stored and the walk
// reached its total. Callers just stop on nullopt, since the box for a stopped walk has already
// been shown here.
std::optional<kitchen::WalkedDish> TMainForm::exportableEstimate() {
    // What goes out is what is stored: a pending row is stored first.
    if (!storePending())
        return std::nullopt;
    // Must come after storePending, because the walk reads the tables and would otherwise miss the
    // row being edited.
    kitchen::WalkedDish walked = walkEstimate();
    if (walked.complete())
        return walked;
    showErrorBox(QStringLiteral("Смету нельзя вывести: она остановилась на ошибке.\n") +
                 walked.error);
    return std::nullopt;
}

// Fills the document only on success; on false it is left as the caller passed it.
bool TMainForm::exportDocument(doc::Document& document) {
    const std::optional<kitchen::WalkedDish> walked = exportableEstimate();
    if (!walked)
        return false;
    // A reference into walked, which therefore has to outlive every use of lines below.
    const kitchen::DishLines& lines = *walked->lines;
    document = doc::estimateDocument(
        lines.estimate(), lines.portions(), decimal_,
        estimate::perPortion(lines.estimate(), lines.portions(), lines.energy()));
    return true;
}

bool TMainForm::saveEstimatePdf(const QString& path) {
    return saveEstimate(path, [&](const doc::Document& document, QString* error) {
        return doc::writePdf(document, path, error);
    });
}

// Unlike the PDF writer, the CSV writer is also handed the window's decimal separator.
bool TMainForm::saveEstimateCsv(const QString& path) {
    return saveEstimate(path, [&](const doc::Document& document, QString* error) {
        return doc::writeCsv(document, decimal_, path, error);
    });
}

// Shared course of both savers: draw up the document, write it, report it. The callback must fill
// error when it returns false, as that text is all the box shows. The status bar names the path
// only after a successful write.
bool TMainForm::saveEstimate(
    const QString& path,
    const std::function<bool(const doc::Document& document, QString* error)>& write) {
    doc::Document document;
    if (!exportDocument(document))
        return false;
    QString error;
    if (!write(document, &error)) {
        showErrorBox(error);
        return false;
    }
    reportSaved(path);
    return true;
}

bool TMainForm::printEstimate(QPagedPaintDevice& device) {
    doc::Document document;
    if (!exportDocument(document))
        return false;
    doc::print(document, device);
    return true;
}

bool TMainForm::copyEstimate() {
    const std::optional<kitchen::WalkedDish> walked = exportableEstimate();
    if (!walked)
        return false;
    // Joined as the report box joins its lines, but taken from a new walk, so a stale report on
    // screen is not what gets copied.
    QGuiApplication::clipboard()->setText(walked->lines->estimate().report().join(u'\n'));
    return true;
}

void TMainForm::previewEstimate() {
    doc::Document document;
    if (!exportDocument(document))
        return;
    // The drawing callback holds document by reference, so it must not be called once this method
    // has returned.
    showPrintPreview(
        this, doc::preparePage,
        [&document](QPagedPaintDevice& device) { doc::print(document, device); },
        doc::printName(document), QStringLiteral("Печать сметы"),
        QStringLiteral("EstimatePreview"));
}

// The walk made here serves only the early check and the proposed file name. The save method
// passed in walks the estimate again, so the file holds what is stored when it is written, not
// when the dialog opened.
void TMainForm::askAndSave(const QString& title, const QString& filter, const QString& suffix,
                           bool (TMainForm::*save)(const QString&)) {
    // Say why before asking for a file, when the estimate cannot go out.
    const std::optional<kitchen::WalkedDish> walked = exportableEstimate();
    if (!walked)
        return;
    const estimate::Builder& made = walked->lines->estimate();
    filedialogs::askAndSave(
        this, filedialogs::printoutKind(suffix), title,
        doc::proposedFileName(doc::estimateFileName(made.dish(), made.persons()), suffix), filter,
        suffix, [this, save](const QString& path) { return (this->*save)(path); });
}
