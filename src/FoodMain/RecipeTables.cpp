/*
 * Binds the data sources to their tables and turns the ingredient filter on; the constructor given
 * an engine runs the default one first, then takes the engine over.
 */
#include "FoodMain/RecipeTables.h"

RecipeTables::RecipeTables()
    : productsSrc_(
          std::make_unique<DataSource>(ProductsTbl, QStringLiteral("ProductsSrc"), nullptr)),
      dishesSrc_(std::make_unique<DataSource>(DishesTbl, QStringLiteral("DishesSrc"), nullptr)),
      recipesSrc_(std::make_unique<DataSource>(RecipesTbl, QStringLiteral("RecipesSrc"), nullptr)) {
    // The ingredient view is always filtered (to the current dish).
    RecipesTbl.setFiltered(true);
}

RecipeTables::RecipeTables(std::unique_ptr<TableEngine> engine) : RecipeTables() {
    ownEngine_ = std::move(engine);
}

RecipeTables::~RecipeTables() = default;
