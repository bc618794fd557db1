// The estimate: what to buy for the current dish and what it costs.
#include "DishLines.h"
#include "FoodMain.h"
#include "TableRows.h"
#include "ui_FoodMain.h"

#include <functional>

namespace {

// Puts the report's lines into the box, and the figures of one portion beside
// it, when the calculation ends, however it ends: the lines written so far
// always show; the figures only when the report reached its total.
class ReportBox {
public:
    using Figures = std::function<void(const kitchen::DishLines*)>;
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

} // namespace

void TMainForm::Button1Click() {
    showPerPortion(nullptr); // until the report reaches its total
    const std::int32_t Portions = DishesTbl.fieldByName(QStringLiteral("Portions")).asInt();
    const std::int32_t Persons = static_cast<std::int16_t>(ui->UpDown1->position());
    kitchen::DishLines estimate(Portions, Persons, decimal_);

    ReportBox memo(ui->Memo1, estimate, [this](const kitchen::DishLines* lines) {
        showPerPortion(lines);
    }); // the box is cleared here
    // The walk moves the ingredient view and the products table as it goes;
    // their grids and the product selector show where it ends.
    kitchen::ReportRows rows(DishesTbl, RecipesTbl, ProductsTbl);
    estimate.walk(rows);
}
