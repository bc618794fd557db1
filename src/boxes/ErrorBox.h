#pragma once

#include "errors/DatabaseError.h"

#include <QString>
#include <exception>

class QWidget;

// The error box: caption the application title, error icon, one OK.
// A full stop is added when the message ends in a character that comes
// after the full stop (a letter or a digit, not a bracket or a full stop).
QString errorBoxText(const QString& message);
void showErrorBox(const QString& message);

// The delete question; true only for "OK". A note, when given, stands below
// the question as the box's informative text.
bool confirmDelete(QWidget* parent, const QString& note = {});

// Runs f where Qt calls into the program's logic: an error ends f and is shown
// in the error box, and control returns to the event loop. True when f finished.
template <typename F> bool guarded(F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        showErrorBox(errors::messageOf(e));
    }
    return false;
}
