// The menu bar: file, estimate and help. It adds; the window's own controls
// do what they did.
#include "FoodMain/FoodMain.h"
#include "boxes/ErrorBox.h"
#include "dbctrls/DBGrid.h"
#include "dbctrls/DBGridModel.h"
#include "estimate/PerPortion.h"
#include "export/EstimateDocument.h"
#include "kitchen/Definitions.h"
#include "ui_FoodMain.h"

#include <QDir>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolTip>

namespace {

// Given per unit of measure, not per portion: a product measured in kilograms has the calories of
// 1 kg here, and the portion's figure is worked out from that.
const QString energyTip = QStringLiteral("Калории на одну единицу измерения продукта "
                                         "(на 1 кг, 1 л, 1 шт ...): по ним считаются калории "
                                         "одной порции");

// Shows the tooltip of the calories column over the header of the products grid.
class HeaderTip : public QObject {
public:
    HeaderTip(DBGrid* grid, QObject* parent) : QObject(parent), grid_(grid) {}

protected:
    // Watches the header's viewport, so help->pos() is already in the coordinates logicalIndexAt()
    // expects. The column is then recognised by its field name, not by its place in the grid.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Without a model there is no column to ask about, so the event goes on to the header
        // unhandled.
        if (event->type() != QEvent::ToolTip || !grid_->gridModel())
            return QObject::eventFilter(watched, event);
        auto* help = static_cast<QHelpEvent*>(event);
        const int section = grid_->horizontalHeader()->logicalIndexAt(help->pos());
        // logicalIndexAt() gives -1 beyond the last section, and the check against columnCount()
        // keeps column() from being asked for a column the model does not have.
        if (section >= 0 && section < grid_->gridModel()->columnCount() &&
            grid_->gridModel()->column(section).field == kitchen::product::Energy) {
            QToolTip::showText(help->globalPos(), energyTip, grid_->horizontalHeader());
            return true;
        }
        // Over another column a tip still showing is taken down, and the event counts as handled,
        // so the header shows no tooltip of its own.
        QToolTip::hideText();
        return true;
    }

private:
    DBGrid* grid_;
};

} // namespace

// Needs the form's controls in place, since it reaches for Button1, GroupBox1 with its layout, and
// DBGrid1. It also creates perPortion_, which showPerPortion() and showReportStale() do without
// until then.
void TMainForm::buildMenuBar() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    // An empty key sequence leaves the action without a shortcut. The window is the context of the
    // connection, so the action's handler is not called once the window is gone.
    auto add = [this](QMenu* menu, const QString& name, const QString& text, QKeySequence keys,
                      auto&& action) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        a->setShortcut(keys);
        // Two windows of this class can be open at once (the sample kitchen is the second), both
        // with these keys; an application-wide context would make each key ambiguous between them.
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, action);
        return a;
    };

    QMenu* file = bar->addMenu(QStringLiteral("&Файл"));
    file->setObjectName(QStringLiteral("FileMenu"));
    // The order of the calls is the order of the items. addServerActions() ends with a separator,
    // so the requisites begin a new group.
    addCatalogActions(file);
    addServerActions(file);
    add(file, QStringLiteral("RequisitesAction"), QStringLiteral("&Реквизиты..."), QKeySequence(),
        [this] { editRequisites(); });
    file->addSeparator();
    add(file, QStringLiteral("QuitAction"), QStringLiteral("&Выход"),
        QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });

    QMenu* sheet = bar->addMenu(QStringLiteral("&Смета"));
    sheet->setObjectName(QStringLiteral("EstimateMenu"));
    // Goes through the button, so F9 does just what a click does, and nothing while the button is
    // disabled.
    add(sheet, QStringLiteral("CalculateAction"), QStringLiteral("&Посчитать"),
        QKeySequence(Qt::Key_F9), [this] { ui->Button1->click(); });
    sheet->addSeparator();
    add(sheet, QStringLiteral("PrintAction"), QStringLiteral("П&ечать..."),
        QKeySequence(Qt::CTRL | Qt::Key_P), [this] { previewEstimate(); });
    add(sheet, QStringLiteral("PdfAction"), QStringLiteral("Сохранить в P&DF..."),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), [this] {
            // The PDF and CSV actions differ in the title, the file filter, the suffix and the
            // member that writes the file; the rest is shared in askAndSave().
            askAndSave(QStringLiteral("Сохранить смету в PDF"), QStringLiteral("PDF (*.pdf)"),
                       QStringLiteral(".pdf"), &TMainForm::saveEstimatePdf);
        });
    add(sheet, QStringLiteral("CsvAction"), QStringLiteral("Сохранить в &CSV..."),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] {
            askAndSave(QStringLiteral("Сохранить смету в CSV"), QStringLiteral("CSV (*.csv)"),
                       QStringLiteral(".csv"), &TMainForm::saveEstimateCsv);
        });
    add(sheet, QStringLiteral("CopyAction"), QStringLiteral("&Копировать отчёт"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] { copyEstimate(); });
    sheet->addSeparator();
    add(sheet, QStringLiteral("DishMenuAction"), QStringLiteral("&Меню блюд..."),
        QKeySequence(Qt::CTRL | Qt::Key_M), [this] { openDishMenu(); });
    sheet->addSeparator();
    add(sheet, QStringLiteral("CostingAction"), QStringLiteral("Ка&лькуляция..."),
        QKeySequence(Qt::CTRL | Qt::Key_K), [this] { openCostingCard(); });
    add(sheet, QStringLiteral("CostingDishAction"), QStringLiteral("Карточка &блюда..."),
        QKeySequence(), [this] { openDishCard(); });

    QMenu* help = bar->addMenu(QStringLiteral("Спр&авка"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    add(help, QStringLiteral("SampleKitchenAction"), QStringLiteral("&Пример кухни..."),
        QKeySequence(), [this] { openSampleKitchen(); });
    help->addSeparator();
    add(help, QStringLiteral("AboutAction"), QStringLiteral("&О программе..."),
        QKeySequence(Qt::Key_F1),
        [this] { QMessageBox::about(this, QStringLiteral("О программе"), aboutText()); });

    // Beside the report, not in it: the figures of one portion.
    perPortion_ = new QLabel(ui->GroupBox1);
    perPortion_->setObjectName(QStringLiteral("PerPortionLabel"));
    perPortion_->setWordWrap(true);
    perPortion_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui->GroupBox1->layout()->addWidget(perPortion_);

    // The mouse is over the header's viewport, not the header itself, so tooltip events arrive
    // there. The filter belongs to the window and is deleted with it.
    ui->DBGrid1->horizontalHeader()->viewport()->installEventFilter(
        new HeaderTip(ui->DBGrid1, this));
}

// The four values go into one arg() call, which fills all the places in a single pass: a "%1"
// inside the tables' place would stay as text. qVersion() is the Qt running now, not the one
// compiled against.
QString TMainForm::aboutText() const {
    return QStringLiteral("Рецепты, версия %1\n\n"
                          "Таблицы: %2\n\n"
                          "Qt %3\n%4")
        .arg(QStringLiteral(RECIPES_VERSION), tablesPlace(), QString::fromLatin1(qVersion()),
             ProductsTbl.engine().version());
}

// Null clears the figures. The lines are read during the call and the pointer is not kept, so the
// caller may drop them afterwards.
void TMainForm::showPerPortion(const kitchen::DishLines* lines) {
    if (!perPortion_)
        return;
    if (!lines) {
        perPortion_->setText(
            QString()); // nothing changes (no new layout) when it shows none already
        return;
    }
    perPortion_->setText(
        estimate::perPortionLines(
            estimate::perPortion(lines->estimate(), lines->portions(), lines->energy()), decimal_)
            .join(u'\n'));
}
