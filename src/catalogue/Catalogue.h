#pragma once

#include "store/Table.h"
#include "store/TableEngine.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class CatalogueQuestions;

// The kitchen's tables and the rules that keep them in step, without a
// window: the products, the dishes and their ingredient rows, the menu's
// lines, the costing cards and the organisation's details, defined in a
// folder of tables and kept by the engine given. A dish's rename and delete
// reach its ingredient rows, its menu lines and its cards in the dish's own
// transaction; a name equal to another apart from letter case never splits
// the rows two dishes share; an ingredient row is stored only while its dish
// is, held until then; a product's rename takes its recipes' rows along when
// the cook says so. A question a rule needs is asked through the
// CatalogueQuestions given (a window, a test), before anything is written.
class Catalogue {
public:
    // The tables kept by `engine`, which outlives the catalogue.
    explicit Catalogue(TableEngine& engine);
    // The tables kept by `engine` (a server's), kept alive until the tables
    // are gone.
    explicit Catalogue(std::unique_ptr<TableEngine> engine);
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    TableEngine& engine() const { return *engine_; }
    // Whether the tables are on a server, shared by many workstations.
    bool onServer() const { return !engine_->oneCopyAtATime(); }

    // Defines the tables in baseDir/Tables, takes the folder's lock (table
    // files) and opens the catalogue's three tables, made when missing, and
    // those of the menu, the cards and the organisation that exist (the
    // organisation's made too). Throws when another copy of the program
    // holds the folder (refused()) or a table being made could not be; a
    // table that exists but cannot be opened is left closed and named in
    // what is returned (empty when all opened).
    QString open(const QString& baseDir);
    const QString& tablesDir() const { return tablesDir_; }
    // Another copy of the program holds the folder: nothing was opened, and
    // nothing is opened later.
    bool refused() const { return !refusal_.isEmpty(); }
    const QString& refusal() const { return refusal_; }

    // Who answers the rules' questions and hears what they report after the
    // event that found it; none: nothing is asked (a product's rows keep
    // their name) and nothing told.
    void setQuestions(CatalogueQuestions* questions) { questions_ = questions; }

private:
    // Declared before the tables: it goes after them.
    std::unique_ptr<TableEngine> ownEngine_;
    TableEngine* engine_;

public:
    // One copy of the program per folder of tables: held until the tables
    // are closed.
    std::unique_ptr<PlaceLock> folderLock;

    Table ProductsTbl{QStringLiteral("ProductsTbl")};
    Table DishesTbl{QStringLiteral("DishesTbl")};
    Table RecipesTbl{QStringLiteral("RecipesTbl")};
    // The lines of the menu of dishes (its own table), kept in step with the
    // dishes' names in the dishes' transactions; open once its file exists.
    Table MenuTbl{QStringLiteral("MenuTbl")};
    // The costing cards (costing/CostingTables.h), kept in step with the
    // dishes' names as the menu's lines are; open once their files exist.
    Table CostingTbl{QStringLiteral("CostingTbl")};
    Table CalculationsTbl{QStringLiteral("CalculationsTbl")};
    Table CalculationLinesTbl{QStringLiteral("CalculationLinesTbl")};
    std::array<Table*, 3> costingTables() {
        return {&CostingTbl, &CalculationsTbl, &CalculationLinesTbl};
    }
    // The organisation's details and the default markup (costing/Requisites.h):
    // made at the start, read anew wherever they are shown or used.
    Table OrganisationTbl{QStringLiteral("OrganisationTbl")};

    // The current dish's name as it was when the dish became current (or was
    // last stored): the name a rename carries its rows from.
    const QString& oldDishName() const { return OldDishName; }
    // The current dish's name as stored; empty without one, for a dish not
    // stored yet, or when it cannot be read.
    QString storedDishName();
    // What deleting the current dish, or product, takes besides its row,
    // for the delete question; empty when nothing.
    QString dishDeleteNote();
    QString productDeleteNote();
    // The dishes whose ingredient rows name the product, letter case
    // ignored, in alphabetical order.
    QStringList dishesUsing(const QString& product);
    // "Блины, Оладьи и ещё 3": up to ten names, then how many more.
    static QString dishList(const QStringList& dishes);
    // Tables another workstation made after these were opened (the menu's
    // lines, the cards, the organisation's): opened now, so that a dish
    // renamed or deleted here takes their rows along too.
    void openLateTables();
    // The menu's lines opened, or made and opened, on the catalogue's
    // connection: throws when that fails.
    void prepareMenuLines();

private:
    void DefineTables();
    void defineEntryRules();
    QString PrepareTables();
    void openMenuLines();
    void openCostingTables();
    void openRequisites();
    void listen();
    void tell(const QString& message);

    // The current dish and its ingredient view (DishRules.cpp).
    void DishesTblAfterScroll(Table& dataSet);
    void FilterRecipes();
    QString currentDishText();
    QString recoverDishName();
    void DishesTblBeforeScroll(Table& dataSet);
    void DishesTblBeforePost(Table& dataSet);
    void dishesRefreshed();
    // Keeping ingredient rows in step with their dish.
    void RecipesTblAfterInsert(Table& dataSet);
    void RecipesTblBeforePost(Table& dataSet);
    void renamePendingIngredient(const QString& oldName, const QString& newName);
    void KillRecipes(Table& dataSet);
    void DishesTblAfterPost(Table& dataSet);

    // A dish's name outside its own row (DishNames.cpp).
    void refuseSharedRename(const QString& oldName, const QString& newName);
    bool rowsShared(const QString& dish);
    void renameMenuLines(const QString& oldName, const QString& newName);
    void removeMenuLines(const QString& dish);
    void renameCostingRows(const QString& oldName, const QString& newName);
    void removeCostingRows(const QString& dish);

    // A product's name in the recipes that use it (ProductNames.cpp).
    void recordProductName();
    void askBeforeProductRename(Table& dataSet);
    void ProductsTblAfterPost(Table& dataSet);

    class Refreshes;
    friend class Refreshes;

    CatalogueQuestions* questions_ = nullptr;
    QString baseDir_;
    QString tablesDir_;
    QString refusal_;
    QString OldDishName;
    std::optional<RowId> oldDishId_; // the row OldDishName was read from
    bool oldNameUnread_ = false;     // ... which could not be read then
    QString OldProductName;          // the current product's name as stored
    // What the cook answered before the product's post: its rows follow the new name?
    struct RenameAnswer {
        QString oldName, newName;
        bool follow = false;
    };
    std::optional<RenameAnswer> renameInRecipes_;
    std::unique_ptr<Refreshes> refreshes_;
    // The rules, listening while the catalogue lives.
    std::vector<EventConnection> listeners_;
};
