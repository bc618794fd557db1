// A product's name where recipes use it: the ingredient rows name their
// product by value. Deleting such a product says which dishes use it;
// renaming one asks whether their rows follow it, before anything is
// written, and the rows follow in the product's own transaction (the three
// tables share one).
#include "catalogue/Catalogue.h"

#include "catalogue/CatalogueQuestions.h"
#include "errors/DatabaseError.h"
#include "kitchen/Definitions.h"
#include "kitchen/ProductMatch.h"

#include <QCollator>
#include <QLocale>
#include <utility>

namespace {
using kitchen::product::Name;
using kitchen::recipe::Dish;
using kitchen::recipe::Product;
constexpr int NamedDishes = 10;
} // namespace

// The current product's name as stored, the name a rename starts from.
void Catalogue::recordProductName() {
    OldProductName.clear();
    try {
        if (ProductsTbl.state() == Table::State::Browse && !ProductsTbl.isEmpty()) {
            const Value stored = ProductsTbl.storedValue(ProductsTbl.fieldIndex(Name));
            if (!stored.isNull())
                OldProductName = stored.asString();
        }
    } catch (const DatabaseError&) {
        // None read: a rename of this row then asks nothing.
    }
}

// The dishes whose ingredient rows name the product, letter case ignored, in
// alphabetical order.
QStringList Catalogue::dishesUsing(const QString& product) {
    if (product.isEmpty() || !RecipesTbl.isOpen())
        return {};
    const int dish = RecipesTbl.fieldIndex(Dish);
    QStringList dishes;
    for (const Row& row : RecipesTbl.readMatching(Product, {product}, true)) {
        const Value name = row.at(size_t(dish));
        if (!name.isNull() && !dishes.contains(name.asString()))
            dishes << name.asString();
    }
    QCollator order{QLocale(QLocale::Russian, QLocale::Russia)};
    std::sort(dishes.begin(), dishes.end(), order);
    return dishes;
}

// "Блины, Оладьи и ещё 3": up to ten names, then how many more.
QString Catalogue::dishList(const QStringList& dishes) {
    QString list = QStringList(dishes.mid(0, NamedDishes)).join(QStringLiteral(", "));
    if (dishes.size() > NamedDishes)
        list += QStringLiteral(" и ещё %1").arg(dishes.size() - NamedDishes);
    return list;
}

// The rows that find the product now and would find none once it goes.
QString Catalogue::productDeleteNote() {
    try {
        if (ProductsTbl.state() == Table::State::Insert || ProductsTbl.isEmpty())
            return {};
        const Value stored = ProductsTbl.storedValue(ProductsTbl.fieldIndex(Name));
        if (stored.isNull())
            return {};
        const QString product = stored.asString();
        const QStringList dishes = dishesUsing(product);
        if (dishes.isEmpty())
            return {};
        return QStringLiteral("Продукт «%1» входит в рецепты блюд: %2. Их строки с ним "
                              "останутся и будут отмечены как продукт, которого нет в каталоге.")
            .arg(product, dishList(dishes));
    } catch (const DatabaseError&) {
        return {}; // the question is asked all the same; the delete says what fails
    }
}

// Before a product is stored, outside its transaction (no row is held while
// the cook reads the question): a new name that recipes use under the old
// one asks whether their rows follow it. Rows that another product still
// takes (one stored in another letter case) are not left without one, and
// another letter case finds the same rows anyway.
void Catalogue::askBeforeProductRename(Table&) {
    renameInRecipes_.reset();
    if (ProductsTbl.state() != Table::State::Edit)
        return;
    const QString oldName = OldProductName;
    const Value typed = ProductsTbl.value(ProductsTbl.fieldIndex(Name));
    const QString newName = typed.isNull() ? QString() : typed.asString().trimmed();
    // A name another product has already is refused by the post: nothing to ask.
    if (oldName.isEmpty() || newName.isEmpty() || kitchen::sameProduct(oldName, newName) ||
        ProductsTbl.caseTwin(Name, oldName, Value(oldName)) ||
        ProductsTbl.caseTwin(Name, newName, Value(oldName)))
        return;
    const QStringList dishes = dishesUsing(oldName);
    // A row another workstation changed since it was read is refused by the
    // post's guard, which says what was lost: no question before that.
    if (!dishes.isEmpty() && ProductsTbl.storedAsRead())
        renameInRecipes_ = RenameAnswer{
            oldName, newName, questions_ && questions_->renameInRecipes(oldName, newName, dishes)};
}

// After a product is stored: a new name takes its ingredient rows along when
// the cook said so before, in the product's transaction: the product and its
// rows are stored, or, when that fails, neither, and the new name stays
// pending in the product's row.
void Catalogue::ProductsTblAfterPost(Table&) {
    const QString newName = ProductsTbl.postedValue(Name).asString();
    const std::optional<RenameAnswer> answer = std::exchange(renameInRecipes_, std::nullopt);
    if (answer && answer->follow && answer->oldName == OldProductName &&
        answer->newName == newName) {
        RecipesTbl.updateWhere(Product, answer->oldName, Product, Value(newName));
        RecipesTbl.cancel();
    }
    OldProductName = ProductsTbl.postedRowIsCurrent() ? newName : QString();
}
