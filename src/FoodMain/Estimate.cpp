// The estimate: what to buy for the current dish and what it costs.
#include "FoodMain.h"
#include "Money.h"
#include "Report.h"
#include "ui_FoodMain.h"

using namespace estimate;

void TMainForm::Button1Click() {
    const std::int32_t Portions = DishesTbl.fieldByName(QStringLiteral("Portions")).asInt();
    const std::int32_t Persons = static_cast<std::int16_t>(ui->UpDown1->position());
    const std::int32_t batches = batchCount(Portions, Persons);

    QPlainTextEdit* memo = ui->Memo1;
    memo->clear();
    memo->appendPlainText(
        report::dishLine(DishesTbl.fieldByName(QStringLiteral("Name")).asString()));
    memo->appendPlainText(report::portionsLine(Persons, batches));
    Ticks total = 0;

    RecipesTbl.first();
    memo->appendPlainText(QString());
    const Field product = RecipesTbl.fieldByName(QStringLiteral("Product"));
    const Field count = RecipesTbl.fieldByName(QStringLiteral("Count"));
    while (!RecipesTbl.eof()) {
        const Value wanted = product.value();
        if (!ProductsTbl.locate(QStringLiteral("Name"), wanted, true)) {
            for (const QString& line : report::missingProductLines(wanted.asString()))
                memo->appendPlainText(line);
            return;
        }
        const double quantity = count.asDouble() * batches;
        const Ticks cost = costTicks(
            priceTicks(ProductsTbl.fieldByName(QStringLiteral("Price")).asDouble()), quantity);
        total = addTicks(total, cost);
        const Value unit = ProductsTbl.fieldByName(QStringLiteral("Unit")).value();
        memo->appendPlainText(report::ingredientLine(
            ProductsTbl.fieldByName(QStringLiteral("Name")).asString(), quantity,
            unit.isNull() ? QString() : unit.asString(), cost, decimal_));
        RecipesTbl.next();
    }
    memo->appendPlainText(QString());
    memo->appendPlainText(report::totalLine(total, decimal_));
}
