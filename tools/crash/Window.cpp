// Where the harness's window keeps its tables: the folder's table files, or
// the database of a server the rounds name.
#include "Harness.h"

#include "FoodMain/FoodMain.h"
#include "errors/DatabaseError.h"
#include "pg/ServerEngine.h"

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

std::unique_ptr<TMainForm> openWindow(const QString& dir, QString& refused) {
    if (!onServer())
        return std::make_unique<TMainForm>(dir);
    try {
        return std::make_unique<TMainForm>(
            std::make_shared<RecipeTables>(connectServer(serverConninfo())), dir);
    } catch (const DatabaseError& e) {
        refused = e.message();
        return nullptr;
    }
}

} // namespace crash
