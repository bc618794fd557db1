#pragma once

#include <QMetaObject>
#include <QString>

// A read that fails while a view draws (inside a const data()) is reported
// once until the model is read anew, later, from the event loop: never from
// within the drawing.
class ReadFailure {
public:
    // Emits `signal` of `model` with the message from the event loop, unless a
    // failure is reported already since the last clear().
    template <class Model>
    void report(const Model* model, void (Model::*signal)(const QString&), const QString& message) {
        if (failing_)
            return;
        failing_ = true;
        auto* target = const_cast<Model*>(model);
        QMetaObject::invokeMethod(
            target, [target, signal, message] { emit(target->*signal)(message); },
            Qt::QueuedConnection);
    }
    // The model is read anew: the next failure is reported again.
    void clear() { failing_ = false; }

private:
    bool failing_ = false;
};
