#pragma once

#include <QString>
#include <functional>

class QPagedPaintDevice;
class QWidget;

// The program's print preview of a printout: its pages set up by `prepare`,
// drawn by `paint`, the zoom written as the locale writes numbers («38,5 %»).
void showPrintPreview(QWidget* parent, const std::function<void(QPagedPaintDevice&)>& prepare,
                      const std::function<void(QPagedPaintDevice&)>& paint, const QString& docName,
                      const QString& title, const QString& objectName = {});
