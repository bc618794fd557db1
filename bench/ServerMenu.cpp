/*
 * Times the menu window on a PostgreSQL server, each figure beside a floor of bare libpq work.
 * rows() first times the opening of the window, then has addDishes put the menu's dishes into the
 * database, and only then makes the window that takes them and times the recomputing of its list.
 * The order matters: dishes added earlier would lengthen the list that the opening has to fill.
 * The floors share one PgFloor, and stay default values when not asked for.
 */
#include "ServerMenu.h"

#include "MenuBench.h"
#include "PgFloor.h"
#include "ServerLoad.h"
#include "dishmenu/DishMenuWindow.h"

#include <QApplication>
#include <QHash>
#include <libpq-fe.h>
#include <memory>
#include <optional>

namespace servermenu {

namespace {

// Where the window's tables lie: on the server only the table's name counts.
const QString tablesDir = QStringLiteral("/server");

// PQfinish is due even when connecting failed, since PQconnectdb still hands back an object to be
// freed.
struct ConnCloser {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultClear {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, ResultClear>;

// menubench's dishes of the menu, added to the loaded database: each row
// names the product at its place in the table's stored order, in lower case.
// Only the names wanted are read, so that this process holds no copy of the
// catalogue.
QStringList addDishes(const QString& conninfo, int dishes, int rows) {
    const std::unique_ptr<PGconn, ConnCloser> c(PQconnectdb(conninfo.toUtf8().constData()));
    if (PQstatus(c.get()) != CONNECTION_OK)
        qFatal("cannot connect: %s", PQerrorMessage(c.get()));
    const PgResult count(PQexec(c.get(), "SELECT count(*) FROM \"Products\""));
    if (PQresultStatus(count.get()) != PGRES_TUPLES_OK)
        qFatal("%s", PQresultErrorMessage(count.get()));
    const qsizetype productCount = QByteArray(PQgetvalue(count.get(), 0, 0)).toLongLong();
    QStringList places;
    for (int d = 0; d < dishes; ++d)
        for (int r = 0; r < rows; ++r)
            places << QString::number(menubench::menuProduct(d, r, productCount));
    // An array literal such as {3,17,42}: digits need no quoting, and a place named twice does no
    // harm in ANY. The named variable keeps the bytes alive while params points at them.
    const QByteArray array = (QLatin1Char('{') + places.join(u',') + QLatin1Char('}')).toUtf8();
    const char* params[] = {array.constData()};
    // row_number counts from 1, so taking 1 off gives the first row place 0. The parameter gets
    // its type from the cast, as none is passed.
    const PgResult named(PQexecParams(
        c.get(),
        "SELECT p.n, p.\"Name\" FROM (SELECT row_number() OVER (ORDER BY row_id) - 1 AS n, "
        "\"Name\" FROM \"Products\") AS p WHERE p.n = ANY($1::bigint[])",
        1, nullptr, params, nullptr, nullptr, 0));
    if (PQresultStatus(named.get()) != PGRES_TUPLES_OK)
        qFatal("%s", PQresultErrorMessage(named.get()));
    QHash<qsizetype, QString> names;
    for (int i = 0; i < PQntuples(named.get()); ++i)
        names.insert(QByteArray(PQgetvalue(named.get(), i, 0)).toLongLong(),
                     QString::fromUtf8(PQgetvalue(named.get(), i, 1)));
    QStringList made;
    std::vector<QStringList> dishRows, recipeRows;
    // For d = 7 and r = 3 the dish gets 2 + 7 % 5 = 4 and the row 0.125 * (1 + 10 % 9) = 0.25.
    // menuProduct must answer here as it did above, or the name would be missing from the hash and
    // come out empty.
    for (int d = 0; d < dishes; ++d) {
        made << menubench::menuDish(d);
        dishRows.push_back({made.back(), QString::number(2 + d % 5), QStringLiteral("второе")});
        for (int r = 0; r < rows; ++r)
            recipeRows.push_back({made.back(),
                                  names.value(menubench::menuProduct(d, r, productCount)).toLower(),
                                  QString::number(0.125 * (1 + (d + r) % 9), 'g', 17)});
    }
    serverload::append(conninfo, QStringLiteral("Dishes"), dishRows);
    serverload::append(conninfo, QStringLiteral("Recipes"), recipeRows);
    return made;
}

// Takes a callable rather than a value, so that without floors the empty optional in rows() is not
// dereferenced.
template <typename F> measure::Stats floorOnly(bool floors, F&& measureFloor) {
    return floors ? measureFloor() : measure::Stats{};
}

// The second callback destroys the window; left to the assignment in the first, the old window
// would go in the midst of the next opening.
measure::Stats openMenu(const menu::Tables& tables, int reps) {
    std::unique_ptr<DishMenuWindow> window;
    return measure::timeMs(
        reps,
        [&](int) {
            window = std::make_unique<DishMenuWindow>(tables, tablesDir, '.', nullptr);
            window->show();
            measure::untilPainted(window.get());
        },
        [&](int) { window.reset(); });
}

// The dish names read with one statement (prepared once, on a connection
// already open) into a stock combo box on a plain window, as the files' floor.
measure::Stats openMenuFloor(PgFloor& floor, int reps) {
    return menubench::namesWindowFloor(reps, [&] { return floor.dishNames(); });
}

} // namespace

QList<Result> rows(const QString& conninfo, Table& products, Table& dishes, Table& recipes,
                   int reps, bool floors) {
    QList<Result> out;
    // Set up before the windows use it, and declared ahead of them so that it outlives them.
    Table menuTbl(QStringLiteral("MenuTbl"));
    menuTbl.setEngine(dishes.engine());
    menuTbl.shareTransactionsOf(&dishes);
    const menu::Tables tables{menuTbl, products, dishes, recipes};
    std::optional<PgFloor> floor;
    if (floors)
        floor.emplace(conninfo);
    out << Result{"open the menu of dishes, to the paint", openMenu(tables, reps),
                  floorOnly(floors, [&] { return openMenuFloor(*floor, reps); })};

    const QStringList menuDishes = addDishes(conninfo, 100, 50);
    DishMenuWindow menuWindow(tables, tablesDir, '.', nullptr);
    menuWindow.show();
    for (const QString& dish : menuDishes)
        if (!menuWindow.addEntry(dish, 10))
            qFatal("the menu refused %s", qPrintable(dish));
    QPlainTextEdit listBox;
    if (floors)
        listBox.show();
    out << Result{"menu (100 dishes x 50 rows)",
                  measure::timeMs(reps,
                                  [&](int) {
                                      // recompute() alone may leave repaints queued, so the events
                                      // are run within the same callback.
                                      menuWindow.recompute();
                                      QApplication::processEvents();
                                  }),
                  floorOnly(floors, [&] {
                      return measure::timeMs(reps, [&](int) {
                          floor->shoppingList(menuDishes, 10, &listBox);
                          QApplication::processEvents();
                      });
                  })};
    // The floor's list has two entries beyond the items, so 300 items agree with 302; the counts
    // are compared, not the contents.
    if (floors && menuWindow.result().items.size() !=
                      size_t(floor->shoppingList(menuDishes, 10, nullptr).size() - 2))
        qFatal("the menu's list and the floor's differ");
    return out;
}

} // namespace servermenu
