/*
 * Builds the dialog that shows an import plan and asks which part of it to store. The constructor
 * sorts the plan's lines by kind into four lists of pointers, and each list becomes a tab holding
 * a table view over its own LinesModel. The models format their cells on demand from the plan's
 * own lines, so the plan must outlive the dialog and its lines must not move meanwhile. The two
 * accepting buttons record a choice and then close the dialog, and the caller reads choice() after
 * exec() returns.
 */
#include "FoodMain/ImportPreview.h"

#include "csvfile/CsvWriter.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using catalog::PlanLine;

namespace {

// The dash keeps a missing value apart from a real 0, which shows as "0".
QString energyText(const std::optional<int>& energy) {
    return energy ? QString::number(*energy) : QStringLiteral("—");
}

// What a line does, in words.
QString details(const PlanLine& line, QChar decimal) {
    const auto price = [decimal](double p) { return csvfile::exactNumber(p, decimal); };
    switch (line.kind) {
    case PlanLine::Kind::Add:
        return QStringLiteral("%1, цена %2, калории %3")
            .arg(line.product.unit, price(line.product.price), energyText(line.product.energy));
    case PlanLine::Kind::Change: {
        // Collects only the fields that differ. If the energy alone goes from missing to 120, the
        // text is "калории — → 120"; a second difference would follow after "; ".
        QStringList what;
        if (line.before.unit != line.product.unit)
            what << QStringLiteral("единица %1 → %2").arg(line.before.unit, line.product.unit);
        if (line.before.price != line.product.price)
            what << QStringLiteral("цена %1 → %2")
                        .arg(price(line.before.price), price(line.product.price));
        if (line.before.energy != line.product.energy)
            what << QStringLiteral("калории %1 → %2")
                        .arg(energyText(line.before.energy), energyText(line.product.energy));
        return what.join(QStringLiteral("; "));
    }
    case PlanLine::Kind::Same:
        return QStringLiteral("в каталоге такой же");
    case PlanLine::Kind::Refuse:
        return line.reason;
    }
    // Reached only by a value outside the listed kinds. The switch has no default, so a compiler
    // can warn when a new kind is left out.
    return {};
}

// The lines of one kind: the file's row, the name, what happens.
class LinesModel : public QAbstractTableModel {
public:
    // Takes over the list of pointers but not the lines they point to.
    LinesModel(std::vector<const PlanLine*> lines, QChar decimal, QObject* parent)
        : QAbstractTableModel(parent), lines_(std::move(lines)), decimal_(decimal) {}

    // A valid parent has no rows: Qt asks this of flat tables, or cells would appear to have
    // children.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(lines_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 3;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // The tooltip repeats the cell's text, so a line cut off by the column's width can still
        // be read in full.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        const PlanLine& line = *lines_[size_t(index.row())];
        switch (index.column()) {
        case 0:
            return line.fileRow;
        case 1:
            return line.name;
        default:
            return details(line, decimal_);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return {};
        static const QStringList titles = {QStringLiteral("Строка"), QStringLiteral("Название"),
                                           QStringLiteral("Что будет")};
        // value() gives an empty string for a section out of range, where indexing would be an
        // error.
        return titles.value(section);
    }

private:
    std::vector<const PlanLine*> lines_;
    QChar decimal_;
};

QTableView* linesView(std::vector<const PlanLine*> lines, QChar decimal, QWidget* parent) {
    auto* view = new QTableView(parent);
    // The view is the model's parent. That frees the two together, and it also lets the
    // constructor below find the model among the view's children.
    view->setModel(new LinesModel(std::move(lines), decimal, view));
    view->verticalHeader()->hide();
    // One fixed height for all rows, so a long file needs no measuring of each row's contents.
    // With a font 14 pixels high a row takes 20.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setColumnWidth(0, 60);
    view->setColumnWidth(1, 160);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    return view;
}

} // namespace

ImportPreview::ImportPreview(const catalog::ImportPlan& plan, const QString& fileName,
                             QChar decimal, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ImportPreview"));
    setWindowTitle(QStringLiteral("Импорт продуктов: что изменится"));
    resize(640, 440);
    auto* layout = new QVBoxLayout(this);

    // A tab character would be invisible between the quotes, so it is named by a word; any other
    // separator is shown as it is, for example «;».
    const QString separator = plan.separator == u'\t' ? QStringLiteral("табуляция")
                                                      : QStringLiteral("«%1»").arg(plan.separator);
    QString summary =
        QStringLiteral("Файл %1 (%2, разделитель %3).\n"
                       "Добавятся: %4. Изменятся: %5. Без изменений: %6. Отказано: %7.")
            .arg(fileName, plan.encoding, separator)
            .arg(plan.added)
            .arg(plan.changed)
            .arg(plan.same)
            .arg(plan.refused);
    if (plan.changed > 0)
        summary += QStringLiteral("\nИзменения цен, единиц и калорий сохранятся только по кнопке "
                                  "«Добавить и обновить».");
    // Also true when every line was refused, not just when all products match the catalogue.
    if (plan.added + plan.changed == 0)
        summary += QStringLiteral("\nИмпорт ничего не изменит в каталоге.");
    auto* label = new QLabel(summary, this);
    label->setObjectName(QStringLiteral("ImportSummary"));
    label->setWordWrap(true);
    layout->addWidget(label);

    // The number of a kind indexes this array, the titles and the tabs alike. The titles must
    // follow the order of the enum, and a further kind would need both arrays and the loop
    // enlarged.
    std::vector<const PlanLine*> byKind[4];
    for (const PlanLine& line : plan.lines)
        byKind[int(line.kind)].push_back(&line);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("ImportTabs"));
    const QString titles[4] = {QStringLiteral("Добавятся (%1)"), QStringLiteral("Изменятся (%1)"),
                               QStringLiteral("Без изменений (%1)"),
                               QStringLiteral("Отказано (%1)")};
    for (int k = 0; k < 4; ++k) {
        // Counted before the list is moved into the view, which leaves it without its lines.
        const int n = int(byKind[k].size());
        tabs->addTab(linesView(std::move(byKind[k]), decimal, tabs), titles[k].arg(n));
    }
    // The first page that has lines to show.
    for (const PlanLine::Kind k : {PlanLine::Kind::Add, PlanLine::Kind::Change,
                                   PlanLine::Kind::Refuse, PlanLine::Kind::Same}) {
        // Refused lines are tried before unchanged ones, although their tab stands last: with
        // nothing to add or change, 3 refused and 40 the same, the refusals open. If all four are
        // empty, the first tab stays current.
        if (tabs->widget(int(k))->findChild<QAbstractItemModel*>()->rowCount() > 0) {
            tabs->setCurrentIndex(int(k));
            break;
        }
    }
    layout->addWidget(tabs, 1);

    auto* buttons = new QDialogButtonBox(this);
    auto* addOnly =
        buttons->addButton(QStringLiteral("Только добавить"), QDialogButtonBox::AcceptRole);
    addOnly->setObjectName(QStringLiteral("AddOnlyButton"));
    // Unlike the other button, this one stays disabled when the plan holds only changes, since it
    // would store nothing.
    addOnly->setEnabled(plan.added > 0);
    auto* addAndUpdate =
        buttons->addButton(QStringLiteral("Добавить и обновить"), QDialogButtonBox::AcceptRole);
    addAndUpdate->setObjectName(QStringLiteral("AddAndUpdateButton"));
    addAndUpdate->setEnabled(plan.added + plan.changed > 0);
    auto* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    (addAndUpdate->isEnabled() ? addAndUpdate : cancel)->setDefault(true);
    // The choice is set before accept(), because the caller reads it as soon as exec() returns.
    connect(addOnly, &QPushButton::clicked, this, [this] {
        choice_ = Choice::AddOnly;
        accept();
    });
    connect(addAndUpdate, &QPushButton::clicked, this, [this] {
        choice_ = Choice::AddAndUpdate;
        accept();
    });
    // Rejecting leaves choice_ at its initial Cancel, and so does closing the dialog with Esc.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
}
