/*
 * Keeps callbacks by owner and runs them after a rollback, in the order they were added.
 */
#include "store/RollbackListeners.h"

void RollbackListeners::add(const void* owner, Listener listener) {
    listeners_.emplace_back(owner, std::move(listener));
}

void RollbackListeners::remove(const void* owner) {
    std::erase_if(listeners_, [owner](const auto& l) { return l.first == owner; });
}

void RollbackListeners::rolledBack(const void* except) const {
    // The copy keeps the loop's iterators valid, but a listener removed during the loop is still
    // called.
    const auto copy = listeners_; // a listener may add or remove listeners
    for (const auto& [owner, listener] : copy)
        if (owner != except)
            listener();
}
