#pragma once

#include "errors/DatabaseError.h"

#include <QString>

// Runs an operation and returns the text of the error it raised, or an empty string.
template <typename F> QString errorOf(F&& f) {
    try {
        f();
    } catch (const DatabaseError& e) {
        return e.message();
    }
    return {};
}
