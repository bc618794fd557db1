// The estimate walked for export: every figure from the one builder, nothing moved.
#include "EstimateWalk.h"
#include "DatabaseError.h"
#include "FoodMain.h"
#include "Report.h"
#include "ui_FoodMain.h"

WalkedEstimate TMainForm::walkEstimate() {
    WalkedEstimate out;
    try {
        out.portions = DishesTbl.fieldByName(QStringLiteral("Portions")).asInt();
        const std::int32_t persons = static_cast<std::int16_t>(ui->UpDown1->position());
        estimate::Builder& estimate = out.builder.emplace(out.portions, persons, decimal_);
        estimate.begin(DishesTbl.fieldByName(QStringLiteral("Name")).asString());
        // Pending rows are stored (or dropped when nothing was set) as the report does.
        RecipesTbl.checkBrowseMode();
        ProductsTbl.checkBrowseMode();
        estimate.openList();
        const int product = RecipesTbl.fieldByName(QStringLiteral("Product")).index();
        const int count = RecipesTbl.fieldByName(QStringLiteral("Count")).index();
        const int name = ProductsTbl.fieldByName(QStringLiteral("Name")).index();
        const int unit = ProductsTbl.fieldByName(QStringLiteral("Unit")).index();
        const int price = ProductsTbl.fieldByName(QStringLiteral("Price")).index();
        const int energy = ProductsTbl.fieldIndex(QStringLiteral("Energy"));
        for (int r = 0; r < RecipesTbl.rowCount(); ++r) {
            const Value wanted = RecipesTbl.rowValue(r, product);
            const int found = ProductsTbl.findRow(QStringLiteral("Name"), wanted, true);
            if (found < 0) {
                estimate.missing(wanted.asString());
                out.error = estimate::report::missingProductLines(wanted.asString()).last();
                return out;
            }
            const Value u = ProductsTbl.rowValue(found, unit);
            estimate.add(ProductsTbl.rowValue(found, name).asString(),
                         RecipesTbl.rowValue(r, count).asDouble(),
                         ProductsTbl.rowValue(found, price).asDouble(),
                         u.isNull() ? QString() : u.asString());
            const Value e = energy < 0 ? Value() : ProductsTbl.rowValue(found, energy);
            out.energy.push_back(e.isNull() ? std::nullopt : std::optional(e.asInt()));
        }
        estimate.finish();
    } catch (const DatabaseError& e) {
        out.error = e.message();
    }
    return out;
}
