/*
 * Checks entered values against a field's rule and hands them to the field's type conversion. The
 * kind of rule decides which comes first, and EntryRules finds the rule by field name.
 */
#include "store/EntryRule.h"

#include "errors/DatabaseError.h"
#include "store/FieldValue.h"

namespace {

// A tab, a line break, any other control character, or a line or paragraph separator.
bool breaksAName(QChar c) {
    const auto category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

} // namespace

Value EntryRule::apply(const Value& value) const {
    if (value.isNull())
        return value;
    if (kind == Kind::Name) {
        if (!value.isText())
            return value;
        const QString text = value.asString();
        // Looks at the text before trimming, so a tab at the end is refused and not quietly
        // removed.
        for (QChar c : text)
            if (breaksAName(c))
                throw DatabaseError(reason);
        return Value(text.trimmed());
    }
    if (value.isText())
        return value; // read as a number by the field first
    const double number = value.asDouble();
    // The negated comparisons also refuse NaN, which compares false with everything. With a limit
    // of 0, a 0 passes AtLeast but not Above.
    if (kind == Kind::Above ? !(number > limit) : !(number >= limit))
        throw DatabaseError(reason);
    return value;
}

Value EntryRule::take(const FieldDef& def, const Value& value) const {
    // A name is trimmed before coerce cuts it to size, so leading blanks take up no room. A number
    // is converted first, because apply lets text through without testing the limit.
    if (kind == Kind::Name)
        return fieldvalue::coerce(def, apply(value));
    return apply(fieldvalue::coerce(def, value));
}

void EntryRules::set(const QString& field, const EntryRule& rule) {
    for (auto& [name, r] : rules_) {
        if (name.compare(field, Qt::CaseInsensitive) == 0) {
            r = rule;
            return;
        }
    }
    rules_.emplace_back(field, rule);
}

// The pointer leads into rules_, so it must not be kept across a set or clear.
const EntryRule* EntryRules::find(const QString& field) const {
    for (const auto& [name, rule] : rules_)
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return &rule;
    return nullptr;
}
