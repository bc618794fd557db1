#pragma once

#include "costing/CardStore.h"
#include "costing/Requisites.h"

#include <QList>
#include <QString>
#include <optional>

// What the sample kitchen holds: a catalogue of products with prices and
// calories, five dishes with their recipes, a menu of dishes, the dishes
// whose costing card has an approved calculation, and the organisation's
// details for the card's heading.
namespace sample {

struct Product {
    QString name;
    QString unit;
    double price = 0;          // roubles for one unit
    std::optional<int> energy; // calories of one unit
};

struct Ingredient {
    QString product;
    double count = 0; // in the product's unit, for one batch
};

struct Dish {
    QString name;
    int portions = 1; // one batch yields
    QString category;
    QList<Ingredient> recipe;
};

struct MenuLine {
    QString dish;
    int persons = 1;
};

// A dish whose costing card has one calculation, approved with the
// figures of the day the sample is made.
struct ApprovedCard {
    QString dish;
    // The dish's own markup, yield and number; none: the organisation's
    // default markup, no yield, no number.
    std::optional<costing::DishCard> own;
};

struct Content {
    QList<Product> products;
    QList<Dish> dishes;
    QList<MenuLine> menu;
    QList<ApprovedCard> cards;
    costing::Requisites requisites;
};

const Content& content();

} // namespace sample
