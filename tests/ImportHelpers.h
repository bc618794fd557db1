#pragma once
// Helpers for the tests of the products' CSV import and export through the window.

#include "GuiHelpers.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QTabWidget>

namespace importing {

// Answers the file dialogs with a path and the import's preview with one of
// its buttons, by clicking them; records what the preview said.
class DialogAnswerer : public QObject {
public:
    DialogAnswerer(const QString& path, const QString& button) : path_(path), button_(button) {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start();
    }

    int files = 0;
    QStringList summaries;
    QStringList refused;               // the lines of the page of refused lines: "row|name|reason"
    QList<bool> addOnly, addAndUpdate; // whether each button could be pressed

private:
    void poll() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == last_)
            return;
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            last_ = w;
            ++files;
            dialog->selectFile(path_);
            auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
            QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        } else if (w->objectName() == "ImportPreview") {
            last_ = w;
            summaries << w->findChild<QLabel*>("ImportSummary")->text();
            const auto* tabs = w->findChild<QTabWidget*>("ImportTabs");
            const auto* lines = tabs->widget(tabs->count() - 1)->findChild<QAbstractItemModel*>();
            for (int r = 0; r < lines->rowCount(); ++r)
                refused << QStringList{lines->index(r, 0).data().toString(),
                                       lines->index(r, 1).data().toString(),
                                       lines->index(r, 2).data().toString()}
                               .join('|');
            addOnly << w->findChild<QPushButton*>("AddOnlyButton")->isEnabled();
            addAndUpdate << w->findChild<QPushButton*>("AddAndUpdateButton")->isEnabled();
            QTest::mouseClick(w->findChild<QPushButton*>(button_), Qt::LeftButton);
        }
    }

    QString path_, button_;
    QTimer timer_;
    QPointer<QWidget> last_;
};

// The products as stored in the file, "Name|Unit|Price", read by a table of its own.
inline QStringList storedProducts(const QString& tablesDir) {
    std::unique_ptr<TableEngine> engine;
    Table t("Check");
    gui::placeTable(t, tablesDir + "/Products", engine);
    t.open();
    QStringList out;
    for (; !t.eof(); t.next())
        out << QString("%1|%2|%3")
                   .arg(t.fieldByName("Name").asString(), t.fieldByName("Unit").asString())
                   .arg(t.fieldByName("Price").asDouble());
    return out;
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace importing
