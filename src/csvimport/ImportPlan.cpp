/*
 * Works out what an import would do, without storing anything. The bytes are decoded and split
 * into records, the header is mapped to fields, and readLine turns each further record into a
 * product or a reason for refusal. Accepted products are then matched by name with the stored
 * ones, which decides between adding, changing and leaving as is. Trouble with the whole file ends
 * the plan with an error, while a bad line is just recorded as refused.
 */
#include "csvimport/ImportPlan.h"

#include "csvimport/Decode.h"
#include "csvimport/HeaderMap.h"
#include "csvimport/PriceText.h"
#include "errors/DatabaseError.h"
#include "store/FieldValue.h"
#include "text/CaseFold.h"
#include "text/Numbers.h"

#include <QHash>

namespace catalog {

namespace {

// The form in which names are compared. The stored names, the names already taken and the lookups
// must all go through it, or equal names would miss each other.
QString key(const QString& name) {
    return caseFold(name.trimmed());
}

// Why the field's entry rule refuses the value, as a part of a line's reason
// ("цена не может быть меньше нуля («-5»)"); empty when it takes it.
QString refusal(const std::optional<EntryRule>& rule, const Value& value, const QString& shown) {
    if (!rule)
        return {};
    // The rule reports a refusal by throwing; what apply() returns is not used, so the value goes
    // on as it was read.
    try {
        rule->apply(value);
        return {};
    } catch (const DatabaseError& e) {
        // The message becomes part of a longer reason, so its capital letter is lowered.
        QString why = e.message();
        if (!why.isEmpty())
            why[0] = why[0].toLower();
        return shown.isEmpty() ? why : QStringLiteral("%1 («%2»)").arg(why, shown);
    }
}

// The line's product, or why it is refused.
std::optional<Product> readLine(const QStringList& cells, const HeaderMap& map,
                                const ImportRules& rules, QString* reason) {
    // A column the header lacks (-1) and a row too short for it both read as an empty cell.
    const auto cell = [&](int column) { return column < 0 ? QString() : cells.value(column); };
    Product p;
    p.name = cell(map.name).trimmed();
    // Faults are gathered over all the fields, so the user sees everything wrong with a line at
    // once.
    QStringList why;
    if (p.name.isEmpty())
        why << QStringLiteral("нет названия");
    else if (const QString r = refusal(rules.name, Value(cell(map.name)), {}); !r.isEmpty())
        why << r;
    else if (fieldvalue::characterCount(p.name) > rules.nameSize)
        why << QStringLiteral("название длиннее %1 знаков").arg(rules.nameSize);
    const QString unit = cell(map.unit).trimmed();
    // The product gets the spelling of the rules: «КГ» in the file becomes «кг» if the list has it
    // so. A unit still empty afterwards means that nothing matched.
    for (const QString& u : rules.units)
        if (u.compare(unit, Qt::CaseInsensitive) == 0)
            p.unit = u;
    if (unit.isEmpty())
        why << QStringLiteral("нет единицы измерения");
    else if (p.unit.isEmpty())
        why << QStringLiteral("единицы «%1» нет в списке (%2)")
                   .arg(unit, rules.units.join(QStringLiteral(", ")));
    const QString price = cell(map.price).trimmed();
    if (price.isEmpty()) {
        why << QStringLiteral("нет цены");
    } else if (const auto d = parsePrice(price)) {
        p.price = *d == 0 ? 0 : *d; // no minus zero
        // The field's own rule speaks first; the check for a negative price follows only if the
        // rule took the value, so «-5» gets one reason and not two.
        if (const QString r = refusal(rules.price, Value(p.price), price); !r.isEmpty())
            why << r;
        else if (*d < 0)
            why << QStringLiteral("цена не может быть меньше нуля («%1»)").arg(price);
    } else {
        why << QStringLiteral("цена «%1» не число").arg(price);
    }
    const QString energy = cell(map.energy).trimmed();
    // An empty cell leaves energy without a value, which planImport later fills from the stored
    // product. Text that is no whole number is refused, not treated as empty.
    if (!energy.isEmpty()) {
        if (const auto n = numbers::parseInt(energy)) {
            p.energy = *n;
            if (const QString r = refusal(rules.energy, Value(*n), energy); !r.isEmpty())
                why << r;
        } else {
            why << QStringLiteral("калории «%1» не целое число").arg(energy);
        }
    }
    if (!why.isEmpty()) {
        *reason = why.join(QStringLiteral("; "));
        return std::nullopt;
    }
    return p;
}

} // namespace

// Matches the records with the catalogue in one pass, using hashes built beforehand. The order of
// the checks above the loop decides which error the user sees: the reader's own, an empty table,
// an unusable header, then a header with no lines under it.
ImportPlan planImport(const CsvTable& table, const std::vector<StoredProduct>& stored,
                      const ImportRules& rules, const Progress& progress) {
    ImportPlan plan;
    plan.separator = table.separator;
    if (!table.ok()) {
        plan.error = table.error;
        return plan;
    }
    if (table.records.empty()) {
        plan.error = QStringLiteral("Файл пуст: в нём нет ни заголовка, ни строк с продуктами");
        return plan;
    }
    const HeaderMap map = mapHeader(table.records.front().cells);
    if (!map.ok()) {
        plan.error = map.error;
        return plan;
    }
    if (table.records.size() == 1) {
        plan.error = QStringLiteral("В файле один заголовок, строк с продуктами нет");
        return plan;
    }
    // The catalogue by name: the exact spelling first, else the first in the
    // table's order with the name in any letter case.
    QHash<QString, int> exact, folded;
    exact.reserve(qsizetype(stored.size()));
    folded.reserve(qsizetype(stored.size()));
    // Runs backwards because insert() replaces: the lowest index is written last and wins. With
    // «Сыр» at 2 and «сыр» at 5, the folded hash gives 2. A file's «сыр» still finds 5 through the
    // exact one, and «СЫР» gets 2.
    for (size_t i = stored.size(); i-- > 0;) {
        exact.insert(stored[i].product.name.trimmed(), int(i));
        folded.insert(key(stored[i].product.name), int(i));
    }

    QHash<QString, int> taken; // folded name -> the file row it was taken from
    const int total = int(table.records.size()) - 1;
    plan.lines.reserve(size_t(total));
    // How many lines of each kind, in the order of the kinds.
    int* const counts[] = {&plan.added, &plan.changed, &plan.same, &plan.refused};
    // counts is indexed by the kind, so a kind put before Refuse without a counter here fails to
    // compile. Refuse must stay the last one.
    static_assert(size_t(PlanLine::Kind::Refuse) + 1 == sizeof counts / sizeof *counts);
    for (int r = 1; r <= total; ++r) {
        // Asked at rows 1000, 2000 and so on, before that row is handled. A stop leaves the lines
        // and counts gathered so far, and ok() is then false.
        if (progress && r % 1000 == 0 && !progress(r, total)) {
            plan.stopped = true;
            return plan;
        }
        const CsvRecord& record = table.records[size_t(r)];
        // Starts out as Kind::Refuse; the branches that refuse a line set just the reason and rely
        // on this.
        PlanLine line;
        line.fileRow = record.row;
        line.name = record.cells.value(map.name).trimmed();
        // More fields than the header names: most likely a decimal comma
        // unquoted in a file separated by commas. Nothing of it is guessed.
        const qsizetype headerCells = table.records.front().cells.size();
        // Blank surplus cells are harmless, as from trailing separators. Under a header of four,
        // «Сыр,кг,39,90,350» has a fifth cell with text and is refused; otherwise it would be read
        // as price 39 and 90 calories.
        bool extra = false;
        for (qsizetype c = headerCells; c < record.cells.size(); ++c)
            extra |= !record.cells[c].trimmed().isEmpty();
        // decltype does not call readLine, it just names its result type. The product stays empty
        // when the line has extra fields.
        decltype(readLine(record.cells, map, rules, &line.reason)) product;
        if (extra)
            line.reason = QStringLiteral("полей в строке больше, чем в заголовке (%1 вместо %2); "
                                         "число с запятой в файле, где запятая разделяет поля, "
                                         "берут в кавычки")
                              .arg(record.cells.size())
                              .arg(headerCells);
        else
            product = readLine(record.cells, map, rules, &line.reason);
        if (product) {
            const QString k = key(product->name);
            // Only accepted lines get into `taken`, so a refused line does not keep a later,
            // correct one with the same name from being used.
            if (const auto t = taken.constFind(k); t != taken.constEnd()) {
                line.reason =
                    QStringLiteral("название уже было в строке %1; взята та строка").arg(*t);
            } else {
                taken.insert(k, record.row);
                line.product = *product;
                int found = exact.value(product->name, -1);
                if (found < 0)
                    found = folded.value(k, -1);
                if (found < 0) {
                    line.kind = PlanLine::Kind::Add;
                } else {
                    const StoredProduct& s = stored[size_t(found)];
                    line.storedRow = s.row;
                    line.before = s.product;
                    // Must precede the comparison below: otherwise «СЫР» over a stored «Сыр» would
                    // count as a change with nothing else different.
                    line.product.name = s.product.name; // the stored spelling stays
                    if (!line.product.energy)
                        line.product.energy = s.product.energy; // not given: kept
                    // Compared after the name and missing calories are filled in from the stored
                    // product, so what counts is a difference in unit, price or calories given.
                    line.kind =
                        line.product == s.product ? PlanLine::Kind::Same : PlanLine::Kind::Change;
                }
            }
        }
        ++*counts[size_t(line.kind)];
        plan.lines.push_back(std::move(line));
    }
    // Reports the end, which also covers files under 1000 lines. The answer is ignored, as nothing
    // is left to stop.
    if (progress)
        progress(total, total);
    return plan;
}

ImportPlan planImport(const QByteArray& bytes, const std::vector<StoredProduct>& stored,
                      const ImportRules& rules, const Progress& progress) {
    ImportPlan plan;
    const DecodedText decoded = decodeText(bytes);
    if (!decoded.ok()) {
        plan.error = decoded.error;
        return plan;
    }
    // A file of blanks alone is told to be empty here, before the reader looks for a separator in
    // it.
    if (decoded.text.trimmed().isEmpty()) {
        plan.error = QStringLiteral("Файл пуст: в нём нет ни заголовка, ни строк с продуктами");
        return plan;
    }
    plan = planImport(readCsv(decoded.text), stored, rules, progress);
    // Set after the call, because the assignment above replaces the whole plan.
    plan.encoding = decoded.encoding;
    return plan;
}

} // namespace catalog
