#pragma once

#include "Connection.h"

#include <QStringList>
#include <memory>

// The same work done with plain SQLite statements and nothing else: the floor
// the program's figures are compared with. Like the program, it uses the
// case-folding function and its indexes and commits each change durably.
class Floor {
public:
    explicit Floor(const QString& tablesDir);

    // Opens the three files, checks them, reads the first screen of products and
    // dishes and the first dish's ingredient rows.
    static void startUp(const QString& tablesDir);
    // Reads a dish by its position in name order and its ingredient rows.
    QStringList switchTo(int dishIndex);
    // The report of one dish for ten persons.
    QStringList estimate(const QString& dish);
    void storePortions(const QString& dish, int portions);
    void deleteDish(const QString& dish);
    void renameDish(const QString& from, const QString& to);

private:
    static std::unique_ptr<sql::Connection> open(const QString& file);
    std::unique_ptr<sql::Connection> products_, dishes_, recipes_;
};
