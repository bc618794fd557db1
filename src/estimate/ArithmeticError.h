#pragma once

#include <QString>
#include <stdexcept>

namespace estimate {

// A figure of the estimate that cannot be counted: a batch count with no
// portions or past the 32-bit range, money past the tick range. Carries the
// text the cook is shown ("Division by zero", "Integer overflow", "Invalid
// floating point operation"); whoever counts tells it in its own way.
class ArithmeticError : public std::runtime_error {
public:
    explicit ArithmeticError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace estimate
