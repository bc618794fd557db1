#pragma once

#include <QString>
#include <memory>
#include <stdexcept>

// What an error knows beyond its text, for a layer above to tell in its own
// words (a refused change of a row: its fields and values). The layer that
// gives one defines its kind.
class ErrorDetail {
public:
    virtual ~ErrorDetail() = default;
};

// The one error type of the program's logic: carries the text the user sees,
// what kind of failure it is (code decides on the kind, never on the text),
// and the component whose name stands in front of the text, if any.
class DatabaseError : public std::runtime_error {
public:
    enum class Kind {
        General,      // a refused operation or value
        KeyViolation, // another row has the key
        Required,     // a required field is empty
        Busy,         // the file is locked by another program
        ReadOnly,     // the file or its folder cannot be written
        Full,         // the disk is full
        IO,           // the system could not read or write the file
        Damaged,      // not a table of this program, or damaged
        Conflict,     // the row changed on disk since it was read
        InUse,        // the tables are used by another copy of the program
        CaseTwin,     // another row has the name in another letter case
        Lost,         // the server cannot be reached now; nothing was stored
        Denied,       // the server refuses: no right to read, change or create
    };

    explicit DatabaseError(const QString& message, const QString& field = {})
        : DatabaseError(Kind::General, message, field) {}
    DatabaseError(Kind kind, const QString& message, const QString& field = {})
        : std::runtime_error(message.toStdString()), message_(message), field_(field), kind_(kind) {
    }

    const QString& message() const { return message_; }
    // The field the error is about, when there is one (a required field left empty).
    const QString& field() const { return field_; }
    Kind kind() const { return kind_; }
    // Whether a component's name already stands in front of the message.
    bool hasComponent() const { return !component_.isEmpty(); }

    // The same error with the component's name in front, unless one is there already.
    DatabaseError withComponent(const QString& component) const;

    // What the error knows beyond its text, or none; kept by withComponent.
    const ErrorDetail* detail() const { return detail_.get(); }
    DatabaseError withDetail(std::shared_ptr<const ErrorDetail> detail) const {
        DatabaseError e = *this;
        e.detail_ = std::move(detail);
        return e;
    }

private:
    QString message_;
    QString field_;
    Kind kind_;
    QString component_;
    std::shared_ptr<const ErrorDetail> detail_;
};

namespace errors {
inline const char* const fieldNotFound = "Field '%1' not found";
inline const char* const closedDataset = "Cannot perform this operation on a closed dataset";
inline const char* const notEditing = "Dataset not in edit or insert mode";
inline const char* const emptyDataset = "Cannot perform this operation on an empty dataset";
inline const char* const fieldRequired = "Field '%1' must have a value";
inline const char* const keyViolation = "Key violation";
inline const char* const invalidConversion = "Invalid variant type conversion";

// The text the user sees for any error the program's logic raised.
inline QString messageOf(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DatabaseError*>(&e))
        return db->message();
    return QString::fromLocal8Bit(e.what());
}

// "%s: %s" with the component's name in front.
inline QString prefixed(const QString& component, const QString& message) {
    return component.isEmpty() ? message : QStringLiteral("%1: %2").arg(component, message);
}
} // namespace errors

inline DatabaseError DatabaseError::withComponent(const QString& component) const {
    if (hasComponent() || component.isEmpty())
        return *this;
    DatabaseError e(kind_, errors::prefixed(component, message_), field_);
    e.component_ = component;
    e.detail_ = detail_;
    return e;
}
