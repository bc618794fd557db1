#pragma once

#include "Journal.h"

#include <QStringList>
#include <memory>

class Catalogue;

namespace crash {

// The catalogue's tables in the database of the server `conninfo` names,
// not in dir/Tables (set once, before any catalogue opens).
void useServer(const QString& conninfo);
bool onServer();
// The catalogue over dir/Tables, or over the server's database, opened as
// the program opens it; what it said goes to `said` (a table it could not
// open, another copy holding the folder). Null (and why in `refused`) when
// the server cannot be reached.
std::unique_ptr<Catalogue> openCatalogue(const QString& dir, QString& refused, QStringList& said);

// What the catalogue's three tables hold, read through the tables; what cannot
// stand in the journal's terms (a price not in whole kopecks, a Count that is
// no row id, an empty required value) goes to problems.
Contents contentsOf(Catalogue& form, QStringList& problems);

// Drives the tables in dir/Tables (or the server's) until killed, writing
// the journal to stdout.
int drive(const QString& dir, int run, quint64 seed);

// Checks dir/Tables against the journal and settles the step in flight.
// 0: all is as promised; 2: only what atomic table creation and atomic dish
// changes will fix is wrong, and expectFix is off; 1: something else is wrong.
int check(const QString& dir, const QString& journal, bool expectFix);

// Opens the catalogue over dir/Tables while another copy works there, and
// closes it again without a change. 0 when this copy was refused (it said
// so, or kept its tables closed); 2 when it opened the tables as if alone.
int second(const QString& dir);

} // namespace crash
