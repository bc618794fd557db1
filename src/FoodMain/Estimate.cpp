// The estimate: what to buy for the current dish and what it costs.
#include "FoodMain/FoodMain.h"
#include "errors/DatabaseError.h"
#include "estimate/ArithmeticError.h"
#include "kitchen/Definitions.h"
#include "kitchen/DishLines.h"
#include "kitchen/TableRows.h"
#include "ui_FoodMain.h"

#include <functional>
#include <utility>

namespace {

using Figures = std::function<void(const kitchen::DishLines*)>;

// Puts the report's lines into the box, and the figures of one portion beside
// it, when the calculation ends, however it ends: the lines written so far
// always show; the figures only when the report reached its total.
class ReportBox {
public:
    ReportBox(QPlainTextEdit* box, const kitchen::DishLines& lines, Figures figures)
        : box_(box), lines_(lines), figures_(std::move(figures)) {}
    ~ReportBox() {
        box_->setPlainText(lines_.estimate().report().join(u'\n'));
        figures_(lines_.complete() ? &lines_ : nullptr);
    }
    ReportBox(const ReportBox&) = delete;
    ReportBox& operator=(const ReportBox&) = delete;

private:
    QPlainTextEdit* box_;
    const kitchen::DishLines& lines_;
    Figures figures_;
};

// No figures of one portion when the calculation fails before its report.
class NoFigures {
public:
    explicit NoFigures(Figures figures) : figures_(std::move(figures)) {}
    ~NoFigures() {
        if (figures_)
            figures_(nullptr);
    }
    NoFigures(const NoFigures&) = delete;
    NoFigures& operator=(const NoFigures&) = delete;
    // The report shows them from here on.
    Figures handOver() { return std::exchange(figures_, Figures()); }

private:
    Figures figures_;
};

} // namespace

void TMainForm::Button1Click() {
    // Only stored rows are summed: what is pending is stored first, as moving
    // off it would store it, and the ingredient view must show the current
    // dish's rows. When either cannot be, the cook is told and the box keeps
    // what it held.
    if (!storePending())
        return;
    RecipesTbl.readAgain();
    // A figure the estimate cannot count ends the calculation as any other
    // error of it does, in the error box, once the report shows its lines.
    try {
        NoFigures figures([this](const kitchen::DishLines* lines) { showPerPortion(lines); });
        const std::int32_t Portions = DishesTbl.fieldByName(kitchen::dish::Portions).asInt();
        const std::int32_t Persons = static_cast<std::int16_t>(ui->UpDown1->position());
        kitchen::DishLines estimate(Portions, Persons, decimal_);

        ReportBox memo(ui->Memo1, estimate, figures.handOver()); // the box is cleared here
        markReportFresh(Persons);
        // The walk moves the ingredient view and the products table as it
        // goes; their grids and the product selector show where it ends.
        kitchen::ReportRows rows(DishesTbl, RecipesTbl, ProductsTbl);
        estimate.walk(rows);
    } catch (const estimate::ArithmeticError& e) {
        throw DatabaseError(e.message());
    }
}
