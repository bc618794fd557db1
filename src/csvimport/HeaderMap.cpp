/*
 * Recognizes the columns of a products file by the words their titles begin with. mapHeader passes
 * the titles to fieldOfTitle one by one, notes the first column found for a field, and then
 * reports all the missing required ones in a single message. Titles that name no field are passed
 * over, so a file may have extra columns.
 */
#include "csvimport/HeaderMap.h"

namespace catalog {

namespace {

// A title's opening word and the field it stands for. The text must be in case-folded form,
// because it is compared with a folded title.
struct Word {
    const char16_t* text;
    ProductField field;
};

// Longer words first where one begins another.
constexpr Word words[] = {
    {u"наименование", ProductField::Name},
    {u"название", ProductField::Name},
    {u"продукт", ProductField::Name},
    {u"name", ProductField::Name},
    {u"единица", ProductField::Unit},
    {u"ед.", ProductField::Unit},
    {u"ед", ProductField::Unit},
    {u"unit", ProductField::Unit},
    {u"цена", ProductField::Price},
    {u"price", ProductField::Price},
    {u"калорийность", ProductField::Energy},
    {u"калории", ProductField::Energy},
    {u"ккал", ProductField::Energy},
    {u"энергия", ProductField::Energy},
    {u"energy", ProductField::Energy},
};

} // namespace

// Takes the first word of the table that fits. «Цена, руб» gives Price, as a comma follows the
// word; "names" gives nothing, as a letter does. A word ending in a dot may have a letter right
// after it: «Ед.изм».
std::optional<ProductField> fieldOfTitle(const QString& title) {
    const QString t = title.trimmed().toCaseFolded();
    for (const Word& w : words) {
        const QString word = QString::fromUtf16(w.text);
        // This also guarantees that the title is no shorter than the word, so the index used below
        // is in range once equal sizes are ruled out.
        if (!t.startsWith(word))
            continue;
        // The word whole: the title ends there, or goes on after a non-letter.
        if (t.size() == word.size() || word.endsWith(u'.') || !t[word.size()].isLetter())
            return w.field;
    }
    return std::nullopt;
}

// productsCsv writes its cells in this same order, and fieldOfTitle must know these titles for an
// exported file to be read back.
QStringList exportTitles() {
    return {QStringLiteral("Название"), QStringLiteral("Единица"), QStringLiteral("Цена"),
            QStringLiteral("Калории")};
}

int HeaderMap::column(ProductField field) const {
    switch (field) {
    case ProductField::Name:
        return name;
    case ProductField::Unit:
        return unit;
    case ProductField::Price:
        return price;
    case ProductField::Energy:
        return energy;
    }
    // Reached only by a value outside the enumerators; -1 reads as an absent column.
    return -1;
}

HeaderMap mapHeader(const QStringList& titles) {
    HeaderMap map;
    // Answered before the fields are looked for, so that the user hears of the separator and not
    // of missing columns.
    if (titles.size() < 2) {
        map.error = QStringLiteral("В первой строке файла один столбец: не найден разделитель "
                                   "(точка с запятой, запятая или табуляция)");
        return map;
    }
    for (int c = 0; c < titles.size(); ++c) {
        const auto field = fieldOfTitle(titles[c]);
        if (!field)
            continue;
        // The last branch takes whatever is not one of the first three: a new ProductField would
        // land in the energy column unless it gets a branch here.
        int* slot = *field == ProductField::Name    ? &map.name
                    : *field == ProductField::Unit  ? &map.unit
                    : *field == ProductField::Price ? &map.price
                                                    : &map.energy;
        // With «Название;Цена;Цена, руб» the price stays at column 1 and column 2 is ignored.
        if (*slot < 0)
            *slot = c;
    }
    // Energy is not asked for here, so its column may stay -1 in a usable map.
    QStringList missing;
    if (map.name < 0)
        missing << QStringLiteral("названия («Название», «Наименование» или «Продукт»)");
    if (map.unit < 0)
        missing << QStringLiteral("единицы измерения («Единица» или «Ед.»)");
    if (map.price < 0)
        missing << QStringLiteral("цены («Цена»)");
    if (!missing.isEmpty())
        map.error = QStringLiteral("В первой строке файла (заголовке) нет столбца %1. "
                                   "Найдены столбцы: %2")
                        .arg(missing.join(QStringLiteral(", ни столбца ")),
                             titles.join(QStringLiteral(", ")));
    return map;
}

} // namespace catalog
