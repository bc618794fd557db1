#pragma once

#include "FloorWindow.h"
#include "sqlite/Connection.h"

#include <QMainWindow>
#include <QStringList>
#include <memory>

// The same work done with plain SQLite statements and nothing else: the floor
// the program's figures are compared with. Like the program, it uses the
// case-folding function and its indexes and commits each change durably.
class Floor {
public:
    explicit Floor(const QString& tablesDir);

    // Makes and shows the same window without its data; opens the three files,
    // checks their headers and schemas, reads the first screen of products and
    // dishes and the first dish's ingredient rows. The paint is the caller's.
    static void startUp(const QString& tablesDir, std::unique_ptr<QMainWindow>& window);
    // The dish names in name order, as a grid of dishes holds them.
    QStringList dishNames();
    // Reads a dish and its ingredient rows, and shows them in a stock table view.
    QStringList switchTo(const QString& dish);
    // The dishes of a category in name order, as a filtered grid holds them:
    // every id, the first screen shown in a stock table view, and the first
    // dish's ingredient rows.
    void showCategory(const QString& category);
    QWidget* dishesView() const { return shown_.dishesView(); }
    QWidget* rowsView() const { return shown_.rowsView(); }
    QWidget* boxView() const { return shown_.boxView(); }
    // The report of one dish for ten persons, shown in a text box.
    QStringList estimate(const QString& dish);
    // The window part of the work, with stock widgets: a grid for the
    // ingredient rows and a text box for the report.
    void showBox();
    void storePortions(const QString& dish, int portions);
    void deleteDish(const QString& dish);
    void renameDish(const QString& from, const QString& to);

private:
    static std::unique_ptr<sql::Connection> open(const QString& file);
    // A statement prepared at its first use and kept; reset before each use.
    using Slot = std::unique_ptr<sql::Statement>;
    static sql::Statement& prepared(Slot& slot, sql::Connection& conn, const char* text);
    std::unique_ptr<sql::Connection> products_, dishes_, recipes_;
    FloorWindow shown_;
    // After the connections: the statements go first.
    Slot dishSt_, linesSt_, productSt_, categorySt_, dishRowSt_, portionsSt_, deleteLinesSt_,
        deleteDishSt_, renameDishSt_, renameLinesSt_;
};
