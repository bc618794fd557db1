#pragma once

#include "store/TableEngine.h"

#include <QString>
#include <memory>

// The tables in a PostgreSQL database, reached by a libpq connection string
// or URI ("postgresql://host/db", "host=… dbname=…", "service=…"; PGHOST,
// PGSERVICE, the service file and ~/.pgpass work as libpq makes them work).
// Connects at once: throws a DatabaseError with a Russian message (server
// unreachable, wrong password, no such database) and leaves nothing open.
std::unique_ptr<TableEngine> connectServer(const QString& conninfo);
