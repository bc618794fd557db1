#pragma once

#include <QString>

// The names of tables and fields as the engines' SQL takes them: plain words,
// checked before use, and quoted all the same (double quotes, a double quote
// inside doubled).

// A letter or '_' first, then letters, digits and '_'; at most `maxLength`
// characters (the engine's limit on a name).
bool isPlainIdentifier(const QString& name, qsizetype maxLength);
QString quotedIdentifier(const QString& name);
