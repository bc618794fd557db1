#pragma once

#include <functional>
#include <utility>
#include <vector>

// Who is told when a transaction that spanned several tables was rolled
// back, so that every table which changed rows inside it reads them anew:
// kept by what those tables share (a connection, a server's session).
class RollbackListeners {
public:
    using Listener = std::function<void()>;
    void add(const void* owner, Listener listener);
    void remove(const void* owner);
    // Tells every listener but the one of `except` (the table that rolled back).
    void rolledBack(const void* except) const;

private:
    std::vector<std::pair<const void*, Listener>> listeners_;
};
