#pragma once

#include <QString>

// Names in the server's SQL: the program's tables and fields are plain words
// (checked before use) and quoted all the same, as PostgreSQL reads a quoted
// identifier (double quotes, a double quote inside doubled).
namespace pg {

// A letter or '_' first, then letters, digits and '_'; at most 63 characters
// (the server's limit on a name).
bool isPlainName(const QString& name);
QString quotedName(const QString& name);

} // namespace pg
