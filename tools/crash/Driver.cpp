// The driving half of the crash harness: random changes through the catalogue's
// own tables and handlers, each written to stdout once the call has returned.
#include "Harness.h"

#include "catalogue/Catalogue.h"
#include "errors/DatabaseError.h"

#include <QCoreApplication>
#include <cstdio>
#include <random>
#include <vector>

namespace crash {

namespace {

// Writes a whole line and hands it to the system at once, so that a kill
// right after finds it in the journal.
void say(const QString& line) {
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Makes one random change per step. The vectors mirror what the tables hold, so that a step can
// pick a target that exists, and they are altered only after the change is acknowledged. Each
// change writes its begin line before the call that stores it and its ack line after that call
// returns; a begin without an ack is what the checker treats as in flight.
class Driver {
public:
    Driver(Catalogue& form, int run, quint64 seed) : form_(form), run_(run), random_(seed) {}

    // Takes over what is already stored, so that a new run also changes and deletes things left by
    // earlier ones.
    void learn(const Contents& c) {
        for (const auto& [name, p] : c.products)
            products_.push_back(name);
        for (const auto& [name, d] : c.dishes)
            dishes_.push_back(name);
        for (const auto& [id, row] : c.ingredients)
            rows_.push_back({id, row.dish});
    }

    void step() {
        ++n_;
        // The gaps between the bounds are percentages: 14 in 100 add a product, 8 change one, 4
        // delete one, and so on. The empty() tests both fill a bare catalogue and guard the
        // branches below them: a 45 with products but no dishes adds a dish instead of renaming
        // one.
        const int dice = pick(100);
        if (dice < 14 || products_.empty())
            addProduct();
        else if (dice < 22)
            changeProduct();
        else if (dice < 26)
            deleteProduct();
        else if (dice < 36 || dishes_.empty())
            addDish();
        else if (dice < 41)
            changeDish();
        else if (dice < 55)
            renameDish();
        else if (dice < 62)
            deleteDish();
        else if (dice < 87 || rows_.empty())
            addRow();
        else if (dice < 94)
            changeRow();
        else
            deleteRow();
    }

private:
    struct RowRef {
        long long id;
        QString dish;
    };

    int pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random_)); }
    // The vector must not be empty, since pick(0) would ask for a number from 0 to -1. The tests
    // in step() see to that.
    template <typename T> size_t pickIn(const std::vector<T>& v) {
        return size_t(pick(int(v.size())));
    }
    QString seq() const { return QStringLiteral("%1.%2").arg(run_).arg(n_); }
    // Step 17 of run 3 gives 3000017. Ids stay apart as long as a run has fewer than a million
    // steps, and drive() stops at 100000.
    long long newId() const { return (long long)(run_)*1000000 + n_; }

    void begin(const QString& words) { say(QStringLiteral("begin %1 %2").arg(seq(), words)); }
    void ack() { say(QStringLiteral("ack %1").arg(seq())); }

    // Run and step make the name new, as in "Мука3.17". Names hold no spaces, so each remains one
    // word in the journal line.
    QString productName() {
        static const char* const stems[] = {"Мука", "мука", "Молоко", "Соль", "Яйцо", "Rice"};
        return QStringLiteral("%1%2.%3").arg(QString::fromUtf8(stems[pick(6)])).arg(run_).arg(n_);
    }
    QString dishName() {
        static const char* const stems[] = {"Борщ", "борщ", "Блины", "Щи", "Каша", "Pie"};
        return QStringLiteral("%1%2.%3").arg(QString::fromUtf8(stems[pick(6)])).arg(run_).arg(n_);
    }

    // The caller must have called append() or edit() first: the table's state decides between
    // "padd" and "pset", and whether the name is written. The values are drawn before begin() so
    // that the journal holds them in full; "-" stands for an empty energy.
    void setProduct(Table& t, const QString& name) {
        static const char* const units[] = {"кг", "г", "л", "шт"};
        const QString unit = QString::fromUtf8(units[pick(4)]);
        const long long kopecks = pick(100000);
        const bool energy = pick(4) != 0;
        const int kcal = pick(5000);
        begin(QStringLiteral("%1 %2 %3 %4 %5")
                  .arg(t.state() == Table::State::Insert ? "padd" : "pset", name, unit)
                  .arg(kopecks)
                  .arg(energy ? QString::number(kcal) : QStringLiteral("-")));
        if (t.state() == Table::State::Insert)
            t.fieldByName("Name").setValue(name);
        t.fieldByName("Unit").setValue(unit);
        t.fieldByName("Price").setValue(double(kopecks) / 100.0);
        t.fieldByName("Energy").setValue(energy ? Value(std::int32_t(kcal)) : Value());
        t.post();
        ack();
    }

    void addProduct() {
        const QString name = productName();
        form_.ProductsTbl.append();
        setProduct(form_.ProductsTbl, name);
        products_.push_back(name);
    }

    // Makes the product the current record, on which edit() and remove() then act. The exception
    // ends the run in drive().
    void findProduct(const QString& name) {
        if (!form_.ProductsTbl.locate("Name", name, false))
            throw DatabaseError(QStringLiteral("product %1 not found").arg(name));
    }

    void changeProduct() {
        const QString name = products_[pickIn(products_)];
        findProduct(name);
        form_.ProductsTbl.edit();
        setProduct(form_.ProductsTbl, name);
    }

    void deleteProduct() {
        const size_t i = pickIn(products_);
        findProduct(products_[i]);
        begin(QStringLiteral("pdel %1").arg(products_[i]));
        form_.ProductsTbl.remove();
        ack();
        products_.erase(products_.begin() + long(i));
    }

    // Works as setProduct does, with the state choosing "dadd" or "dset". Portions run from 1 to
    // 12.
    void setDish(const QString& name) {
        static const char* const categories[] = {"первое", "второе", "десерт", "напиток",
                                                 "закуска"};
        Table& t = form_.DishesTbl;
        const QString category = QString::fromUtf8(categories[pick(5)]);
        const int portions = 1 + pick(12);
        begin(QStringLiteral("%1 %2 %3 %4")
                  .arg(t.state() == Table::State::Insert ? "dadd" : "dset", name)
                  .arg(portions)
                  .arg(category));
        if (t.state() == Table::State::Insert)
            t.fieldByName("Name").setValue(name);
        t.fieldByName("Portions").setValue(std::int32_t(portions));
        t.fieldByName("Category").setValue(category);
        t.post();
        ack();
    }

    void findDish(const QString& name) {
        if (!form_.DishesTbl.locate("Name", name, false))
            throw DatabaseError(QStringLiteral("dish %1 not found").arg(name));
    }

    void addDish() {
        const QString name = dishName();
        form_.DishesTbl.append();
        setDish(name);
        dishes_.push_back(name);
    }

    void changeDish() {
        const QString name = dishes_[pickIn(dishes_)];
        findDish(name);
        form_.DishesTbl.edit();
        setDish(name);
    }

    void renameDish() {
        const size_t i = pickIn(dishes_);
        const QString old = dishes_[i];
        // Now and then only the letter case changes: the rows follow all the same.
        QString name = pick(4) == 0 ? old.toUpper() : dishName();
        // A name already in capitals would be unchanged by toUpper(), so it goes to small letters:
        // "БОРЩ3.17" becomes "борщ3.17".
        if (name == old)
            name = old.toLower();
        if (name == old)
            name = dishName();
        findDish(old);
        form_.DishesTbl.edit();
        begin(QStringLiteral("dren %1 %2").arg(old, name));
        form_.DishesTbl.fieldByName("Name").setValue(name);
        form_.DishesTbl.post();
        ack();
        dishes_[i] = name;
        // The mirror has to follow the rename, or findRow() would later look for a dish under its
        // old name and end the run. Case is ignored, so rows whose spelling differs only in that
        // move too.
        for (RowRef& r : rows_)
            if (r.dish.compare(old, Qt::CaseInsensitive) == 0)
                r.dish = name;
    }

    void deleteDish() {
        const size_t i = pickIn(dishes_);
        // A copy, because the vector's element is erased before the name is used to drop the
        // dish's rows.
        const QString name = dishes_[i];
        findDish(name);
        begin(QStringLiteral("ddel %1").arg(name));
        form_.DishesTbl.remove();
        ack();
        dishes_.erase(dishes_.begin() + long(i));
        std::erase_if(rows_, [&name](const RowRef& r) {
            return r.dish.compare(name, Qt::CaseInsensitive) == 0;
        });
    }

    QString anyProduct() {
        return products_.empty() ? QStringLiteral("Вода") : products_[pickIn(products_)];
    }

    // The ingredient view shows the current dish's rows: a new one takes the dish's name.
    void addRow() {
        const QString dish = dishes_[pickIn(dishes_)];
        // The dish must be current before append(), as its name is not set here; the journal line
        // states which dish the row is expected to get.
        findDish(dish);
        const long long id = newId();
        const QString product = anyProduct();
        Table& t = form_.RecipesTbl;
        t.append();
        begin(QStringLiteral("iadd %1 %2 %3").arg(id).arg(dish, product));
        t.fieldByName("Product").setValue(product);
        t.fieldByName("Count").setValue(countOf(id));
        t.post();
        ack();
        rows_.push_back({id, dish});
    }

    // Selects the row's dish first, because the view shows only that dish's rows, then finds the
    // row by its Count. Returns the index in rows_, not a table row.
    size_t findRow() {
        const size_t i = pickIn(rows_);
        findDish(rows_[i].dish);
        if (!form_.RecipesTbl.locate("Count", countOf(rows_[i].id), false))
            throw DatabaseError(QStringLiteral("ingredient row %1 not found").arg(rows_[i].id));
        return i;
    }

    // Only the product changes, and rows_ does not keep it, so the mirror needs no update.
    void changeRow() {
        const size_t i = findRow();
        const QString product = anyProduct();
        Table& t = form_.RecipesTbl;
        t.edit();
        begin(QStringLiteral("iset %1 %2").arg(rows_[i].id).arg(product));
        t.fieldByName("Product").setValue(product);
        t.post();
        ack();
    }

    void deleteRow() {
        const size_t i = findRow();
        begin(QStringLiteral("idel %1").arg(rows_[i].id));
        form_.RecipesTbl.remove();
        ack();
        rows_.erase(rows_.begin() + long(i));
    }

    Catalogue& form_;
    int run_;
    int n_ = 0;
    // The same seed, run number and starting contents give the same sequence of choices.
    std::mt19937_64 random_;
    std::vector<QString> products_, dishes_;
    std::vector<RowRef> rows_;
};

} // namespace

int drive(const QString& dir, int run, quint64 seed) {
    // Written before the tables are opened, while "started" follows once all three are open. A
    // kill in between therefore leaves a start without its "started".
    say(QStringLiteral("start %1").arg(run));
    QStringList said;
    QString refused;
    const std::unique_ptr<Catalogue> opened = openCatalogue(dir, refused, said);
    if (!opened) {
        say(QStringLiteral("error the server refused: %1").arg(refused.simplified()));
        return 3;
    }
    Catalogue& form = *opened;
    for (Table* t : {&form.ProductsTbl, &form.DishesTbl, &form.RecipesTbl}) {
        if (!t->isOpen() || !said.isEmpty()) {
            say(QStringLiteral("error %1 did not open: %2")
                    .arg(t->name(), said.join(u' ').simplified()));
            return 3;
        }
    }
    say(QStringLiteral("started %1").arg(run));
    Driver driver(form, run, seed);
    QStringList problems;
    driver.learn(contentsOf(form, problems));
    // A run ends by a kill; the bound only keeps a forgotten one from running on.
    for (int i = 0; i < 100000; ++i) {
        // A database error ends the run with 3. If it struck after begin(), that change stays
        // without an ack.
        try {
            driver.step();
        } catch (const DatabaseError& e) {
            say(QStringLiteral("error %1").arg(e.message().simplified()));
            return 3;
        }
        // No event loop runs here, so timers and posted events get their turn between steps.
        QCoreApplication::processEvents();
    }
    return 0;
}

} // namespace crash
