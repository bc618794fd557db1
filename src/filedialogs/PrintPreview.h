#pragma once

#include <QString>

class QWidget;
namespace doc {
struct Document;
}

// The program's print preview of a document: its page set up as every
// printout's, the zoom written as the locale writes numbers («38,5 %»).
void showPrintPreview(QWidget* parent, const doc::Document& document, const QString& title,
                      const QString& objectName = {});
