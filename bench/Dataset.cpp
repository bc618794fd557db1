/*
 * Fills the benchmark's product, dish and ingredient tables with made-up rows derived from running
 * numbers and a generator with a fixed seed. byName turns a size's name into row counts; ensure
 * takes them, lets the program's own form create the empty tables, builds the ingredient rows in
 * memory, shuffles them and then writes the three files one after another. One generator serves
 * the row builder, the shuffle and the prices, so adding or moving a draw changes the values drawn
 * after it.
 */
#include "Dataset.h"

#include "FoodMain/FoodMain.h"
#include "sqlite/Connection.h"
#include "text/SortKey.h"

#include <QDir>
#include <QFile>
#include <random>

namespace dataset {

namespace {

const char* const roots[] = {"мука",     "молоко", "яйцо",    "сахар",  "соль",    "масло",
                             "капуста",  "свёкла", "морковь", "лук",    "чеснок",  "перец",
                             "рис",      "гречка", "сыр",     "творог", "сметана", "курица",
                             "говядина", "рыба",   "яблоко",  "груша",  "вишня",   "мёд"};
const char* const dishRoots[] = {"суп",   "борщ",    "щи",   "салат",  "каша",   "пирог",
                                 "блины", "котлета", "рагу", "компот", "кисель", "запеканка"};
const char* const categories[] = {"первое", "второе", "десерт", "напиток", "закуска"};

// One of three spellings: Заглавная, строчная, ПРОПИСНАЯ.
QString cased(const QString& s, int variant) {
    // The variant wraps at three, so callers may pass a plain quotient: 0 and 3 both capitalise
    // the first letter.
    switch (variant % 3) {
    case 0:
        return s.left(1).toUpper() + s.mid(1);
    case 1:
        return s;
    default:
        return s.toUpper();
    }
}

// The remainder picks the root and the quotient its spelling: with 24 roots, 0 gives "Мука 0", 25
// gives "молоко 25" and 48 gives "МУКА 48". The number at the end keeps the names apart even when
// letter case is ignored.
QString productName(int i) {
    return cased(QString::fromUtf8(roots[i % std::size(roots)]), i / int(std::size(roots))) +
           QStringLiteral(" %1").arg(i);
}

QString dishName(int j) {
    return cased(QString::fromUtf8(dishRoots[j % std::size(dishRoots)]),
                 j / int(std::size(dishRoots))) +
           QStringLiteral(" %1").arg(j);
}

} // namespace

DatasetSize byName(const QString& name) {
    if (name == u"small")
        return {name, 200, 100, 1000};
    if (name == u"large")
        return {name, 10000, 5000, 100000};
    if (name == u"huge")
        return {name, 100000, 50000, 1000000};
    qFatal("unknown size %s", qPrintable(name));
}

void ensure(const QString& base, const DatasetSize& size) {
    const QString tables = QDir(base).filePath(QStringLiteral("Tables"));
    // Tables found on disk are kept whatever size is asked for, so another size needs another base
    // directory.
    if (QFile::exists(tables + QStringLiteral("/Recipes.db")))
        return;
    {
        TMainForm form(base); // makes the three empty tables
    }
    std::mt19937 rng(20261215);
    struct Line {
        QString dish, product;
        double count;
    };
    std::vector<Line> lines;
    std::vector<QString> dishes;
    for (int j = 0; j < size.dishes; ++j)
        dishes.push_back(dishName(j));
    auto someProduct = [&](int k) {
        // The rows name their product in a letter case of their own now and then.
        const QString p = productName(int(rng() % unsigned(size.products)));
        return k % 4 == 0 ? p.toLower() : p;
    };
    // Integer division: the small size gives 1000 / 100 = 10 rows a dish, the large one 100000 /
    // 5000 = 20. The special dishes' rows come on top of these.
    const int perDish = std::max(1, size.ingredients / size.dishes);
    for (int j = 0; j < size.dishes; ++j)
        for (int k = 0; k < perDish; ++k)
            lines.push_back({k % 5 == 0 ? dishes[size_t(j)].toLower() : dishes[size_t(j)],
                             someProduct(k), 0.05 * double(1 + rng() % 40)});
    // The dishes the measurements use: their rows are shuffled in with the
    // others, so that reading them costs what reading any dish costs.
    std::vector<std::pair<QString, int>> special{{banquet(), 50}, {holiday(), 20}};
    // With the two above this makes 42 dishes and 50 + 20 + 40 * 20 = 870 rows.
    for (int n = 0; n < specialDishes; ++n)
        special.emplace_back(feast(n), 20);
    // The step of 7 shares no factor with the product counts byName gives, so the rows of one dish
    // name different products: with 200 products, row 29 takes 203 % 200 = 3.
    for (const auto& [name, count] : special)
        for (int k = 0; k < count; ++k)
            lines.push_back({name, productName(k * 7 % size.products), 0.5});
    std::shuffle(lines.begin(), lines.end(), rng);

    auto fill = [&](const QString& file, const QString& sql, auto&& rows) {
        sql::Connection conn(file, sql::Connection::Mode::OpenExisting);
        conn.exec("PRAGMA synchronous = OFF");
        sql::Transaction tx(conn);
        sql::Statement st(conn, sql);
        rows(st);
        tx.commit();
    };
    fill(
        tables + "/Products.db",
        "INSERT INTO Products (Name, Unit, Price, Energy, Name_key, Name_sort) VALUES (?1, ?2, ?3, "
        "?4, ?5, ?6)",
        [&](auto& st) {
            const char* units[] = {"л", "мл", "мг", "г", "кг", "шт", "уп"};
            for (int i = 0; i < size.products; ++i) {
                st.reset();
                st.bind(1, productName(i));
                st.bind(5, sql::fold(productName(i)));
                st.bind(6, sortKey(productName(i)));
                st.bind(2, QString::fromUtf8(units[i % 7]));
                // Prices run from 0.01 to 500.00 and energy from 0 to 899.
                st.bind(3, double(1 + rng() % 50000) / 100.0);
                st.bind(4, std::int32_t(rng() % 900));
                st.run();
            }
        });
    fill(tables + "/Dishes.db",
         "INSERT INTO Dishes (Name, Portions, Category, Category_key, Name_key, Name_sort) VALUES "
         "(?1, ?2, ?3, ?4, ?5, ?6)",
         [&](auto& st) {
             auto add = [&](const QString& name, int i) {
                 st.reset();
                 st.bind(1, name);
                 // Portions cycle through 1 to 12. The special dishes are numbered from 0 again,
                 // so the banquet gets 1 portion and the first category.
                 st.bind(2, std::int32_t(1 + i % 12));
                 st.bind(3, QString::fromUtf8(categories[i % 5]));
                 st.bind(4, sql::fold(QString::fromUtf8(categories[i % 5])));
                 st.bind(5, sql::fold(name));
                 st.bind(6, sortKey(name));
                 st.run();
             };
             for (int j = 0; j < size.dishes; ++j)
                 add(dishes[size_t(j)], j);
             for (size_t s = 0; s < special.size(); ++s)
                 add(special[s].first, int(s));
         });
    fill(tables + "/Recipes.db",
         "INSERT INTO Recipes (Dish, Product, Count, Dish_key) VALUES (?1, ?2, ?3, ?4)",
         [&](auto& st) {
             for (const Line& l : lines) {
                 st.reset();
                 st.bind(1, l.dish);
                 st.bind(2, l.product);
                 st.bind(3, l.count);
                 // Folding removes the lower-case spelling given to some rows above, so one key
                 // finds the whole dish.
                 st.bind(4, sql::fold(l.dish));
                 st.run();
             }
         });
}

} // namespace dataset
