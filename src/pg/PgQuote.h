#pragma once

#include "text/Identifier.h"

#include <QString>

// Names in the server's SQL: the program's tables and fields are plain words
// (checked before use) and quoted all the same, as PostgreSQL reads a quoted
// identifier (Identifier.h).
namespace pg {

// At most 63 characters: the server's limit on a name.
inline bool isPlainName(const QString& name) {
    return isPlainIdentifier(name, 63);
}
inline QString quotedName(const QString& name) {
    return quotedIdentifier(name);
}

} // namespace pg
