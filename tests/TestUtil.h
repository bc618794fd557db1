#pragma once

#include "errors/DatabaseError.h"

#include <QByteArray>
#include <QFile>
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

// A file's bytes, none when it cannot be read.
inline QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
