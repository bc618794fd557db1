#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class Table;

// What listens to a table event: kept by the event as long as the listener
// lives. A handle lets go when it is destroyed (or reset); a listener tied to
// a QObject lets go when that object goes.
class EventConnection {
public:
    EventConnection() = default;
    ~EventConnection() { disconnect(); }
    EventConnection(EventConnection&& other) noexcept = default;
    EventConnection& operator=(EventConnection&& other) noexcept;
    EventConnection(const EventConnection&) = delete;
    EventConnection& operator=(const EventConnection&) = delete;

    void disconnect();
    bool connected() const;

private:
    friend class TableEvent;
    struct Listener;
    explicit EventConnection(std::weak_ptr<Listener> listener) : listener_(std::move(listener)) {}
    std::weak_ptr<Listener> listener_;
};

// One of a table's events (AfterScroll, AfterInsert, AfterPost, BeforeDelete).
// It runs its listeners synchronously, inside the operation that raises it,
// in the order they started listening, so handlers nest as the operations do.
// An error leaving a listener leaves the event: the listeners after it do not
// run, and the operation decides what the error means.
class TableEvent {
public:
    using Handler = std::function<void(Table&)>;

    TableEvent() = default;
    TableEvent(const TableEvent&) = delete;
    TableEvent& operator=(const TableEvent&) = delete;

    // Listens for as long as the handle lives.
    [[nodiscard]] EventConnection listen(Handler handler);
    // Listens for as long as owner lives.
    void connect(const QObject* owner, Handler handler);

    // Whether anyone listens now.
    bool connected() const;
    explicit operator bool() const { return connected(); }

    void fire(Table& table) const;

    // While a Quiet lives, the event runs no listener (work that must not
    // start the window's cascades, such as rows put straight in by a test).
    class Quiet {
    public:
        explicit Quiet(const TableEvent& event) : event_(event) { ++event_.quiet_; }
        ~Quiet() { --event_.quiet_; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        const TableEvent& event_;
    };

private:
    std::shared_ptr<EventConnection::Listener> add(Handler handler);
    std::vector<std::shared_ptr<EventConnection::Listener>> listeners_;
    mutable int quiet_ = 0;
};
