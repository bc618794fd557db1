// Where the harness's catalogue keeps its tables: the folder's table files,
// or the database of a server the rounds name.
#include "Harness.h"

#include "catalogue/Catalogue.h"
#include "errors/DatabaseError.h"
#include "pg/ServerEngine.h"
#include "sqlite/SqliteEngine.h"

namespace crash {

namespace {

QString& serverConninfo() {
    static QString conninfo;
    return conninfo;
}

} // namespace

void useServer(const QString& conninfo) {
    serverConninfo() = conninfo;
}

bool onServer() {
    return !serverConninfo().isEmpty();
}

std::unique_ptr<Catalogue> openCatalogue(const QString& dir, QString& refused, QStringList& said) {
    std::unique_ptr<Catalogue> catalogue;
    try {
        catalogue = onServer() ? std::make_unique<Catalogue>(connectServer(serverConninfo()))
                               : std::make_unique<Catalogue>(fileEngine());
    } catch (const DatabaseError& e) {
        refused = e.message();
        return nullptr;
    }
    try {
        const QString unopened = catalogue->open(dir);
        if (!unopened.isEmpty())
            said << unopened;
    } catch (const DatabaseError& e) {
        said << e.message();
    }
    return catalogue;
}

} // namespace crash
