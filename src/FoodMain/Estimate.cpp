// The estimate: what to buy for the current dish and what it costs.
#include "Builder.h"
#include "FoodMain.h"
#include "ui_FoodMain.h"

using namespace estimate;

namespace {

// Puts the report's lines into the box when the calculation ends, however it
// ends: the lines written so far always show.
class ReportBox {
public:
    ReportBox(QPlainTextEdit* box, const Builder& estimate) : box_(box), estimate_(estimate) {}
    ~ReportBox() { box_->setPlainText(estimate_.report().join(u'\n')); }
    ReportBox(const ReportBox&) = delete;
    ReportBox& operator=(const ReportBox&) = delete;

private:
    QPlainTextEdit* box_;
    const Builder& estimate_;
};

} // namespace

void TMainForm::Button1Click() {
    const std::int32_t Portions = DishesTbl.fieldByName(QStringLiteral("Portions")).asInt();
    const std::int32_t Persons = static_cast<std::int16_t>(ui->UpDown1->position());
    Builder estimate(Portions, Persons, decimal_);

    ReportBox memo(ui->Memo1, estimate); // the box is cleared here
    estimate.begin(DishesTbl.fieldByName(QStringLiteral("Name")).asString());

    // The grids and the product selector show where the walk ends, not each
    // row on the way: each product is looked up once, by the estimate.
    const ControlsDisabled recipesQuiet(RecipesTbl);
    const ControlsDisabled productsQuiet(ProductsTbl);
    RecipesTbl.first();
    estimate.openList();
    const Field product = RecipesTbl.fieldByName(QStringLiteral("Product"));
    const Field count = RecipesTbl.fieldByName(QStringLiteral("Count"));
    while (!RecipesTbl.eof()) {
        const Value wanted = product.value();
        if (!ProductsTbl.locate(QStringLiteral("Name"), wanted, true)) {
            estimate.missing(wanted.asString());
            return;
        }
        const Value unit = ProductsTbl.fieldByName(QStringLiteral("Unit")).value();
        estimate.add(ProductsTbl.fieldByName(QStringLiteral("Name")).asString(), count.asDouble(),
                     ProductsTbl.fieldByName(QStringLiteral("Price")).asDouble(),
                     unit.isNull() ? QString() : unit.asString());
        RecipesTbl.next();
    }
    estimate.finish();
}
