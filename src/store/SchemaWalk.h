#pragma once

#include "errors/DatabaseError.h"
#include "store/Schema.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// A table's structure read back from where its engine keeps it, column by
// column: the engine reads its columns in their order and tells each one
// here as what it is (a field of the program, a derived key, or a type the
// program does not keep); the walk puts the fields, their primary key and
// their derived keys together (DerivedKeys.h) and refuses a column no table
// of this program has.
class SchemaWalk {
public:
    // The error that refuses the table: not one of this program's, `why`
    // naming the column.
    using Foreign = std::function<DatabaseError(const QString& why)>;
    // `maxName`: the engine's limit on a name's length.
    SchemaWalk(qsizetype maxName, Foreign foreign);

    // Refuses a column whose name is not a plain word.
    void checkName(const QString& column) const;
    // Takes a column of unbounded text named F_key or F_sort as a derived
    // key, matched with its field once every column is read; false for any
    // other column.
    bool derivedKey(const QString& column, bool unboundedText);
    // A field of the table, refused when a text's size is not from 1 to 255;
    // `keyPosition`: its place in the primary key (the engine's numbering:
    // only their order counts), none when it is not in it.
    void field(const FieldDef& def, std::optional<int> keyPosition);
    // Refuses a column of a type the program keeps no field in.
    [[noreturn]] void foreignType(const QString& column, const QString& type) const;

    bool noFields() const { return schema_.fields.empty(); }
    // What a derived key whose field is not there is: refused, or left alone
    // (a column another tool may have added).
    enum class Unmatched { Refused, Ignored };
    // The structure: the primary key in its order, each derived key beside
    // its field.
    TableSchema finish(Unmatched unmatched);

private:
    [[noreturn]] void refuse(const QString& why) const;

    qsizetype maxName_;
    Foreign foreign_;
    TableSchema schema_;
    std::vector<std::pair<int, QString>> keys_;
    QStringList derived_;
};
