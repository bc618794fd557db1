#pragma once

#include "FloorWindow.h"
#include <QPlainTextEdit>
#include <QStringList>
#include <libpq-fe.h>
#include <memory>
#include <vector>

// The floor of the server's rows: the same work done with plain libpq
// statements, each prepared once on one connection, doing no look-up the
// work does not need, shown in the same stock Qt widgets as the table
// files' floor. A change is one statement (one transaction, one round trip).
class PgFloor {
public:
    explicit PgFloor(const QString& conninfo);
    ~PgFloor();
    PgFloor(const PgFloor&) = delete;
    PgFloor& operator=(const PgFloor&) = delete;

    // What opening the tables shows at once: the first screen of products and
    // of dishes, and the first dish's ingredient rows.
    void firstScreens();
    // Every dish's name, and every product's, in the table's order.
    QStringList dishNames();
    QStringList productNames();
    // The products grid's columns of every product, in the table's order, as text.
    std::vector<QStringList> productRows(const QStringList& fields);
    // The first product whose name starts with `letter` (its sort key's range).
    QString firstProduct(const QString& letter);

    void showBox();
    QWidget* dishesView() const { return shown_.dishesView(); }
    QWidget* rowsView() const { return shown_.rowsView(); }
    QWidget* boxView() const { return shown_.boxView(); }
    // A dish and its ingredient rows, shown in a stock table view.
    QStringList switchTo(const QString& dish);
    // The dishes of a category: every id, the first screen shown, the first
    // dish's ingredient rows.
    void showCategory(const QString& category);
    // The report of one dish for ten persons, shown in a text box.
    QStringList estimate(const QString& dish);
    void storePortions(const QString& dish, int portions);
    // The dish and its ingredient rows, in one statement.
    void deleteDish(const QString& dish);
    void renameDish(const QString& from, const QString& to);
    // The shopping list of the menu's dishes, each for `persons`: the dishes'
    // portions, their rows and the products named, one statement each;
    // shown in `box` when given.
    QStringList shoppingList(const QStringList& menu, int persons, QPlainTextEdit* box);

private:
    struct ConnCloser {
        void operator()(PGconn* c) const { PQfinish(c); }
    };
    struct ResultClear {
        void operator()(PGresult* r) const { PQclear(r); }
    };
    using Result = std::unique_ptr<PGresult, ResultClear>;
    // Prepares the statement `name` at its first use, then runs it.
    Result run(const char* name, const char* text, const QStringList& params);
    Result plain(const QString& text);

    std::unique_ptr<PGconn, ConnCloser> conn_;
    std::vector<QByteArray> prepared_;
    FloorWindow shown_;
};
