// Renders the main window with sample data into a PNG, for the README:
//   recipes_screenshot out.png [page.png [dialog.png [card.png]]]
// The second picture is the printed page of the estimate: the PDF the program
// saves, rendered by pdftoppm. The third is the dialog that saves that PDF,
// open in a documents folder holding two earlier estimates. The fourth is
// the costing card of a sample dish, printed to PDF and rendered the same way.
#include "CardSample.h"
#include "FoodMain/Application.h"
#include "FoodMain/FoodMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

void addRow(Table& t, const QList<QPair<QString, Value>>& values) {
    t.append();
    for (const auto& [field, value] : values)
        t.fieldByName(field).setValue(value);
    t.post();
}

void fill(TMainForm& form) {
    struct P {
        const char* name;
        const char* unit;
        double price;
        int energy;
    };
    for (const P& p : {P{"Мука", "кг", 30.0, 3640}, P{"Молоко", "л", 25.5, 640},
                       P{"Яйцо", "шт", 4.15, 70}, P{"Сахар", "кг", 62.9, 3870},
                       P{"Масло сливочное", "г", 0.89, 7}, P{"Соль", "г", 0.02, 0}})
        addRow(form.ProductsTbl, {{"Name", p.name},
                                  {"Unit", p.unit},
                                  {"Price", p.price},
                                  {"Energy", std::int32_t(p.energy)}});
    struct D {
        const char* name;
        int portions;
        const char* category;
    };
    for (const D& d : {D{"Блины", 4, "второе"}, D{"Борщ", 8, "первое"}, D{"Сырники", 3, "десерт"},
                       D{"Компот", 10, "напиток"}})
        addRow(
            form.DishesTbl,
            {{"Name", d.name}, {"Portions", std::int32_t(d.portions)}, {"Category", d.category}});
    form.DishesTbl.first();
    struct R {
        const char* product;
        double count;
    };
    for (const R& r : {R{"Мука", 0.5}, R{"Молоко", 1}, R{"Яйцо", 2}, R{"Масло сливочное", 30},
                       R{"Сахар", 0.05}, R{"Соль", 5}})
        addRow(form.RecipesTbl, {{"Product", r.product}, {"Count", r.count}});
    form.RecipesTbl.first();
}

// The save dialog of the PDF, grabbed while it is open and then closed
// without saving anything.
bool grabPdfDialog(TMainForm& form, const QString& out) {
    bool saved = false;
    QTimer::singleShot(300, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        dialog->resize(880, 440);
        QApplication::processEvents();
        saved = dialog->grab().save(out);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    form.findChild<QAction*>("PdfAction")->trigger();
    return saved;
}

} // namespace

int main(int argc, char* argv[]) {
    // The dialogs open in the documents folder of a home of the tool's own,
    // and nothing it remembers reaches the user's settings.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/home-XXXXXX"));
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
    const QDir documents(home.filePath("Documents"));
    QDir().mkpath(documents.path());
    for (const char* name : {"Смета - Борщ на 40 персон.pdf", "Смета - Компот на 25 персон.pdf"}) {
        QFile sample(documents.filePath(QString::fromUtf8(name)));
        if (!sample.open(QIODevice::WriteOnly) || !sample.write(QByteArray(23 * 1024, '%')))
            return 1;
    }
    QApplication app(argc, argv);
    titleApplication();
    if (argc < 2) {
        qWarning("usage: recipes_screenshot out.png");
        return 2;
    }
    QTemporaryDir dir;
    TMainForm form(dir.path());
    fill(form);
    form.resize(1000, 640);
    form.show();
    QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    QApplication::processEvents();
    if (!form.grab().save(QString::fromLocal8Bit(argv[1])))
        return 1;
    if (argc < 3)
        return 0;
    const QString pdf = dir.filePath("estimate.pdf");
    if (!form.saveEstimatePdf(pdf))
        return 1;
    QString page = QString::fromLocal8Bit(argv[2]);
    if (page.endsWith(".png"))
        page.chop(4);
    // pdftoppm adds the extension itself.
    if (QProcess::execute("pdftoppm", {"-png", "-r", "80", "-singlefile", pdf, page}) != 0)
        return 1;
    if (argc < 4)
        return 0;
    if (!grabPdfDialog(form, QString::fromLocal8Bit(argv[3])))
        return 1;
    if (argc < 5)
        return 0;
    return renderSampleCard(dir.path(), QString::fromLocal8Bit(argv[4])) ? 0 : 1;
}
