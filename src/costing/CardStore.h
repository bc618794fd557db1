#pragma once

#include "costing/CostingTables.h"
#include "costing/Figures.h"
#include "store/Table.h"

#include <QString>
#include <array>
#include <optional>

namespace costing {

// A dish's own figures for its card.
struct DishCard {
    std::optional<double> markup; // per cent; none: the organisation's default
    std::optional<int> yieldGrams;
    QString number; // in the collection of recipes
};

// The costing cards as stored (CostingTables.h), and the current
// calculation of a dish from the kitchen's tables. Each change is one
// committed transaction; nothing moves in the kitchen's tables, and what
// is pending in them is not seen.
class CardStore {
public:
    CardStore(const std::array<Table*, tableCount>& tables, Table& dishes, Table& recipes,
              Table& products);

    // Opens the costing tables, making those not made yet.
    void open();

    DishCard dishCard(const QString& dish);
    void storeDishCard(const QString& dish, const DishCard& card);

    // The dish's approved calculations, oldest first.
    QList<Figures> approved(const QString& dish);
    // The dish's calculation from its recipe and today's prices; refused
    // with the reason (the estimate's words for a product missing from the
    // catalogue).
    Figures current(const QString& dish, double defaultMarkup);
    // Stores the calculation as the dish's next one, dated today, header and
    // lines in one transaction; its number.
    int approve(const QString& dish, const Figures& figures);

private:
    // Refuses (Conflict) when no dish has exactly this name; names what is not stored.
    void holdDish(const QString& dish, const QString& what);

    Table& cards() { return *tables_[0]; }
    Table& calcs() { return *tables_[1]; }
    Table& lines() { return *tables_[2]; }

    std::array<Table*, tableCount> tables_;
    Table& dishes_;
    Table& recipes_;
    Table& products_;
};

} // namespace costing
