#include "export/Naming.h"

namespace doc {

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
    while (out.endsWith(u' ') || out.endsWith(u'.'))
        out.chop(1);
    return out;
}

} // namespace doc
