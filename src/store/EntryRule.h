#pragma once

#include "store/Schema.h"
#include "store/Value.h"

#include <QString>

// What a field takes from the user or from an import, beyond what its type
// can hold: a number not below (or above) a limit, or a name without
// blanks at its ends and without tabs, line breaks or other control
// characters. Rows already stored are read as they are; the rule is met
// only where a value is entered (Table::enterValue, Table::storeRows).
struct EntryRule {
    enum class Kind { AtLeast, Above, Name };

    Kind kind = Kind::AtLeast;
    double limit = 0;
    QString reason; // what the user is told when a value is refused

    static EntryRule atLeast(double limit, const QString& reason) {
        return {Kind::AtLeast, limit, reason};
    }
    static EntryRule above(double limit, const QString& reason) {
        return {Kind::Above, limit, reason};
    }
    static EntryRule name(const QString& reason) { return {Kind::Name, 0, reason}; }

    // The value as the rule has it: a name's text without the blanks at its
    // ends; a number as it is. Throws a DatabaseError with the reason when the
    // rule refuses it. A null value passes (a required field says so at post).
    Value apply(const Value& value) const;

    // The value as the field keeps it: the rule, then the field's type and
    // size (fieldvalue::coerce). Throws for either.
    Value take(const FieldDef& def, const Value& value) const;
};

// The rules of a table's fields, by field name (letter case ignored).
class EntryRules {
public:
    void set(const QString& field, const EntryRule& rule);
    void clear() { rules_.clear(); }
    // The field's rule, or null when it has none.
    const EntryRule* find(const QString& field) const;

private:
    std::vector<std::pair<QString, EntryRule>> rules_;
};
