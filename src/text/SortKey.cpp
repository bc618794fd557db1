/*
 * Folds first, so that a capital Ё is replaced too.
 */
#include "text/SortKey.h"

#include "text/CaseFold.h"

QString sortKey(const QString& text) {
    QString key = caseFold(text);
    key.replace(u'ё', u'е');
    return key;
}
