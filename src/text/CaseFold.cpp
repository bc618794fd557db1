/*
 * Folds by Qt's Unicode rules, which do not depend on the locale.
 */
#include "text/CaseFold.h"

QString caseFold(const QString& text) {
    return text.toCaseFolded();
}
