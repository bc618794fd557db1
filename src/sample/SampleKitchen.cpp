/*
 * Creates a complete folder of tables from content(). make() works in a temporary folder beside
 * the target: fill() creates and opens the tables there, has store() write the rows and closes
 * them, and only then is the folder renamed to its final name. A DatabaseError on the way is
 * thrown again by refuse() with the target folder in its message, while the temporary folder
 * deletes itself.
 */
#include "sample/SampleKitchen.h"

#include "costing/CardStore.h"
#include "costing/Requisites.h"
#include "errors/DatabaseError.h"
#include "sample/SampleContent.h"
#include "sqlite/SqliteEngine.h"
#include "transfer/TableSet.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace sample {

namespace {

// The sets' tables by place (transfer/TableSet.h).
enum : int { products, dishes, recipes, menuLines, cards, calculations, calculationLines };

// Unknown calories become a null cell, whereas 0 is stored as a figure.
Row productRow(const Product& p) {
    return {Value(p.name), Value(p.unit), Value(p.price),
            p.energy ? Value(std::int32_t(*p.energy)) : Value()};
}

// Every row of content() stored into the set's tables, each table's rows in
// one transaction; the cards approved with today's figures.
void store(transfer::TableSet& set) {
    const Content& c = content();
    std::vector<Row> rows;
    for (const Product& p : c.products)
        rows.push_back(productRow(p));
    set.table(products).storeRows(rows, {});

    rows.clear();
    // Gathered while walking the dishes, but stored after them, when the dishes they name are in
    // place.
    std::vector<Row> ingredients;
    for (const Dish& d : c.dishes) {
        rows.push_back({Value(d.name), Value(std::int32_t(d.portions)), Value(d.category)});
        for (const Ingredient& i : d.recipe)
            ingredients.push_back({Value(d.name), Value(i.product), Value(i.count)});
    }
    set.table(dishes).storeRows(rows, {});
    set.table(recipes).storeRows(ingredients, {});

    rows.clear();
    for (const MenuLine& m : c.menu)
        rows.push_back({Value(m.dish), Value(std::int32_t(m.persons))});
    set.table(menuLines).storeRows(rows, {});

    costing::RequisitesStore requisites(set.table(transfer::TableSet::requisites));
    // Goes in before the loop below, which approves with defaultMarkup().
    requisites.adopt(c.requisites);
    costing::CardStore cardStore(
        {&set.table(cards), &set.table(calculations), &set.table(calculationLines)},
        set.table(dishes), set.table(recipes), set.table(products));
    for (const ApprovedCard& card : c.cards) {
        // The dish's own card must be stored before current() works out the figures to approve, or
        // they would be made without its markup.
        if (card.own)
            cardStore.storeDishCard(card.dish, *card.own);
        cardStore.approve(card.dish, cardStore.current(card.dish, requisites.defaultMarkup()));
    }
}

// The sample's tables made in `tablesDir`, related as the window relates
// them, filled, and closed again.
void fill(const QString& tablesDir) {
    // mkdir() also fails when the folder exists, so the tables start out in a new, empty one.
    if (!QDir().mkdir(tablesDir))
        throw DatabaseError(
            DatabaseError::Kind::ReadOnly,
            QStringLiteral("не удалось создать папку %1").arg(QDir::toNativeSeparators(tablesDir)));
    transfer::TableSet set(transfer::Place{&fileEngine(), tablesDir}, QString());
    // The relations are set before any table is opened: dishes share the transactions of products,
    // and the tables below those of dishes.
    set.table(dishes).shareTransactionsOf(&set.table(products));
    set.table(recipes).shareTransactionsOf(&set.table(dishes));
    for (int i : {int(menuLines), int(cards), int(calculations), int(calculationLines)})
        set.table(i).shareTransactionsOf(&set.table(dishes));
    for (int i = 0; i < transfer::TableSet::size; ++i)
        set.table(i).openOrCreate();
    store(set);
    // Last to first, so a table that shares another's transactions closes before that other one.
    for (int i = transfer::TableSet::size - 1; i >= 0; --i)
        set.table(i).close();
}

// Gives the refusals of make() one wording and one kind, ReadOnly, whatever kind the cause had.
[[noreturn]] void refuse(const QString& dir, const QString& why) {
    throw DatabaseError(DatabaseError::Kind::ReadOnly,
                        QStringLiteral("Пример кухни не создан в папке %1: %2. Ваши собственные "
                                       "таблицы не затронуты")
                            .arg(QDir::toNativeSeparators(dir), why));
}

} // namespace

QString folderName() {
    return QStringLiteral("Пример кухни");
}

QString folder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(folderName());
}

void make(const QString& dir) {
    // dir must have no trailing slash, or absolutePath() would return dir itself instead of its
    // parent.
    const QString parent = QFileInfo(dir).absolutePath();
    if (!QDir().mkpath(parent))
        refuse(dir,
               QStringLiteral("не удалось создать папку %1").arg(QDir::toNativeSeparators(parent)));
    // Aside, in the same folder, so that the rename into place is one step.
    QTemporaryDir aside(
        QDir(parent).filePath(QStringLiteral(".") + folderName() + QStringLiteral("-XXXXXX")));
    if (!aside.isValid())
        refuse(dir, QStringLiteral("не удалось создать в папке %1 новую папку (%2)")
                        .arg(QDir::toNativeSeparators(parent), aside.errorString()));
    try {
        // The tables are closed again when fill() returns, so none is open during the rename.
        fill(QDir(aside.path()).filePath(QStringLiteral("Tables")));
    } catch (const DatabaseError& e) {
        // The throw leaves make(), and the destructor of aside removes whatever was built so far.
        refuse(dir, e.message());
    }
    // The rename never replaces what stands there.
    if (!QDir().rename(aside.path(), dir))
        refuse(dir, QFileInfo::exists(dir) || QFileInfo(dir).isSymLink()
                        ? QStringLiteral("на её месте уже есть файл")
                        : QStringLiteral("готовую папку не удалось переименовать в «%1»")
                              .arg(folderName()));
    // The folder now belongs to the user under its final name, so the destructor must remove
    // nothing.
    aside.setAutoRemove(false);
}

} // namespace sample
