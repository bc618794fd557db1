/*
 * Keeps the sample data as literals, assembled on the first call of content() and shared from then
 * on. The lists are tied together by name alone: an ingredient quotes a product, a menu line and a
 * card quote a dish. Nothing here checks those names, so a product or dish that is renamed must be
 * renamed wherever it is quoted.
 */
#include "sample/SampleContent.h"

namespace sample {

namespace {

// Prices in roubles for one unit, calories of one unit (1 кг, 1 л, 1 шт, one
// pack), as a kitchen's catalogue holds them.
QList<Product> products() {
    // The unit sets the scale of both figures and of the recipes' amounts, so the three change
    // together: pepper costs 1.20 roubles and has 3 calories for one gram, while beef's 650.00 and
    // 1870 stand for a whole kilogram. Recipes quote the name letter for letter, shortened ones
    // such as «Масло подсолн.» included. Calories of 0, as for salt and water, are a known figure;
    // an unknown one would be std::nullopt.
    return {
        {QStringLiteral("Говядина"), QStringLiteral("кг"), 650.00, 1870},
        {QStringLiteral("Филе куриное"), QStringLiteral("кг"), 420.00, 1130},
        {QStringLiteral("Колбаса варёная"), QStringLiteral("кг"), 480.00, 2570},
        {QStringLiteral("Свёкла"), QStringLiteral("кг"), 45.00, 420},
        {QStringLiteral("Капуста"), QStringLiteral("кг"), 35.00, 270},
        {QStringLiteral("Картофель"), QStringLiteral("кг"), 40.00, 770},
        {QStringLiteral("Морковь"), QStringLiteral("кг"), 50.00, 350},
        {QStringLiteral("Лук репчатый"), QStringLiteral("кг"), 38.00, 410},
        {QStringLiteral("Чеснок"), QStringLiteral("кг"), 300.00, 1490},
        {QStringLiteral("Огурцы"), QStringLiteral("кг"), 160.00, 150},
        {QStringLiteral("Огурцы солёные"), QStringLiteral("кг"), 180.00, 130},
        {QStringLiteral("Помидоры"), QStringLiteral("кг"), 220.00, 200},
        {QStringLiteral("Яблоки"), QStringLiteral("кг"), 120.00, 470},
        {QStringLiteral("Сухофрукты"), QStringLiteral("кг"), 350.00, 2400},
        {QStringLiteral("Горошек зелёный"), QStringLiteral("уп"), 95.00, 160},
        {QStringLiteral("Томатная паста"), QStringLiteral("кг"), 280.00, 990},
        {QStringLiteral("Укроп"), QStringLiteral("уп"), 60.00, 20},
        {QStringLiteral("Петрушка"), QStringLiteral("уп"), 60.00, 24},
        {QStringLiteral("Лавровый лист"), QStringLiteral("уп"), 45.00, 31},
        {QStringLiteral("Перец чёрный"), QStringLiteral("г"), 1.20, 3},
        {QStringLiteral("Соль"), QStringLiteral("кг"), 20.00, 0},
        {QStringLiteral("Сахар"), QStringLiteral("кг"), 80.00, 3990},
        {QStringLiteral("Мука пшеничная"), QStringLiteral("кг"), 60.00, 3340},
        {QStringLiteral("Рис"), QStringLiteral("кг"), 110.00, 3440},
        {QStringLiteral("Крупа гречневая"), QStringLiteral("кг"), 95.00, 3130},
        {QStringLiteral("Молоко 3,2%"), QStringLiteral("л"), 90.00, 600},
        {QStringLiteral("Кефир 2,5%"), QStringLiteral("л"), 85.00, 550},
        {QStringLiteral("Сметана 20%"), QStringLiteral("кг"), 320.00, 2060},
        {QStringLiteral("Творог 9%"), QStringLiteral("кг"), 450.00, 1590},
        {QStringLiteral("Сыр российский"), QStringLiteral("кг"), 750.00, 3630},
        {QStringLiteral("Масло сливочное"), QStringLiteral("кг"), 900.00, 7480},
        {QStringLiteral("Масло подсолн."), QStringLiteral("л"), 140.00, 8270},
        {QStringLiteral("Майонез"), QStringLiteral("кг"), 250.00, 6270},
        {QStringLiteral("Яйцо куриное"), QStringLiteral("шт"), 11.00, 86},
        {QStringLiteral("Вода питьевая"), QStringLiteral("л"), 5.00, 0},
    };
}

// Each ingredient in its product's unit, for one batch of the dish.
QList<Dish> dishes() {
    // The amounts are for the whole batch, not for a portion. For «Картофельное пюре» the products
    // cost 1.2 × 40 = 48.00 for potatoes, 0.2 × 90 = 18.00 for milk, 0.06 × 900 = 54.00 for butter
    // and 0.012 × 20 = 0.24 for salt: 120.24 roubles for 6 portions, or 20.04 for one. Packs may
    // be split, as with 0.2 of a pack of bay leaf in «Борщ», and pepper is counted in grams, hence
    // its 2.
    return {
        {QStringLiteral("Борщ"),
         10,
         QStringLiteral("первое"),
         {{QStringLiteral("Говядина"), 0.8},
          {QStringLiteral("Свёкла"), 0.6},
          {QStringLiteral("Капуста"), 0.5},
          {QStringLiteral("Картофель"), 0.6},
          {QStringLiteral("Морковь"), 0.2},
          {QStringLiteral("Лук репчатый"), 0.2},
          {QStringLiteral("Томатная паста"), 0.08},
          {QStringLiteral("Масло подсолн."), 0.05},
          {QStringLiteral("Чеснок"), 0.02},
          {QStringLiteral("Сахар"), 0.02},
          {QStringLiteral("Соль"), 0.025},
          {QStringLiteral("Лавровый лист"), 0.2},
          {QStringLiteral("Перец чёрный"), 2},
          {QStringLiteral("Сметана 20%"), 0.2},
          {QStringLiteral("Укроп"), 1}}},
        {QStringLiteral("Блины"),
         5,
         QStringLiteral("десерт"),
         {{QStringLiteral("Мука пшеничная"), 0.25},
          {QStringLiteral("Молоко 3,2%"), 0.5},
          {QStringLiteral("Яйцо куриное"), 2},
          {QStringLiteral("Сахар"), 0.03},
          {QStringLiteral("Соль"), 0.005},
          {QStringLiteral("Масло подсолн."), 0.03},
          {QStringLiteral("Масло сливочное"), 0.05}}},
        {QStringLiteral("Картофельное пюре"),
         6,
         QStringLiteral("второе"),
         {{QStringLiteral("Картофель"), 1.2},
          {QStringLiteral("Молоко 3,2%"), 0.2},
          {QStringLiteral("Масло сливочное"), 0.06},
          {QStringLiteral("Соль"), 0.012}}},
        {QStringLiteral("Салат Оливье"),
         8,
         QStringLiteral("закуска"),
         {{QStringLiteral("Картофель"), 0.4},
          {QStringLiteral("Морковь"), 0.15},
          {QStringLiteral("Яйцо куриное"), 4},
          {QStringLiteral("Колбаса варёная"), 0.3},
          {QStringLiteral("Огурцы солёные"), 0.2},
          {QStringLiteral("Горошек зелёный"), 1},
          {QStringLiteral("Майонез"), 0.2},
          {QStringLiteral("Соль"), 0.005},
          {QStringLiteral("Укроп"), 0.5}}},
        {QStringLiteral("Компот из сухофруктов"),
         10,
         QStringLiteral("напиток"),
         {{QStringLiteral("Сухофрукты"), 0.3},
          {QStringLiteral("Сахар"), 0.2},
          {QStringLiteral("Вода питьевая"), 2.5}}},
    };
}

} // namespace

// The local static is built once, at the first call, and C++ makes that safe when several threads
// call at the same time.
const Content& content() {
    // The initialisers follow the order of Content's fields, so a field moved there must be moved
    // here too. Persons on the menu need not fill whole batches: 40 of «Борщ» are four batches of
    // 10, but 20 of «Салат Оливье» are two and a half batches of 8. The two cards cover both cases
    // of ApprovedCard: «Борщ» has its own markup of 60 %, while «Картофельное пюре» has none and
    // falls back on the organisation's 50 %.
    static const Content c{
        products(),
        dishes(),
        {{QStringLiteral("Борщ"), 40},
         {QStringLiteral("Картофельное пюре"), 40},
         {QStringLiteral("Салат Оливье"), 20},
         {QStringLiteral("Компот из сухофруктов"), 40},
         {QStringLiteral("Блины"), 15}},
        {{QStringLiteral("Борщ"), costing::DishCard{60.0, 300, QStringLiteral("110")}},
         {QStringLiteral("Картофельное пюре"), std::nullopt}},
        {QStringLiteral("ООО «Столовая на Садовой» (пример)"), QStringLiteral("Горячий цех"),
         QStringLiteral("Иванова А. П."), QStringLiteral("Петров С. В."),
         QStringLiteral("Сидорова Е. Н."), 50.0},
    };
    // The reference stays valid until the program's statics are destroyed, so callers can keep it
    // without a copy.
    return c;
}

} // namespace sample
