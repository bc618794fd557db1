#pragma once

#include "catalogue/Catalogue.h"

#include <QString>
#include <memory>

// The tables a start opens: on the server of the connection string, or in
// the table files. A server that cannot be reached is said in the error box
// (the store's own message); then the cook picks the table files on this
// computer, types a password for this run, or quits (null). Nothing is
// changed anywhere on the way: the remembered connection stays as it was.
std::shared_ptr<Catalogue> tablesForStart(const QString& conninfo);
