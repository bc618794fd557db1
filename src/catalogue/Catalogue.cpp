// The tables defined, locked and opened, and the rules listening to them.
#include "catalogue/Catalogue.h"

#include "catalogue/CatalogueQuestions.h"
#include "errors/DatabaseError.h"
#include "kitchen/Definitions.h"

#include <QDir>

// Another workstation changed the dishes or the products: the names the
// rules start from follow (a table tells its observers, not its events).
class Catalogue::Refreshes final : public TableObserver {
public:
    explicit Refreshes(Catalogue& c) : c_(c) {
        c_.DishesTbl.addObserver(this);
        c_.ProductsTbl.addObserver(this);
    }
    ~Refreshes() override {
        c_.DishesTbl.removeObserver(this);
        c_.ProductsTbl.removeObserver(this);
    }
    Refreshes(const Refreshes&) = delete;
    Refreshes& operator=(const Refreshes&) = delete;

    void tableChanged(Table& table, const TableChange& change) override {
        if (change.kind != TableChange::Kind::Refreshed)
            return;
        if (&table == &c_.DishesTbl)
            c_.dishesRefreshed();
        else if (table.state() == Table::State::Browse)
            c_.recordProductName(); // a product being edited keeps what it read
    }

private:
    Catalogue& c_;
};

Catalogue::Catalogue(TableEngine& engine) : engine_(&engine) {
    // The ingredient view is always filtered (to the current dish).
    RecipesTbl.setFiltered(true);
    listen();
}

Catalogue::Catalogue(std::unique_ptr<TableEngine> engine) : Catalogue(*engine) {
    ownEngine_ = std::move(engine);
}

Catalogue::~Catalogue() {
    // The rules let go of the tables before they close.
    refreshes_.reset();
    listeners_.clear();
    engine_->setUnopenedListener({});
}

void Catalogue::listen() {
    auto on = [this](TableEvent& event, void (Catalogue::*rule)(Table&)) {
        listeners_.push_back(event.listen([this, rule](Table& t) { (this->*rule)(t); }));
    };
    on(DishesTbl.BeforeScroll, &Catalogue::DishesTblBeforeScroll);
    on(DishesTbl.AfterScroll, &Catalogue::DishesTblAfterScroll);
    on(DishesTbl.BeforePost, &Catalogue::DishesTblBeforePost);
    listeners_.push_back(DishesTbl.AfterPost.listen([this](Table& t) {
        DishesTblAfterPost(t);
        // A post that leaves another dish current (it left the category shown)
        // is a move. When the rename of the dish's rows fails, the post is
        // undone with it and the dish stays current, pending: no move.
        if (!t.postedRowIsCurrent())
            DishesTblAfterScroll(t);
    }));
    on(DishesTbl.BeforeDelete, &Catalogue::KillRecipes);
    on(RecipesTbl.AfterInsert, &Catalogue::RecipesTblAfterInsert);
    on(RecipesTbl.BeforePost, &Catalogue::RecipesTblBeforePost);
    listeners_.push_back(ProductsTbl.AfterScroll.listen([this](Table&) { recordProductName(); }));
    on(ProductsTbl.BeforeStore, &Catalogue::askBeforeProductRename);
    on(ProductsTbl.AfterPost, &Catalogue::ProductsTblAfterPost);
    refreshes_ = std::make_unique<Refreshes>(*this);
}

void Catalogue::tell(const QString& message) {
    if (questions_)
        questions_->tellLater(message);
}

QString Catalogue::open(const QString& baseDir) {
    baseDir_ = baseDir;
    const QString unopened = PrepareTables();
    openMenuLines();
    openCostingTables();
    openRequisites();
    if (onServer())
        engine_->setUnopenedListener([this](const QString&) { openLateTables(); });
    return unopened;
}

void Catalogue::DefineTables() {
    tablesDir_ = QDir(baseDir_).filePath(QStringLiteral("Tables"));
    // Every table is kept by the catalogue's engine: the files beside the
    // program, or a server. On a server the folder only names the tables.
    for (Table* table : {&ProductsTbl, &DishesTbl, &RecipesTbl, &MenuTbl, &CostingTbl,
                         &CalculationsTbl, &CalculationLinesTbl, &OrganisationTbl})
        table->setEngine(*engine_);
    // A file without one of these fields is not a table the program can work
    // with: it is left as it is and reported.
    for (Table* table : {&ProductsTbl, &DishesTbl, &RecipesTbl})
        table->setDefinedFieldsRequired(true);

    ProductsTbl.setTablePath(tablesDir_ + QStringLiteral("/Products"));
    ProductsTbl.fieldDefs() = kitchen::productFields();
    ProductsTbl.indexDefs() = kitchen::productIndexes();

    DishesTbl.setTablePath(tablesDir_ + QStringLiteral("/Dishes"));
    DishesTbl.fieldDefs() = kitchen::dishFields();
    DishesTbl.indexDefs() = kitchen::dishIndexes();

    RecipesTbl.setTablePath(tablesDir_ + QStringLiteral("/Recipes"));
    RecipesTbl.fieldDefs() = kitchen::recipeFields();
    RecipesTbl.indexDefs() = kitchen::recipeIndexes();
    defineEntryRules();
}

QString Catalogue::PrepareTables() {
    DefineTables();
    // Many workstations share the tables on a server: no folder, no lock.
    // One copy of the program per folder of tables: a second one is told and
    // opens nothing, so it changes nothing. The lock dies with the process.
    folderLock = engine_->lockPlace(tablesDir_);
    if (folderLock && folderLock->heldByAnother()) {
        refusal_ = QStringLiteral("Таблицы в папке %1 уже открыты другой копией программы. Эта "
                                  "копия их не открывает и ничего в них не меняет; закройте "
                                  "другую копию и запустите программу снова")
                       .arg(QDir::toNativeSeparators(tablesDir_));
        throw DatabaseError(DatabaseError::Kind::InUse, refusal_);
    }

    // A dish and its ingredient rows change in one transaction over both
    // files, and so do a product and the rows that name it: the three share
    // the products' connection.
    DishesTbl.shareTransactionsOf(&ProductsTbl);
    RecipesTbl.shareTransactionsOf(&DishesTbl);

    // A table that exists but cannot be opened is left as it is, closed, and
    // reported once; a missing one, or one whose making never finished, is
    // created and opened.
    QStringList unopened;
    for (Table* table : {&ProductsTbl, &DishesTbl, &RecipesTbl}) {
        const bool making = table->toBeMade();
        try {
            table->openOrCreate();
        } catch (const DatabaseError& e) {
            unopened << e.message();
            if (making)
                throw DatabaseError(e.kind(), unopened.join(u'\n'));
        }
    }
    if (unopened.isEmpty())
        return {};
    return QStringLiteral("Не удалось открыть таблицы; их файлы оставлены как были:\n") +
           unopened.join(u'\n');
}

// What the grids, the selectors and the import can enter into the fields: no
// price or calories below zero, a quantity above zero, at least one portion,
// and names without blanks at their ends and without tabs or line breaks.
// Rows already stored are read and shown as they are.
void Catalogue::defineEntryRules() {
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
