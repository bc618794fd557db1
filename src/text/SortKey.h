#pragma once

#include <QString>

// The alphabetical order of names, as a key any tool can compare byte by
// byte: the text case-folded, with ё taken as е. Rows are ordered by this
// key, then by the text itself (so that the order is total and stable:
// «Мед» before «Мёд», «Молоко» before «молоко»), then by their id.
//
// Comparing the keys in code point order gives the Russian alphabet
// (а to я are in order in Unicode, only ё stands apart, after я), digits
// before letters, and Latin letters before Cyrillic ones; blanks and
// punctuation come before digits.
QString sortKey(const QString& text);
