// The current estimate, out: print with a preview, PDF, CSV and the report's text.
#include "FoodMain/FoodMain.h"
#include "boxes/ErrorBox.h"
#include "estimate/PerPortion.h"
#include "export/EstimateDocument.h"
#include "export/Naming.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>

bool TMainForm::exportDocument(doc::Document& document) {
    const kitchen::WalkedDish walked = walkEstimate();
    if (!walked.complete()) {
        showErrorBox(QStringLiteral("Смету нельзя вывести: она остановилась на ошибке.\n") +
                     walked.error);
        return false;
    }
    const kitchen::DishLines& lines = *walked.lines;
    document = doc::estimateDocument(
        lines.estimate(), lines.portions(), decimal_,
        estimate::perPortion(lines.estimate(), lines.portions(), lines.energy()));
    return true;
}

bool TMainForm::saveEstimatePdf(const QString& path) {
    doc::Document document;
    if (!exportDocument(document))
        return false;
    QString error;
    if (!doc::writePdf(document, path, &error)) {
        showErrorBox(error);
        return false;
    }
    reportSaved(path);
    return true;
}

bool TMainForm::saveEstimateCsv(const QString& path) {
    doc::Document document;
    if (!exportDocument(document))
        return false;
    QString error;
    if (!doc::writeCsv(document, decimal_, path, &error)) {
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
    const kitchen::WalkedDish walked = walkEstimate();
    if (!walked.complete()) {
        showErrorBox(QStringLiteral("Смету нельзя вывести: она остановилась на ошибке.\n") +
                     walked.error);
        return false;
    }
    QGuiApplication::clipboard()->setText(walked.lines->estimate().report().join(u'\n'));
    return true;
}

void TMainForm::previewEstimate() {
    doc::Document document;
    if (!exportDocument(document))
        return;
    QPrinter printer(QPrinter::HighResolution);
    doc::preparePage(printer);
    printer.setDocName(document.fileName);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("EstimatePreview"));
    preview.setWindowTitle(QStringLiteral("Печать сметы"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&document](QPrinter* p) { doc::print(document, *p); });
    preview.exec();
}

void TMainForm::askAndSave(const QString& title, const QString& filter, const QString& suffix,
                           bool (TMainForm::*save)(const QString&)) {
    // Say why before asking for a file, when the estimate cannot go out.
    const kitchen::WalkedDish walked = walkEstimate();
    if (!walked.complete()) {
        showErrorBox(QStringLiteral("Смету нельзя вывести: она остановилась на ошибке.\n") +
                     walked.error);
        return;
    }
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const estimate::Builder& made = walked.lines->estimate();
    const QString name =
        QDir(dir).filePath(doc::estimateFileName(made.dish(), made.persons()) + suffix);
    QString path = QFileDialog::getSaveFileName(this, title, name, filter);
    if (path.isEmpty())
        return;
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    (this->*save)(path);
}
