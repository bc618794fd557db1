#include "store/TableEvent.h"

#include <QObject>

#include <algorithm>

struct EventConnection::Listener {
    TableEvent::Handler handler;
    bool owned = false;            // tied to an object's life
    QPointer<const QObject> owner; // that object, while it lives
    bool disconnected = false;

    bool alive() const { return !disconnected && (!owned || owner); }
};

EventConnection& EventConnection::operator=(EventConnection&& other) noexcept {
    if (this != &other) {
        disconnect();
        listener_ = std::move(other.listener_);
    }
    return *this;
}

void EventConnection::disconnect() {
    if (auto listener = listener_.lock())
        listener->disconnected = true;
    listener_.reset();
}

bool EventConnection::connected() const {
    const auto listener = listener_.lock();
    return listener && listener->alive();
}

std::shared_ptr<EventConnection::Listener> TableEvent::add(Handler handler) {
    // Listeners that went are dropped here, not while the event runs.
    std::erase_if(listeners_, [](const auto& l) { return !l->alive(); });
    auto listener = std::make_shared<EventConnection::Listener>();
    listener->handler = std::move(handler);
    listeners_.push_back(listener);
    return listener;
}

EventConnection TableEvent::listen(Handler handler) {
    return EventConnection(add(std::move(handler)));
}

void TableEvent::connect(const QObject* owner, Handler handler) {
    auto listener = add(std::move(handler));
    listener->owned = true;
    listener->owner = owner;
}

bool TableEvent::connected() const {
    return std::any_of(listeners_.begin(), listeners_.end(),
                       [](const auto& l) { return l->alive(); });
}

void TableEvent::fire(Table& table) const {
    if (quiet_ > 0 || listeners_.empty())
        return;
    if (listeners_.size() == 1) {
        // The usual case: one listener, kept alive while it runs.
        const auto listener = listeners_.front();
        if (listener->alive())
            listener->handler(table);
        return;
    }
    // A listener may start or stop listeners while it runs: run those that
    // listened when the event began, each only while it still listens.
    const auto running = listeners_;
    for (const auto& listener : running) {
        if (listener->alive())
            listener->handler(table);
    }
}
