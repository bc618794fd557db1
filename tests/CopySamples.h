#pragma once
// Catalogues to copy between engines, and every row of a place read back in
// each table's order, for the copy's suites.
#include "GuiHelpers.h"
#include "sqlite/SqliteEngine.h"
#include "transfer/TableSet.h"

#include <QDir>

namespace copysamples {

using transfer::Place;
using transfer::TableSet;

// One catalogue: products, dishes, ingredient rows and menu lines, each a
// row of its table's fields in order. Dishes stored as another tool would
// (letter-case twins the program refuses) come apart, written by SQL.
struct Kitchen {
    QList<Row> products, dishes, recipes, menu;
    // The costing cards: a dish's card, approved calculations, their lines;
    // tables made only when they have rows.
    QList<Row> cards, calculations, calculationLines;
    // The organisation's details: one row, its table made only when it has it.
    QList<Row> requisites;
    QStringList twinDishes; // "Name|Portions|Category", inserted by SQL after the rest
    bool menuFile = true;   // whether the menu's table is made at all
};

inline Kitchen small() {
    Kitchen c;
    c.products = {{"Молоко", "л", 80.5, std::int32_t(60)},
                  {"Мука", "кг", 45.0, std::int32_t(340)},
                  {"Яйцо", "шт", 9.9, Value()},
                  {"Мёд", "кг", 612.35, std::int32_t(3040)}};
    c.dishes = {{"Блины", std::int32_t(4), "второе"},
                {"Суп", std::int32_t(6), "первое"},
                {"Ёжики", std::int32_t(3), "второе"}};
    c.twinDishes = {"суп|2|первое", "БЛИНЫ|1|десерт"};
    // Insertion order, not the alphabet's.
    c.recipes = {{"Суп", "Молоко", 0.5},   {"Блины", "Яйцо", 2.0}, {"Ёжики", "Мука", 0.25},
                 {"Блины", "Мука", 0.3},   {"Суп", "Яйцо", 1.0},   {"суп", "Мёд", 0.05},
                 {"Блины", "Молоко", 0.75}};
    c.menu = {{"Суп", std::int32_t(10)}, {"Блины", std::int32_t(3)}, {"суп", std::int32_t(1)}};
    c.cards = {{"Суп", 25.5, std::int32_t(300), "112"}, {"Блины", 10.0, Value(), Value()}};
    c.calculations = {
        {"Суп", std::int32_t(1), "2026-12-01", 25.5, std::int32_t(300), 650.0, 165.75, 8.16},
        {"Суп", std::int32_t(2), "2026-12-15", 25.5, Value(), 700.5, 178.63, 8.79}};
    c.calculationLines = {{"Суп", std::int32_t(1), "Молоко", "л", 8.333, 78.0, 650.0},
                          {"Суп", std::int32_t(2), "Молоко", "л", 8.333, 84.06, 700.5}};
    c.requisites = {
        {"ООО «Столовая № 5»", "Горячий цех", "Иванова А. П.", Value(), "Сидорова Е. Н.", 27.5}};
    return c;
}

// Each table's rows as text, "Молоко|л|80.5|60", in the table's
// order; "-" stands for no value.
using Dump = std::array<QStringList, TableSet::size>;

inline QString text(const Row& row) {
    QStringList parts;
    for (const Value& v : row)
        parts << (v.isNull() ? QStringLiteral("-") : v.asString());
    return parts.join(u'|');
}

// Every stored row of the place, read by tables of its own. A table that is
// not there reads as none.
inline Dump dump(const Place& place) {
    TableSet set(place, QStringLiteral("Check"));
    Dump out;
    for (int i = 0; i < TableSet::size; ++i) {
        Table& t = set.table(i);
        if (!t.exists())
            continue;
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            Row row;
            for (int f = 0; f < t.fieldCount(); ++f)
                row.push_back(t.value(f));
            out.at(size_t(i)) << text(row);
        }
        t.close();
    }
    return out;
}

inline void store(Table& t, const QList<Row>& rows) {
    for (const Row& row : rows) {
        t.append();
        for (size_t f = 0; f < row.size(); ++f)
            t.setValue(int(f), row[f]);
        t.post();
    }
}

// Makes the catalogue's table files in `dir` (made when missing).
inline void makeFiles(const QString& dir, const Kitchen& c) {
    QDir().mkpath(dir);
    TableSet set(Place{&fileEngine(), dir}, QStringLiteral("Sample"));
    const std::array<const QList<Row>*, TableSet::size> rows{
        &c.products, &c.dishes,       &c.recipes,          &c.menu,
        &c.cards,    &c.calculations, &c.calculationLines, &c.requisites};
    for (int i = 0; i < TableSet::size; ++i) {
        if ((i == 3 && !c.menuFile) || (i > 3 && rows.at(size_t(i))->isEmpty()))
            continue;
        Table& t = set.table(i);
        t.openOrCreate();
        store(t, *rows.at(size_t(i)));
        t.close();
    }
    for (const QString& twin : c.twinDishes) {
        const QStringList v = twin.split(u'|');
        const QString sql = QStringLiteral("INSERT INTO Dishes (Name, Portions, Category) VALUES "
                                           "('%1', %2, '%3')")
                                .arg(v[0], v[1], v[2]);
        QVERIFY(gui::sqlOn(dir + "/Dishes.db", sql.toUtf8().constData()));
    }
}

} // namespace copysamples
