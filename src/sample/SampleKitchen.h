#pragma once

#include <QString>

// The sample kitchen a newcomer tries the program on: a folder of its own,
// «Пример кухни» under the user's data location, with its own Tables inside.
// It is never one of the user's own folders of tables, nor a server.
namespace sample {

// The folder's name, and where it is: under the user's data location
// (~/.local/share/recipes/Пример кухни).
QString folderName();
QString folder();

// Makes the sample kitchen at `dir` from content(), its tables in
// dir/Tables: built in a folder aside, beside `dir`, then renamed into place,
// so that it appears whole or not at all. Refused with the reason (a
// DatabaseError) when something already stands at `dir` or the folder cannot
// be made or written; nothing of it is left then.
void make(const QString& dir);

} // namespace sample
