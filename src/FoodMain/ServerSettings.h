#pragma once

#include <QString>

// The server the program keeps its tables on, remembered between runs: a
// libpq connection string or URI, never with a password in it (libpq's
// password file, ~/.pgpass, or the question at the start supplies one).
namespace serversettings {

// The connection without any secret in it (password, sslpassword, ...), as
// libpq itself reads the string, whatever its spelling (URI or key=value,
// percent-encoded, quoted): "postgresql://cook:secret@host/db" gives
// "postgresql://cook@host/db", "host=h password='a b' dbname=d" gives
// "host=h dbname=d". A string without secrets stays as written; one whose
// secrets are spelled in a way only libpq sees comes back as libpq's options
// in key=value form. A string libpq cannot read gives an empty one.
QString withoutPassword(const QString& conninfo);
// Whether the connection names a secret (to say that it is not kept).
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
