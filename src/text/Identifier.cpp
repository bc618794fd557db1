/*
 * Tests names for plain ASCII words and quotes them for SQL; quoting takes any text and does not
 * test it.
 */
#include "text/Identifier.h"

bool isPlainIdentifier(const QString& name, qsizetype maxLength) {
    if (name.isEmpty() || name.size() > maxLength)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // Explicit ranges, since QChar::isLetter would also accept Cyrillic letters.
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

QString quotedIdentifier(const QString& name) {
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}
