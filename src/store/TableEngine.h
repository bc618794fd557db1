#pragma once

#include "store/RowStore.h"
#include "store/Schema.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// A table the engine has open: its rows. Destroying it lets go of the table
// (its statements, its connection or its place in another table's).
class OpenedTable {
public:
    virtual ~OpenedTable() = default;
    virtual RowStore& rows() = 0;
};

// What one copy of the program holds on a place of tables while it uses
// them; let go when destroyed.
class PlaceLock {
public:
    virtual ~PlaceLock() = default;
    // Another copy holds the place: nothing there may be changed.
    virtual bool heldByAnother() const = 0;
};

// What keeps the tables: where a table lives, the checks before it is
// trusted, opening it and making it. SQLite's table files are the engine
// the program starts with; another (a server) stands beside it behind the
// same interface, and nothing above the table layer knows which one it is.
class TableEngine {
public:
    virtual ~TableEngine() = default;

    // Where the table whose path (without extension) is `path` is kept.
    virtual QString location(const QString& path) const = 0;
    // Whether anything stands at the location.
    virtual bool exists(const QString& location) const = 0;
    // Whether what stands there holds no data at all: a table whose making
    // never finished, which create() may make anew in its place.
    virtual bool neverFinished(const QString& location) const = 0;
    // Makes the table, complete or not at all; replaces only a table that
    // never finished, when `replace`.
    virtual void create(const QString& location, const QString& table,
                        const std::vector<FieldDef>& fields, const std::vector<IndexDef>& indexes,
                        bool replace) = 0;
    // Opens the table after the checks, keeping the derived keys `keys`.
    // A table that lacks one of `fields` is refused ("Field '...' not found")
    // and left as it was.
    // With a `host` (a table of the same engine, open), the table's changes
    // can be part of the host's transactions. Throws, leaving nothing open,
    // when the table cannot be used.
    virtual std::unique_ptr<OpenedTable> open(const QString& location, const QString& table,
                                              const QStringList& fields, const DerivedKeys& keys,
                                              OpenedTable* host) = 0;
    // The engine's name and version, for the user ("SQLite 3.40.1").
    virtual QString version() const = 0;
    // Where the tables are, for the status bar: empty for table files (the
    // window names their folder), "сервер …, база …, пользователь …" on a server.
    virtual QString whereabouts() const { return {}; }
    // Whether one copy of the program at a time may use the tables (a folder
    // lock guards them); on a server many workstations share them.
    virtual bool oneCopyAtATime() const { return true; }
    // The lock of one copy on the folder `folder` (made when missing), where
    // one copy at a time may use the tables; none where many may.
    virtual std::unique_ptr<PlaceLock> lockPlace(const QString& folder) {
        (void)folder;
        return nullptr;
    }
    // Whether the engine tells its tables when they can be read again after
    // it could not be reached (a server, once connected anew: every table is
    // read anew). A table that could not be read on an engine that does not
    // tries again by itself; a read there never waits (table files).
    virtual bool tellsWhenReachable() const { return false; }
    // Told, from the event loop and outside any transaction, when another
    // workstation changed a table this engine has no table open of (its
    // location; empty: any table, after a reconnection), so that a table
    // made elsewhere since is opened. Files nobody else makes never tell.
    using UnopenedListener = std::function<void(const QString& location)>;
    virtual void setUnopenedListener(UnopenedListener) {}
};
