/*
 * Folds case and files ё under е, so such spellings share a key.
 */
#include "store/SortKey.h"

#include "store/CaseFold.h"

QString sortKey(const QString& text) {
    QString key = caseFold(text);
    key.replace(u'ё', u'е');
    return key;
}
