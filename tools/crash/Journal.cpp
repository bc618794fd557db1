/*
 * Replays a journal into the table contents it promises and compares two such contents.
 * Journal::read takes the file line by line and holds the step begun last in inFlight. An ack, or
 * a settle as new, passes that step to apply, which changes stored. A step that does not fit the
 * contents, or a line out of order, ends the reading with std::runtime_error. The differences and
 * strays methods only report, one text line for each finding.
 */
#include "Journal.h"

#include "sqlite/Connection.h"

#include <QFile>
#include <set>
#include <stdexcept>

namespace crash {

namespace {

[[noreturn]] void bad(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

// The whole word must be a decimal number: "12x" or an overflowing value throws instead of passing
// as 0.
long long number(const QString& word) {
    bool ok = false;
    const long long n = word.toLongLong(&ok);
    if (!ok)
        bad(QStringLiteral("not a number: %1").arg(word));
    return n;
}

// Reads words 2 to 4, so need(s, 5) has to run first. "padd Milk l 2550 -" gives unit l, 2550
// kopecks and no energy, which is not equal to an energy of 0.
Product product(const QStringList& w) {
    Product p;
    p.unit = w.at(2);
    p.kopecks = number(w.at(3));
    if (w.at(4) != u'-')
        p.energy = int(number(w.at(4)));
    return p;
}

// The count includes the step's own name, so a pdel has 2 words. Passing this check is what makes
// the w[n] accesses in apply stay in range.
void need(const Step& s, qsizetype words) {
    if (s.words.size() != words)
        bad(QStringLiteral("step %1: %2 words, %3 expected")
                .arg(s.seq)
                .arg(s.words.size())
                .arg(words));
}

} // namespace

QStringList Contents::strays() const {
    std::set<QString> folded;
    for (const auto& [name, dish] : dishes)
        folded.insert(sql::fold(name));
    QStringList out;
    for (const auto& [id, row] : ingredients)
        if (!folded.count(sql::fold(row.dish)))
            out << QStringLiteral("ingredient row %1 of %2 names no dish").arg(id).arg(row.dish);
    return out;
}

// This object is the expected side and other the found one; swapping them swaps "missing" and "not
// expected". With A and B here, and a changed B and a C in other, the result is A missing, B
// differs, C not expected.
QStringList Contents::differences(const Contents& other) const {
    QStringList out;
    auto compare = [&out](const auto& mine, const auto& theirs, const char* what, auto show) {
        for (const auto& [key, value] : mine) {
            const auto it = theirs.find(key);
            if (it == theirs.end())
                out << QStringLiteral("%1 %2 missing").arg(what, show(key));
            else if (!(it->second == value))
                out << QStringLiteral("%1 %2 differs").arg(what, show(key));
        }
        for (const auto& [key, value] : theirs)
            if (!mine.count(key))
                out << QStringLiteral("%1 %2 not expected").arg(what, show(key));
    };
    auto text = [](const QString& s) { return s; };
    auto id = [](long long n) { return QString::number(n); };
    compare(products, other.products, "product", text);
    compare(dishes, other.dishes, "dish", text);
    compare(ingredients, other.ingredients, "ingredient row", id);
    return out;
}

bool hasHalves(const Step& step) {
    const QString& op = step.words.at(0);
    return op == u"dren" || op == u"ddel";
}

void apply(Contents& c, const Step& s, int part) {
    const QStringList& w = s.words;
    const QString& op = w.at(0);
    // Part 0 sets both flags, part 1 only dishes, part 2 only rows. Only dren and ddel look at
    // them; the other steps are applied whole whatever the part.
    const bool dishes = part != 2, rows = part != 1;
    if (op == u"padd" || op == u"pset") {
        need(s, 5);
        // One comparison covers both errors: padd of a product that exists (true == true) and pset
        // of one that does not (false == false).
        if ((op == u"padd") == bool(c.products.count(w[1])))
            bad(QStringLiteral("step %1: product %2").arg(s.seq, w[1]));
        c.products[w[1]] = product(w);
    } else if (op == u"pdel") {
        need(s, 2);
        if (!c.products.erase(w[1]))
            bad(QStringLiteral("step %1: no product %2").arg(s.seq, w[1]));
    } else if (op == u"dadd" || op == u"dset") {
        need(s, 4);
        if ((op == u"dadd") == bool(c.dishes.count(w[1])))
            bad(QStringLiteral("step %1: dish %2").arg(s.seq, w[1]));
        c.dishes[w[1]] = Dish{int(number(w[2])), w[3]};
    } else if (op == u"dren") {
        need(s, 3);
        // Checked for either half, so part 2 needs contents that still hold the old name: running
        // part 1 and then part 2 on the same contents throws.
        if (!c.dishes.count(w[1]) || c.dishes.count(w[2]))
            bad(QStringLiteral("step %1: rename %2").arg(s.seq, w[1]));
        if (dishes) {
            const Dish d = c.dishes[w[1]];
            c.dishes.erase(w[1]);
            c.dishes[w[2]] = d;
        }
        if (rows) {
            // Rows are matched by folded name, as in strays, so a row that spells the dish in
            // other letter case follows too and takes the new spelling.
            const QString old = sql::fold(w[1]);
            for (auto& [id, row] : c.ingredients)
                if (sql::fold(row.dish) == old)
                    row.dish = w[2];
        }
    } else if (op == u"ddel") {
        need(s, 2);
        if (!c.dishes.count(w[1]))
            bad(QStringLiteral("step %1: no dish %2").arg(s.seq, w[1]));
        if (dishes)
            c.dishes.erase(w[1]);
        if (rows) {
            const QString old = sql::fold(w[1]);
            std::erase_if(c.ingredients,
                          [&old](const auto& kv) { return sql::fold(kv.second.dish) == old; });
        }
    } else if (op == u"iadd") {
        need(s, 4);
        const long long id = number(w[1]);
        if (c.ingredients.count(id))
            bad(QStringLiteral("step %1: row %2 exists").arg(s.seq).arg(id));
        c.ingredients[id] = Ingredient{w[2], w[3]};
    } else if (op == u"iset") {
        need(s, 3);
        const auto it = c.ingredients.find(number(w[1]));
        if (it == c.ingredients.end())
            bad(QStringLiteral("step %1: no row %2").arg(s.seq, w[1]));
        it->second.product = w[2];
    } else if (op == u"idel") {
        need(s, 2);
        if (!c.ingredients.erase(number(w[1])))
            bad(QStringLiteral("step %1: no row %2").arg(s.seq, w[1]));
    } else {
        bad(QStringLiteral("step %1: unknown step %2").arg(s.seq, op));
    }
}

Journal Journal::read(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        bad(QStringLiteral("cannot read %1").arg(fileName));
    Journal j;
    // A kill can cut the last line short: only lines with their end count.
    QList<QByteArray> lines = file.readAll().split('\n');
    // The piece after the last line end is empty when the file ends cleanly, and a cut line
    // otherwise. An empty file still splits into one piece, so there is one to remove.
    lines.removeLast();
    int lineNo = 0;
    for (const QByteArray& bytes : lines) {
        const QString line = QString::fromUtf8(bytes);
        ++lineNo;
        const QStringList w = line.split(u' ', Qt::SkipEmptyParts);
        if (w.isEmpty())
            continue;
        const QString& what = w[0];
        if (what == u"start") {
            continue;
        } else if (what == u"started") {
            j.everStarted = true;
        } else if (what == u"begin" && w.size() >= 3) {
            // At most one step is in flight, even across runs: a start line does not clear it, so
            // a step cut off by a kill needs its settle line before the next begin.
            if (j.inFlight)
                bad(QStringLiteral("line %1: step %2 was neither acknowledged nor settled")
                        .arg(lineNo)
                        .arg(j.inFlight->seq));
            // "begin 7 dren A B" becomes seq 7 with the words dren, A, B. Requiring three words
            // leaves at least the step's name, which apply and hasHalves read unchecked.
            j.inFlight = Step{w[1], w.mid(2)};
        } else if ((what == u"ack" && w.size() == 2) || (what == u"settle" && w.size() == 3)) {
            if (!j.inFlight || j.inFlight->seq != w[1])
                bad(QStringLiteral("line %1: %2 of a step not in flight").arg(lineNo).arg(what));
            if (what == u"ack")
                ++j.acknowledged;
            // A step settled as old leaves stored as it was, and is then dropped from inFlight
            // like the others.
            if (what == u"ack" || w[2] == u"new")
                apply(j.stored, *j.inFlight);
            j.inFlight.reset();
        } else if (what == u"error") {
            continue; // the run stopped on an error: the round's check reports it
        } else {
            bad(QStringLiteral("line %1 cannot be read: %2").arg(lineNo).arg(line));
        }
    }
    return j;
}

} // namespace crash
