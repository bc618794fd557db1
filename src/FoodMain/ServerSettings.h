#pragma once

#include <QString>

// The server the program keeps its tables on, remembered between runs: a
// libpq connection string or URI, never with a password in it (libpq's
// password file, ~/.pgpass, or the question at the start supplies one).
namespace serversettings {

// The connection without its password: "postgresql://cook:secret@host/db"
// gives "postgresql://cook@host/db", "host=h password='a b' dbname=d" gives
// "host=h dbname=d", a URI's "?password=..." goes too. Everything else stays
// as it was written.
QString withoutPassword(const QString& conninfo);
// Whether the connection names a password (to say that it is not kept).
bool hasPassword(const QString& conninfo);

// The connection with a password the cook typed at the start, for this run
// only: a URI gets "password=..." in its query, a key=value string a
// quoted "password='...'".
QString withPassword(const QString& conninfo, const QString& password);

// The remembered connection; empty: the table files.
QString stored();
// Remembers the connection without its password; empty: the table files.
void store(const QString& conninfo);

} // namespace serversettings
