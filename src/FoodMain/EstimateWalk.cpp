// The estimate of the current dish for the persons set, for export and print:
// the same walk as the report's, with the tables left where they stand.
#include "FoodMain/FoodMain.h"
#include "kitchen/TableRows.h"
#include "ui_FoodMain.h"

kitchen::WalkedDish TMainForm::walkEstimate() {
    kitchen::ViewRows rows(DishesTbl, RecipesTbl, ProductsTbl);
    return kitchen::walkDish(rows, static_cast<std::int16_t>(ui->UpDown1->position()), decimal_);
}
