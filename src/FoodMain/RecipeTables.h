#pragma once

#include "dbctrls/DataSource.h"
#include "sqlite/FolderLock.h"
#include "sqlite/SqliteEngine.h"
#include "store/Table.h"

#include <array>
#include <memory>

// The program's three tables and the data sources that bind them to the
// controls. Not a widget: it can outlive a window that shows it, and the
// sources (declared after the tables) always go before the tables, each of
// which is closed without storing a pending change.
class RecipeTables {
public:
    // The tables in table files.
    RecipeTables();
    // The tables kept by `engine` (a server's), which this owner keeps alive
    // until its tables are gone.
    explicit RecipeTables(std::unique_ptr<TableEngine> engine);
    ~RecipeTables();
    RecipeTables(const RecipeTables&) = delete;
    RecipeTables& operator=(const RecipeTables&) = delete;

    // The engine the window gives its tables: table files unless a server's
    // was given.
    TableEngine& engine() const { return ownEngine_ ? *ownEngine_ : fileEngine(); }

private:
    // Declared before the tables: it goes after them.
    std::unique_ptr<TableEngine> ownEngine_;

public:
    // One copy of the program per folder of tables: held until the tables
    // are closed (made when they are prepared).
    std::unique_ptr<FolderLock> folderLock;

    Table ProductsTbl{QStringLiteral("ProductsTbl")};
    Table DishesTbl{QStringLiteral("DishesTbl")};
    Table RecipesTbl{QStringLiteral("RecipesTbl")};
    // The lines of the menu of dishes (its own table), kept in step with the dishes'
    // names in the dishes' transactions; open once its file exists.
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

    DataSource* ProductsSrc() const { return productsSrc_.get(); }
    DataSource* DishesSrc() const { return dishesSrc_.get(); }
    DataSource* RecipesSrc() const { return recipesSrc_.get(); }

private:
    std::unique_ptr<DataSource> productsSrc_;
    std::unique_ptr<DataSource> dishesSrc_;
    std::unique_ptr<DataSource> recipesSrc_;
};
