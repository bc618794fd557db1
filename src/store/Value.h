#pragma once

#include <QString>
#include <cstdint>
#include <variant>

// What reading a field gives: a text, a 32-bit integer, a double, or null.
class Value {
public:
    Value() = default;
    Value(const QString& text) : v_(text) {}
    Value(const char* text) : v_(QString::fromUtf8(text)) {}
    Value(std::int32_t number) : v_(number) {}
    Value(double number) : v_(number) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isText() const { return std::holds_alternative<QString>(v_); }
    bool isInt() const { return std::holds_alternative<std::int32_t>(v_); }
    bool isDouble() const { return std::holds_alternative<double>(v_); }

    // Conversions; a null (or a text that is no number) fails with
    // "Invalid variant type conversion".
    QString asString() const;
    std::int32_t asInt() const;
    double asDouble() const;

    // Joining a text with a null gives null.
    friend Value operator+(const Value& a, const Value& b);
    bool operator==(const Value& other) const = default;

private:
    std::variant<std::monostate, QString, std::int32_t, double> v_;
};
