#pragma once

#include <QString>
#include <functional>

class QPagedPaintDevice;
class QWidget;
namespace doc {
struct Document;
}

// The program's print preview of a document: its page set up as every
// printout's, the zoom written as the locale writes numbers («38,5 %»).
void showPrintPreview(QWidget* parent, const doc::Document& document, const QString& title,
                      const QString& objectName = {});

// The same preview of any printout: its pages set up by `prepare`, drawn by `paint`.
void showPrintPreview(QWidget* parent, const std::function<void(QPagedPaintDevice&)>& prepare,
                      const std::function<void(QPagedPaintDevice&)>& paint, const QString& docName,
                      const QString& title, const QString& objectName = {});
