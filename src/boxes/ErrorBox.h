#pragma once

#include "errors/DatabaseError.h"

#include <QString>
#include <exception>
#include <functional>

class QWidget;

// The error box: caption the application title, error icon, one OK.
// A full stop is added when the message ends in a character that comes
// after the full stop (a letter or a digit, not a bracket or a full stop).
QString errorBoxText(const QString& message);
// The advice, when given, stands below the text as the box's informative
// text: one line that says what to do.
void showErrorBox(const QString& message, const QString& advice = {});

// What the cook can do about an error of the program's logic; empty when
// there is nothing to say. The window that knows its controls sets it.
using ErrorAdvice = std::function<QString(const DatabaseError&)>;
void setErrorAdvice(ErrorAdvice advice);
// The text of an error of the program's logic in the window's words (the
// fields of a refused change named as its columns are); the error's own
// message when none is set. The window that knows its controls sets it.
using ErrorWording = std::function<QString(const DatabaseError&)>;
void setErrorWording(ErrorWording wording);
// The text the error box shows for an error.
QString errorText(const std::exception& e);
// The error's text, with the advice for it.
void showError(const std::exception& e);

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
        showError(e);
    }
    return false;
}
