#pragma once

#include "csvimport/ImportPlan.h"

#include <QDialog>

class QPushButton;

// What an import would do, line by line, before anything is stored: the
// products added, the ones changed, the lines refused and why, and the ones
// already in the catalogue as they are. The cook picks what is stored.
class ImportPreview : public QDialog {
    Q_OBJECT
public:
    enum class Choice { Cancel, AddOnly, AddAndUpdate };

    ImportPreview(const catalog::ImportPlan& plan, const QString& fileName, QChar decimal,
                  QWidget* parent);

    Choice choice() const { return choice_; }

private:
    Choice choice_ = Choice::Cancel;
};
