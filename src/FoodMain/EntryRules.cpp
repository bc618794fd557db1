// What the cook can enter into the fields, through the grids, the selectors
// and the import: no price or calories below zero, a quantity above zero, at
// least one portion, and names without blanks at their ends and without tabs
// or line breaks. Rows already stored are read and shown as they are.
#include "FoodMain/FoodMain.h"
#include "kitchen/Definitions.h"

void TMainForm::defineEntryRules() {
    const EntryRule nameRule =
        EntryRule::name(QStringLiteral("В названии не может быть табуляции или перевода строки"));

    EntryRules& products = ProductsTbl.entryRules();
    products.clear();
    products.set(kitchen::product::Name, nameRule);
    products.set(kitchen::product::Price,
                 EntryRule::atLeast(0, QStringLiteral("Цена не может быть меньше нуля")));
    products.set(kitchen::product::Energy,
                 EntryRule::atLeast(0, QStringLiteral("Калории не могут быть меньше нуля")));

    EntryRules& dishes = DishesTbl.entryRules();
    dishes.clear();
    dishes.set(kitchen::dish::Name, nameRule);
    dishes.set(kitchen::dish::Portions,
               EntryRule::atLeast(1, QStringLiteral("Порций должно быть не меньше одной")));

    EntryRules& recipes = RecipesTbl.entryRules();
    recipes.clear();
    recipes.set(kitchen::recipe::Count,
                EntryRule::above(0, QStringLiteral("Количество должно быть больше нуля")));
}
