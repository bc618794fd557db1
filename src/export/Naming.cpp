/*
 * Words the headings and file names of estimates and makes names acceptable to file systems.
 * safeFileName replaces refused characters and trims the end; proposedFileName builds on it,
 * adding a fallback name, a guard against device names and a length limit that counts the suffix.
 */
#include "export/Naming.h"

#include <QStringList>

namespace doc {

// The noun follows the last digit, except for 11 to 14: 1 and 21 take "персону", 22 takes
// "персоны", while 11 and 112 keep "персон".
QString forPersons(int persons) {
    const int tens = persons % 100;
    const int ones = persons % 10;
    QString word = QStringLiteral("персон");
    if (ones == 1 && tens != 11)
        word = QStringLiteral("персону");
    else if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        word = QStringLiteral("персоны");
    return QStringLiteral("на %1 %2").arg(persons).arg(word);
}

QString estimateHeading(const QString& dish, int persons) {
    return QStringLiteral("Смета: %1 %2").arg(dish, forPersons(persons));
}

QString estimateFileName(const QString& dish, int persons) {
    return safeFileName(QStringLiteral("Смета - %1 %2").arg(dish, forPersons(persons)));
}

QString safeFileName(const QString& name) {
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        out += (c.unicode() < 0x20 || c.unicode() == 0x7f || refused.contains(c)) ? u'_' : c;
    // Windows does not keep blanks or dots at the end of a name. A name made only of them comes
    // out empty.
    while (out.endsWith(u' ') || out.endsWith(u'.'))
        out.chop(1);
    return out;
}

namespace {

void dropEnds(QString& s) {
    while (s.endsWith(u' ') || s.endsWith(u'.'))
        s.chop(1);
    qsizetype start = 0;
    while (start < s.size() && (s[start] == u' ' || s[start] == u'.'))
        ++start;
    s.remove(0, start);
}

// CON, PRN, AUX, NUL, COM1-9, LPT1-9, letter case ignored, alone or before a dot.
bool deviceName(const QString& name) {
    // Only the part before the first dot counts, so "con.txt" is a device name too.
    const QString stem = name.section(u'.', 0, 0).trimmed().toUpper();
    static const QStringList plain = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                      QStringLiteral("AUX"), QStringLiteral("NUL")};
    if (plain.contains(stem))
        return true;
    return stem.size() == 4 &&
           (stem.startsWith(QStringLiteral("COM")) || stem.startsWith(QStringLiteral("LPT"))) &&
           stem[3] >= u'1' && stem[3] <= u'9';
}

} // namespace

QString proposedFileName(const QString& name, const QString& suffix) {
    constexpr qsizetype maxBytes = 255;
    QString base = safeFileName(name);
    dropEnds(base);
    if (base.isEmpty())
        base = QStringLiteral("Без названия");
    // Done before the length is measured, so the added underscore is counted.
    if (deviceName(base))
        base.prepend(u'_');
    // The limit is in UTF-8 bytes, not characters: with ".pdf" 251 bytes remain, enough for 125
    // Cyrillic letters of two bytes each.
    const qsizetype room = maxBytes - suffix.toUtf8().size();
    while (!base.isEmpty() && base.toUtf8().size() > room) {
        // A character outside the basic plane takes two QChars and is removed whole. Each cut may
        // bare a blank or dot, hence the trimming after it.
        base.chop(base.back().isLowSurrogate() && base.size() > 1 ? 2 : 1);
        dropEnds(base);
    }
    return base + suffix;
}

} // namespace doc
