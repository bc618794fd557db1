// Fuzz target: the products import's whole path, from a file's bytes to its
// plan (encoding, separator, header, records, each line's values and
// refusals), with the rules the window gives it. Checked against rules
// written out here:
// - nothing is thrown;
// - a plan either says why the file is refused whole (and has no lines) or
//   counts its lines: added + changed + same + refused;
// - a product to be added or changed has a name of 1 to 16 characters with
//   no blanks at its ends and no tab or line break, a unit of the list, a
//   price and calories of zero or more, and no other line adds or changes a
//   product of the same name (letter case ignored);
// - the products to be added, written as the program writes a products CSV
//   and planned again into an empty catalogue, come back the same.
#include "csvimport/ImportPlan.h"
#include "csvimport/ProductsCsv.h"
#include "store/EntryRule.h"
#include "text/CaseFold.h"

#include <QSet>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* rule, const QString& detail) {
    std::fprintf(stderr, "broken rule: %s; %s\n", rule, detail.toUtf8().constData());
    std::abort();
}

const QStringList& units() {
    static const QStringList list = {"л", "мл", "мг", "г", "кг", "шт", "уп"};
    return list;
}

catalog::ImportRules rules() {
    catalog::ImportRules r;
    r.units = units();
    r.nameSize = 16;
    r.name = EntryRule::name(QStringLiteral("В названии не может быть табуляции"));
    r.price = EntryRule::atLeast(0, QStringLiteral("Цена не может быть меньше нуля"));
    r.energy = EntryRule::atLeast(0, QStringLiteral("Калории не могут быть меньше нуля"));
    return r;
}

std::vector<catalog::StoredProduct> catalogue() {
    return {{0, {"Мука", "кг", 30, 3640}},
            {1, {"Соль", "г", 0.5, std::nullopt}},
            {2, {"Молоко", "л", 25.5, 0}}};
}

void checkProduct(const catalog::Product& p) {
    if (p.name.isEmpty() || p.name.size() > 16 || p.name != p.name.trimmed())
        fail("a name of 1 to 16 characters, no blanks at its ends", p.name);
    for (QChar c : p.name)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            fail("no tab or line break in a name", p.name);
    if (!units().contains(p.unit))
        fail("a unit of the list", p.unit);
    if (!std::isfinite(p.price) || p.price < 0)
        fail("a price of zero or more", QString::number(p.price));
    if (p.energy && *p.energy < 0)
        fail("calories of zero or more", QString::number(*p.energy));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    catalog::ImportPlan plan;
    try {
        plan = catalog::planImport(bytes, catalogue(), rules());
    } catch (...) {
        fail("nothing thrown", QString::fromLatin1(bytes.toHex()));
    }
    if (!plan.ok()) {
        if (!plan.lines.empty())
            fail("a refused file has no lines", plan.error);
        return 0;
    }
    if (int(plan.lines.size()) != plan.added + plan.changed + plan.same + plan.refused)
        fail("the lines counted", QString::number(plan.lines.size()));
    QSet<QString> taken;
    std::vector<catalog::Product> added;
    for (const catalog::PlanLine& line : plan.lines) {
        if (line.kind != catalog::PlanLine::Kind::Add &&
            line.kind != catalog::PlanLine::Kind::Change)
            continue;
        checkProduct(line.product);
        const QString key = caseFold(line.product.name);
        if (taken.contains(key))
            fail("one line for each name", line.product.name);
        taken.insert(key);
        if (line.kind == catalog::PlanLine::Kind::Add)
            added.push_back(line.product);
    }
    // Written and read again, the added products are what they were.
    for (QChar decimal : {QChar(u'.'), QChar(u',')}) {
        const catalog::ImportPlan again =
            catalog::planImport(catalog::productsCsv(added, decimal), {}, rules());
        if (added.empty())
            continue;
        if (!again.ok() || again.added != int(added.size()))
            fail("written products read back", again.error);
        for (size_t i = 0; i < added.size(); ++i)
            if (!(again.lines[i].product == added[i]))
                fail("a written product reads back the same", added[i].name);
    }
    return 0;
}
