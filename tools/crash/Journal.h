#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

// The journal the crash harness writes while it drives the tables, and the
// state of the tables that the journal promises.
//
// One line per event, words separated by single blanks (names hold no blanks):
//   start R            run R began (the application object exists, no table is open yet)
//   started R          run R has all three tables open
//   begin S OP ARGS    step S is about to be sent to the tables
//   ack S              step S returned: it is stored
//   settle S new|old   a check found step S, in flight at a kill, stored or not
//
// The steps:
//   padd NAME UNIT KOPECKS ENERGY|-    a new product
//   pset NAME UNIT KOPECKS ENERGY|-    a product's values changed
//   pdel NAME                          a product deleted
//   dadd NAME PORTIONS CATEGORY        a new dish
//   dset NAME PORTIONS CATEGORY        a dish's values changed
//   dren OLD NEW                       a dish renamed: its ingredient rows follow
//   ddel NAME                          a dish deleted with its ingredient rows
//   iadd ID DISH PRODUCT               an ingredient row of a dish (its Count is ID + 0.25)
//   iset ID PRODUCT                    an ingredient row's product changed
//   idel ID                            an ingredient row deleted
namespace crash {

struct Product {
    QString unit;
    long long kopecks = 0;
    std::optional<int> energy;
    bool operator==(const Product&) const = default;
};

struct Dish {
    int portions = 0;
    QString category;
    bool operator==(const Dish&) const = default;
};

struct Ingredient {
    QString dish;
    QString product;
    bool operator==(const Ingredient&) const = default;
};

// What the three tables hold. Ingredient rows are known by their Count.
struct Contents {
    std::map<QString, Product> products;
    std::map<QString, Dish> dishes;
    std::map<long long, Ingredient> ingredients;
    bool operator==(const Contents&) const = default;

    // Ingredient rows whose dish names no dish, letter case ignored.
    QStringList strays() const;
    // What differs from other, one line each.
    QStringList differences(const Contents& other) const;
};

// The Count an ingredient row with this id carries.
inline double countOf(long long id) {
    return double(id) + 0.25;
}

struct Step {
    QString seq;
    QStringList words; // the step and its arguments
};

// Applies a step. A step that only half happened is split in two halves:
// part 1 changes the dishes only, part 2 the ingredient rows only (the two
// halves of a rename or a dish deletion); part 0 is the whole step.
// Throws std::runtime_error on a step that makes no sense for the contents.
void apply(Contents& c, const Step& step, int part = 0);
bool hasHalves(const Step& step);

struct Journal {
    Contents stored;              // every acknowledged or settled step applied
    std::optional<Step> inFlight; // begun, neither acknowledged nor settled
    bool everStarted = false;     // some run had all three tables open
    int acknowledged = 0;

    // Reads a journal file; throws std::runtime_error on a line it cannot read.
    static Journal read(const QString& fileName);
};

} // namespace crash
