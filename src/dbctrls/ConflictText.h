#pragma once

#include "errors/DatabaseError.h"

#include <QChar>
#include <QHash>
#include <QString>
#include <initializer_list>

class DBGrid;

// A change refused because another writer changed or deleted the row
// (store/RowConflict.h), told in the cook's words: each field by its
// column's title, each number in the user's format.
namespace conflicttext {

// The titles of the fields of tables, as the grids bound to them head their
// columns, and titles given for fields no grid shows.
class Titles {
public:
    void addGrid(const DBGrid& grid);
    void add(const QString& table, const QString& field, const QString& title);
    // The field's title, or its name when none is known.
    QString of(const QString& table, const QString& field) const;

private:
    QHash<QString, QString> titles_; // "table/field" -> title
};

// The error's message and, for a refused change of a row, a line for each
// field: one whose typed value was lost («Цена: введено 640,00, на другом
// рабочем месте сохранено 650,00», or what stayed where only the other
// writer changed other fields), each the other writer changed and the cook
// left alone (the reason the change was refused), and what was typed into
// a row deleted there. Other errors: their message.
QString text(const DatabaseError& error, const Titles& titles, QChar decimal);

// What the cook can do after a refused change of a row (the row shows what
// is stored: type the value again; a deleted row: add it again); empty for
// other errors.
QString advice(const DatabaseError& error);

} // namespace conflicttext
