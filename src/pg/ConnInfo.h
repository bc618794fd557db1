#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A server's connection string or URI read as libpq itself reads it, so that
// what the program keeps of it is decided on libpq's own terms.
namespace conninfo {

struct Option {
    QString keyword;
    QString value;
    bool secret = false; // a password of some kind (libpq shows it as "*")
};

// The options the string sets, in libpq's order; none when libpq refuses the
// string (its reason in `error`).
std::optional<std::vector<Option>> parse(const QString& conninfo, QString* error = nullptr);

// The keywords libpq keeps secrets under (password, sslpassword, ...).
QStringList secretKeywords();

// The options as a key=value string libpq reads back to the same options:
// each value quoted where it must be ('...' with \' and \\).
QString keyValue(const std::vector<Option>& options);

} // namespace conninfo
