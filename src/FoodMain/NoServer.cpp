// Stands in for the server store until it is built into the program.
#include "errors/DatabaseError.h"
#include "store/ServerEngine.h"

std::unique_ptr<TableEngine> connectServer(const QString&) {
    throw DatabaseError(DatabaseError::Kind::Lost,
                        QStringLiteral("Эта сборка программы не умеет работать с сервером"));
}
