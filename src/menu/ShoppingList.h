#pragma once

#include "Builder.h"
#include "Connection.h"
#include "Document.h"
#include "Table.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

// One shopping list over a menu of dishes: each dish drawn up by the estimate's
// own builder, in its own whole batches; the lines of the dishes that reached
// their total summed per product.
namespace menu {

struct Entry {
    QString dish;
    std::int32_t persons = 0;
};

struct DishResult {
    QString dish;
    std::int32_t persons = 0;
    std::int32_t batches = 0;
    estimate::Ticks cost = 0;
    QString error; // the estimate's own text; the dish is then left out of the list
};

struct Item {
    QString product; // as the catalogue spells it
    double quantity = 0;
    QString unit;
    estimate::Ticks price = 0;
    estimate::Ticks cost = 0; // the exact sum of the dishes' line costs
};

struct Result {
    std::vector<DishResult> dishes;
    std::vector<Item> items; // in the order the products first appear
    estimate::Ticks total = 0;
};

// Reads the catalogue through tables of its own over the files in tablesDir,
// so the window's tables never move.
class Catalogue {
public:
    explicit Catalogue(const QString& tablesDir);
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // Throws when a table file cannot be opened.
    void open();
    QStringList dishNames();
    Result compute(const std::vector<Entry>& menu, QChar decimal);

private:
    // The dish's estimate; result.error says where it stopped, if it did.
    std::optional<estimate::Builder> walk(const Entry& entry, DishResult& result, QChar decimal);
    // The products the menu needs, read in one statement: by folded name, the
    // first in the table's order. False when that statement cannot run; the
    // look-ups then go row by row through the table.
    bool readProducts(const std::vector<Entry>& menu);

    struct Product {
        QString name, unit;
        double price = 0;
    };
    QString dir_;
    std::unique_ptr<sql::Connection> productFile_;
    QString nameKey_; // the products' folded name, as the file keeps it
    QHash<QString, QList<std::pair<QString, double>>> rows_; // per dish: product, count
    QHash<QString, std::optional<Product>> found_;           // by folded product name
    bool bulk_ = false;
    Table products_{QStringLiteral("MenuProductsTbl")};
    Table dishes_{QStringLiteral("MenuDishesTbl")};
    Table recipes_{QStringLiteral("MenuRecipesTbl")};
};

// The menu as a document: the dishes with their batches and costs, the
// shopping list and its total, the dishes left out and why.
doc::Document document(const Result& result, QChar decimal);
// The menu as text in the report's own formats.
QString text(const Result& result, QChar decimal);

} // namespace menu
