// The tables beside the catalogue's three: the menu's lines, the costing
// cards and the organisation's details, on the catalogue's connection so that
// a dish's rename or delete changes them in its own transaction.
#include "catalogue/Catalogue.h"

#include "costing/CostingTables.h"
#include "costing/Requisites.h"
#include "errors/DatabaseError.h"
#include "menutable/MenuTable.h"

// The menu's lines change in the dishes' transactions: the file is attached
// to the dishes' connection. A missing file is made when the menu is first
// opened (its window opens this same table then); one that cannot be opened
// is the menu window's to report.
void Catalogue::openMenuLines() {
    Table& menu = MenuTbl;
    menu::defineTable(menu, tablesDir_); // kept by the catalogue's engine (DefineTables)
    menu.shareTransactionsOf(&DishesTbl);
    if (menu.toBeMade())
        return;
    try {
        menu.open();
    } catch (const DatabaseError&) {
    }
}

// Tables another workstation made after this one opened its own (the menu's
// lines, the costing cards) are opened when their first rows are heard of,
// and before a dish's delete is asked: a dish renamed or deleted here then
// takes their rows along too.
void Catalogue::openLateTables() {
    if (refused() || !onServer())
        return;
    if (!MenuTbl.isOpen())
        openMenuLines();
    openCostingTables(); // those not open yet
    openRequisites();
}

// On the dishes' connection already (openMenuLines, at the start).
void Catalogue::prepareMenuLines() {
    menu::prepareTable(MenuTbl, tablesDir_);
}

// The files are made when a card is first opened; those that exist are
// opened now. One that cannot be opened is the card's to report.
void Catalogue::openCostingTables() {
    const auto tables = costingTables();
    for (int i = 0; i < costing::tableCount; ++i) {
        Table& t = *tables.at(size_t(i));
        if (t.isOpen())
            continue;
        costing::defineTable(i, t, tablesDir_);
        t.shareTransactionsOf(&DishesTbl);
        if (refused() || t.toBeMade())
            continue;
        try {
            t.open();
        } catch (const DatabaseError&) {
        }
    }
}

// Made at the start like the catalogue's tables; one that cannot be opened
// or made (a damaged file, a role that may not make tables) is left closed
// here and reported where the details are read.
void Catalogue::openRequisites() {
    Table& t = OrganisationTbl;
    if (t.isOpen() || refused())
        return;
    costing::defineRequisitesTable(t, tablesDir_);
    try {
        costing::RequisitesStore(t).open();
    } catch (const DatabaseError&) {
    }
}
