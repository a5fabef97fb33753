#pragma once
#include "core/async/completion.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <deque>
#include <memory>
#include <optional>

// Keeps one client from taking the whole server: a client (the address it calls from) has at
// most `running` requests in progress; more wait their turn in order, up to `waiting`, and past
// that are refused at once. A flood is slowed and partly refused while other clients are served
// as before. Lives on the server's thread.
class ClientLimiter
{
public:
    struct Limits
    {
        int running = 64;
        int waiting = 1024;
    };

private:
    struct Client
    {
        int running = 0;
        std::deque<Completion> waiting;
    };
    using Clients = QHash<QByteArray, Client>;

public:
    // A request's turn; the next waiting request of its client goes when it is given back.
    class Turn
    {
    public:
        Turn(std::weak_ptr<Clients> clients, QByteArray client);
        Turn(Turn&& other) noexcept;
        Turn& operator=(Turn&& other) noexcept;
        ~Turn() { giveBack(); }

    private:
        void giveBack();

        std::weak_ptr<Clients> m_clients;
        QByteArray m_client;
    };

    explicit ClientLimiter(Limits limits) : m_limits(limits) {}

    // The client's turn once it comes; none when too many of its requests wait already.
    QCoro::Task<std::optional<Turn>> take(QByteArray client);

    int waitingOf(const QByteArray& client) const;

private:
    Limits m_limits;
    std::shared_ptr<Clients> m_clients = std::make_shared<Clients>();
};
