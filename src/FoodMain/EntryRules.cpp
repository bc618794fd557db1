// What the cook can enter into the fields, through the grids, the selectors
// and the import: no price or calories below zero, a quantity above zero, at
// least one portion, and names without blanks at their ends and without tabs
// or line breaks. Rows already stored are read and shown as they are.
#include "FoodMain.h"

void TMainForm::defineEntryRules() {
    const QString name = QStringLiteral("Name");
    const EntryRule nameRule =
        EntryRule::name(QStringLiteral("В названии не может быть табуляции или перевода строки"));

    EntryRules& products = ProductsTbl.entryRules();
    products.clear();
    products.set(name, nameRule);
    products.set(QStringLiteral("Price"),
                 EntryRule::atLeast(0, QStringLiteral("Цена не может быть меньше нуля")));
    products.set(QStringLiteral("Energy"),
                 EntryRule::atLeast(0, QStringLiteral("Калории не могут быть меньше нуля")));

    EntryRules& dishes = DishesTbl.entryRules();
    dishes.clear();
    dishes.set(name, nameRule);
    dishes.set(QStringLiteral("Portions"),
               EntryRule::atLeast(1, QStringLiteral("Порций должно быть не меньше одной")));

    EntryRules& recipes = RecipesTbl.entryRules();
    recipes.clear();
    recipes.set(QStringLiteral("Count"),
                EntryRule::above(0, QStringLiteral("Количество должно быть больше нуля")));
}
