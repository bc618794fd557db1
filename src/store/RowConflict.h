#pragma once

#include "errors/DatabaseError.h"
#include "store/Schema.h"
#include "store/Value.h"

#include <QString>
#include <vector>

// A change of a row refused by the row guard: the row no longer held what
// was read when the change began, because another writer changed or
// deleted it. What the change would have stored, what was read and what
// the row holds now, field by field, for the controls to tell in the
// cook's words (the table knows fields and values, not the columns' titles
// nor the user's number format).
struct RowConflict : ErrorDetail {
    enum class Change { Post, Delete };
    struct Field {
        QString name;
        FieldType type = FieldType::String;
        Value read;   // as read when the change began
        Value typed;  // what the change would have stored (a delete: as read)
        Value stored; // what the row holds now (nothing when it is gone)
    };

    QString table; // the table component's name
    Change change = Change::Post;
    // The other writer: another program on the same table files, else
    // another workstation on the server.
    bool byProgram = false;
    bool gone = false;  // the row was deleted there
    bool shown = false; // the row stands among the displayed rows now
    std::vector<Field> fields;

    // Values alike as the field keeps them (a number read as an integer or
    // a double is the same number).
    static bool same(const Value& a, const Value& b);
    // The change set this field.
    static bool typedHere(const Field& f) { return !same(f.typed, f.read); }
    // The other writer set this field to something else.
    bool changedThere(const Field& f) const { return !gone && !same(f.stored, f.read); }
    // What the change set and the row does not hold now.
    bool lost(const Field& f) const { return typedHere(f) && (gone || !same(f.typed, f.stored)); }
};

// The refused change's details, when the error is the row guard's refusal.
inline const RowConflict* rowConflict(const DatabaseError& error) {
    return dynamic_cast<const RowConflict*>(error.detail());
}
