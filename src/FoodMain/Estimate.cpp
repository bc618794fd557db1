// The estimate: what to buy for the current dish and what it costs.
#include "FoodMain.h"
#include "Money.h"
#include "Report.h"
#include "ui_FoodMain.h"

using namespace estimate;

namespace {

// Collects the report's lines and puts them into the box in one go when the
// calculation ends, however it ends: the lines written so far always show.
class ReportBox {
public:
    explicit ReportBox(QPlainTextEdit* box) : box_(box) {}
    ~ReportBox() { box_->setPlainText(lines_.join(u'\n')); }
    ReportBox(const ReportBox&) = delete;
    ReportBox& operator=(const ReportBox&) = delete;
    void add(const QString& line) { lines_ << line; }

private:
    QPlainTextEdit* box_;
    QStringList lines_;
};

} // namespace

void TMainForm::Button1Click() {
    const std::int32_t Portions = DishesTbl.fieldByName(QStringLiteral("Portions")).asInt();
    const std::int32_t Persons = static_cast<std::int16_t>(ui->UpDown1->position());
    const std::int32_t batches = batchCount(Portions, Persons);

    ReportBox memo(ui->Memo1); // the box is cleared here
    memo.add(report::dishLine(DishesTbl.fieldByName(QStringLiteral("Name")).asString()));
    memo.add(report::portionsLine(Persons, batches));
    Ticks total = 0;

    RecipesTbl.first();
    memo.add(QString());
    const Field product = RecipesTbl.fieldByName(QStringLiteral("Product"));
    const Field count = RecipesTbl.fieldByName(QStringLiteral("Count"));
    while (!RecipesTbl.eof()) {
        const Value wanted = product.value();
        if (!ProductsTbl.locate(QStringLiteral("Name"), wanted, true)) {
            for (const QString& line : report::missingProductLines(wanted.asString()))
                memo.add(line);
            return;
        }
        const double quantity = count.asDouble() * batches;
        const Ticks cost = costTicks(
            priceTicks(ProductsTbl.fieldByName(QStringLiteral("Price")).asDouble()), quantity);
        total = addTicks(total, cost);
        const Value unit = ProductsTbl.fieldByName(QStringLiteral("Unit")).value();
        memo.add(report::ingredientLine(ProductsTbl.fieldByName(QStringLiteral("Name")).asString(),
                                        quantity, unit.isNull() ? QString() : unit.asString(), cost,
                                        decimal_));
        RecipesTbl.next();
    }
    memo.add(QString());
    memo.add(report::totalLine(total, decimal_));
}
