#pragma once

#include <QString>
#include <stdexcept>

// The one error type of the program's logic: carries the text the user sees.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message, const QString& field = {})
        : std::runtime_error(message.toStdString()), message_(message), field_(field) {}

    const QString& message() const { return message_; }
    // The field the error is about, when there is one (a required field left empty).
    const QString& field() const { return field_; }

private:
    QString message_;
    QString field_;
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
