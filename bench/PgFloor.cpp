/*
 * Does the floor's work against a PostgreSQL server through libpq: first screens, dish and
 * category views, estimates, changes and the shopping list. Queries go through run, which prepares
 * a statement at the first use of its name, or through plain, which sends text as it is; both end
 * the process on an error, so callers read results without checking them. Values pass both ways as
 * text. Results hold their rows in memory, so unlike SQLite statements they need no reset and lock
 * nothing while being read. Ingredient rows and products are matched by folded keys, which the
 * caller works out with caseFold before asking.
 */
#include "PgFloor.h"

#include "MenuBench.h"
#include "estimate/Money.h"
#include "estimate/Report.h"
#include "sqlite/Connection.h"
#include "text/CaseFold.h"
#include "text/SortKey.h"

#include <QSet>
#include <QtTest>
#include <algorithm>

namespace {

// An SQL null comes out as an empty string, since libpq reports it with length 0.
QString text(const PGresult* r, int row, int col) {
    return QString::fromUtf8(PQgetvalue(r, row, col), PQgetlength(r, row, col));
}

// The names are quoted because PostgreSQL turns unquoted ones into lower case and would not find
// these tables and columns.
const char* const dishSql = "SELECT \"Name\", \"Portions\", \"Category\" FROM \"Dishes\" WHERE "
                            "\"Name\" = $1";
// Ordering by row_id gives the stored order. The statement goes by the name "lines" in three
// methods, which must therefore share this text.
const char* const linesSql = "SELECT \"Product\", \"Count\" FROM \"Recipes\" WHERE \"Dish_key\" = "
                             "$1 ORDER BY row_id";

// A text array's literal: every element quoted.
QString arrayOf(const QStringList& values) {
    QStringList quoted;
    for (QString v : values) {
        // Backslashes have to be doubled before quotes are escaped; the other way round, the
        // backslash put before a quote would be doubled as well. The value a"b becomes "a\"b".
        v.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
        v.replace(QStringLiteral("\""), QStringLiteral("\\\""));
        quoted << QLatin1Char('"') + v + QLatin1Char('"');
    }
    // An empty list gives {}, an array that matches no row.
    return QLatin1Char('{') + quoted.join(u',') + QLatin1Char('}');
}

} // namespace

// libpq returns a connection object even when connecting fails, so the status is what tells, and
// the message is read from that object. The setting made last holds for the whole session, because
// its third argument is false.
PgFloor::PgFloor(const QString& conninfo) : conn_(PQconnectdb(conninfo.toUtf8().constData())) {
    if (PQstatus(conn_.get()) != CONNECTION_OK)
        qFatal("the floor cannot connect: %s", PQerrorMessage(conn_.get()));
    // Written as the program writes: the keys it gives are kept.
    plain(QStringLiteral("SELECT set_config('recipes.writer', 'program', false)"));
}

PgFloor::~PgFloor() = default;

// Accepts rows as well as the plain completion of a command, so it serves queries and settings
// alike.
PgFloor::Result PgFloor::plain(const QString& sqlText) {
    Result r(PQexec(conn_.get(), sqlText.toUtf8().constData()));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK && PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        qFatal("%s: %s", qPrintable(sqlText), PQresultErrorMessage(r.get()));
    return r;
}

// A name stands for one text on this connection: once it is in prepared_, the text passed is used
// for error messages alone. Two statements must not share a name.
PgFloor::Result PgFloor::run(const char* name, const char* sqlText, const QStringList& params) {
    if (std::find(prepared_.begin(), prepared_.end(), QByteArray(name)) == prepared_.end()) {
        // No parameter types are given, so the server infers them from the places where the
        // parameters are used.
        Result p(PQprepare(conn_.get(), name, sqlText, int(params.size()), nullptr));
        if (PQresultStatus(p.get()) != PGRES_COMMAND_OK)
            qFatal("%s: %s", sqlText, PQresultErrorMessage(p.get()));
        prepared_.emplace_back(name);
    }
    // The byte arrays own the text the pointers refer to, so they must live until the call
    // returns. The pointers are collected once the list is complete. An empty QString goes as an
    // empty string, not as an SQL null.
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    for (const QString& p : params)
        values.push_back(p.toUtf8());
    for (const QByteArray& v : values)
        pointers.push_back(v.constData());
    // Without lengths and formats libpq takes the parameters as zero-terminated text, and the
    // final 0 asks for text results, which is what text() and the number conversions read.
    Result r(PQexecPrepared(conn_.get(), name, int(pointers.size()), pointers.data(), nullptr,
                            nullptr, 0));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK && PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        qFatal("%s: %s", sqlText, PQresultErrorMessage(r.get()));
    return r;
}

// The rows are received in full before run returns, so the results can be dropped unread. The
// first dish alone is looked at, for the key of its ingredient rows.
void PgFloor::firstScreens() {
    run("first_products",
        "SELECT \"Name\", \"Unit\", \"Price\", \"Energy\" FROM \"Products\" ORDER BY "
        "\"Name_sort\", \"Name\", row_id LIMIT 40",
        {});
    const Result dishes = run("first_dishes",
                              "SELECT \"Name\", \"Portions\", \"Category\" FROM \"Dishes\" "
                              "ORDER BY \"Name_sort\", \"Name\", row_id LIMIT 40",
                              {});
    // With no dishes there is no row 0 to take a name from.
    if (PQntuples(dishes.get()) > 0)
        run("lines", linesSql, {caseFold(text(dishes.get(), 0, 0))});
}

QStringList PgFloor::dishNames() {
    const Result r =
        run("dish_names",
            "SELECT \"Name\" FROM \"Dishes\" ORDER BY \"Name_sort\", \"Name\", row_id", {});
    QStringList names;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        names << text(r.get(), i, 0);
    return names;
}

QStringList PgFloor::productNames() {
    const Result r = plain(QStringLiteral("SELECT \"Name\" FROM \"Products\" ORDER BY "
                                          "\"Name_sort\", \"Name\", row_id"));
    QStringList names;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        names << text(r.get(), i, 0);
    return names;
}

// Gives one list per product with the values in the order of `fields`. The text changes with the
// fields, so it is sent through plain and not under a fixed statement name.
std::vector<QStringList> PgFloor::productRows(const QStringList& fields) {
    QStringList columns;
    // Column names cannot be passed as parameters; they become part of the text and are quoted for
    // it.
    for (const QString& f : fields)
        columns << sql::quoted(f);
    const Result r = plain(QStringLiteral("SELECT %1 FROM \"Products\" ORDER BY \"Name_sort\", "
                                          "\"Name\", row_id")
                               .arg(columns.join(u',')));
    std::vector<QStringList> rows;
    rows.reserve(size_t(PQntuples(r.get())));
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        QStringList row;
        for (int c = 0; c < columns.size(); ++c)
            row << text(r.get(), i, c);
        rows.push_back(row);
    }
    return rows;
}

// Finds the first product whose sort key begins with the letter's key, or gives a null string. The
// range runs from that key up to, but not including, the key followed by the highest code point.
// It relies on the server comparing Name_sort by code point.
QString PgFloor::firstProduct(const QString& letter) {
    static constexpr char32_t highest = 0x10FFFF;
    const QString low = sortKey(letter);
    const Result r = run("first_product",
                         "SELECT \"Name\" FROM \"Products\" WHERE \"Name_sort\" >= $1 AND "
                         "\"Name_sort\" < $2 ORDER BY \"Name_sort\", \"Name\", row_id LIMIT 1",
                         {low, low + QString::fromUcs4(&highest, 1)});
    return PQntuples(r.get()) > 0 ? text(r.get(), 0, 0) : QString();
}

void PgFloor::showBox() {
    shown_.show();
}

// Gives product and quantity by turns, like the SQLite floor, with the quantity as the server
// writes it. An unknown dish returns early and leaves the grid alone.
QStringList PgFloor::switchTo(const QString& name) {
    const Result dish = run("dish", dishSql, {name});
    QStringList out;
    if (PQntuples(dish.get()) == 0)
        return out;
    const Result lines = run("lines", linesSql, {caseFold(text(dish.get(), 0, 0))});
    for (int i = 0; i < PQntuples(lines.get()); ++i)
        out << text(lines.get(), i, 0) << text(lines.get(), i, 1);
    shown_.showRows(out);
    return out;
}

// Asks for the ids of the whole category, then for the rows of the first screen. The grid must
// exist already, so showBox comes first.
void PgFloor::showCategory(const QString& category) {
    const Result ids = run("category",
                           "SELECT row_id FROM \"Dishes\" WHERE \"Category_key\" = $1 ORDER BY "
                           "\"Name_sort\", \"Name\", row_id",
                           {caseFold(category)});
    std::vector<qint64> view;
    view.reserve(size_t(PQntuples(ids.get())));
    for (int i = 0; i < PQntuples(ids.get()); ++i)
        view.push_back(QByteArray(PQgetvalue(ids.get(), i, 0)).toLongLong());
    // The first screen's rows, in one statement.
    const int screen = std::max(1, shown_.dishGrid->viewport()->height() / 20);
    // Ids are plain digits and need no quoting inside the array. With an empty category the
    // literal is {} and the grid ends up empty.
    QStringList first;
    for (size_t i = 0; i < view.size() && int(i) < screen; ++i)
        first << QString::number(view[i]);
    // One round trip fetches the screen. The order is asked for again because ANY does not return
    // rows in the order of the array.
    const Result rows = run("dish_rows",
                            "SELECT \"Name\", \"Portions\", \"Category\" FROM \"Dishes\" WHERE "
                            "row_id = ANY($1::bigint[]) ORDER BY \"Name_sort\", \"Name\", row_id",
                            {QLatin1Char('{') + first.join(u',') + QLatin1Char('}')});
    shown_.dishRows->setRowCount(0);
    for (int i = 0; i < PQntuples(rows.get()); ++i)
        shown_.dishRows->appendRow({new QStandardItem(text(rows.get(), i, 0)),
                                    new QStandardItem(text(rows.get(), i, 1)),
                                    new QStandardItem(text(rows.get(), i, 2))});
    shown_.dishGrid->setCurrentIndex(shown_.dishRows->index(0, 0));
    switchTo(PQntuples(rows.get()) > 0 ? text(rows.get(), 0, 0) : QString());
}

// The dish must exist, as row 0 is read at once. Each ingredient row costs one more round trip for
// its product.
QStringList PgFloor::estimate(const QString& name) {
    const Result dish = run("dish", dishSql, {name});
    const int batches = estimate::batchCount(std::int32_t(text(dish.get(), 0, 1).toInt()), 10);
    const QString dishName = text(dish.get(), 0, 0);
    QStringList report{estimate::report::dishLine(dishName),
                       estimate::report::portionsLine(10, batches), QString()};
    const Result lines = run("lines", linesSql, {caseFold(dishName)});
    estimate::Ticks total = 0;
    for (int i = 0; i < PQntuples(lines.get()); ++i) {
        const Result product = run("product",
                                   "SELECT \"Name\", \"Unit\", \"Price\" FROM \"Products\" WHERE "
                                   "\"Name_key\" = $1 ORDER BY \"Name_sort\", \"Name\", row_id "
                                   "LIMIT 1",
                                   {caseFold(text(lines.get(), i, 0))});
        // A product that is missing ends the report's rows; the total holds what came before.
        if (PQntuples(product.get()) == 0)
            break;
        const double quantity = text(lines.get(), i, 1).toDouble() * batches;
        const auto cost = estimate::costTicks(
            estimate::priceTicks(text(product.get(), 0, 2).toDouble()), quantity);
        total = estimate::addTicks(total, cost);
        report << estimate::report::ingredientLine(text(product.get(), 0, 0), quantity,
                                                   text(product.get(), 0, 1), cost, '.');
    }
    report << QString() << estimate::report::totalLine(total, '.');
    if (shown_.box)
        shown_.box->setPlainText(report.join(u'\n'));
    return report;
}

void PgFloor::storePortions(const QString& dish, int portions) {
    // A statement sent outside a transaction block is a transaction of its own, so the change is
    // committed when run returns.
    run("portions", "UPDATE \"Dishes\" SET \"Portions\" = $1 WHERE \"Name\" = $2",
        {QString::number(portions), dish});
}

void PgFloor::deleteDish(const QString& dish) {
    // PostgreSQL carries out the delete in the WITH part although nothing reads from it. Being one
    // statement, the dish and its ingredient rows go together or not at all, in one round trip.
    run("delete_dish",
        "WITH lines AS (DELETE FROM \"Recipes\" WHERE \"Dish_key\" = $2) DELETE FROM \"Dishes\" "
        "WHERE \"Name\" = $1",
        {dish, caseFold(dish)});
}

void PgFloor::renameDish(const QString& from, const QString& to) {
    // As with the delete, both tables change in one statement. The folded and sort keys are worked
    // out here and sent along with the name, so they have to be given together with it. Rows
    // spelled in another letter case match by key and take the new spelling.
    run("rename_dish",
        "WITH lines AS (UPDATE \"Recipes\" SET \"Dish\" = $2, \"Dish_key\" = $4 WHERE "
        "\"Dish_key\" = $3) UPDATE \"Dishes\" SET \"Name\" = $2, \"Name_key\" = $4, \"Name_sort\" "
        "= $5 WHERE \"Name\" = $1",
        {from, to, caseFold(from), caseFold(to), sortKey(to)});
}

// Works in lists where the SQLite floor asks dish by dish, then hands over to the same report, so
// the two give their lines in the same form.
QStringList PgFloor::shoppingList(const QStringList& menu, int persons, QPlainTextEdit* box) {
    // The dishes' portions, all their rows, then every product wanted: three statements.
    const Result dishes = run("menu_dishes",
                              "SELECT \"Name\", \"Portions\" FROM \"Dishes\" WHERE \"Name\" = "
                              "ANY($1::text[])",
                              {arrayOf(menu)});
    // Menu names the server does not know get no entry and so bring no rows in the next query.
    QHash<QString, int> batches; // by the dish's folded name
    for (int i = 0; i < PQntuples(dishes.get()); ++i)
        batches.insert(
            caseFold(text(dishes.get(), i, 0)),
            estimate::batchCount(std::int32_t(text(dishes.get(), i, 1).toInt()), persons));
    const Result lines = run("menu_lines",
                             "SELECT \"Dish_key\", \"Product\", \"Count\" FROM \"Recipes\" WHERE "
                             "\"Dish_key\" = ANY($1::text[]) ORDER BY row_id",
                             {arrayOf(batches.keys())});
    // Grouped by the stored Dish_key. The rows arrive in row_id order over the whole menu, and
    // appending keeps that order within a dish.
    QHash<QString, std::vector<menubench::Row>> rowsOf;
    QSet<QString> wanted;
    for (int i = 0; i < PQntuples(lines.get()); ++i) {
        const QString dish = text(lines.get(), i, 0);
        const QString folded = caseFold(text(lines.get(), i, 1));
        // The query returns keys taken from `batches` alone, so the factor is found for each row.
        rowsOf[dish].push_back({folded, text(lines.get(), i, 2).toDouble() * batches.value(dish)});
        wanted.insert(folded);
    }
    std::vector<std::vector<menubench::Row>> rows;
    // Puts the groups back into menu order, on which the order of the report depends. A dish
    // without rows gives an empty group, and one named twice is counted twice.
    for (const QString& name : menu)
        rows.push_back(rowsOf.value(caseFold(name)));
    // The products come in no set order; keepFirst picks one where several share a folded name.
    const Result products = run("menu_products",
                                "SELECT \"Name\", \"Unit\", \"Price\" FROM \"Products\" WHERE "
                                "\"Name_key\" = ANY($1::text[])",
                                {arrayOf(QStringList(wanted.begin(), wanted.end()))});
    menubench::Products found;
    for (int i = 0; i < PQntuples(products.get()); ++i)
        menubench::keepFirst(found, text(products.get(), i, 0), text(products.get(), i, 1),
                             text(products.get(), i, 2).toDouble());
    return menubench::report(rows, found, box);
}
