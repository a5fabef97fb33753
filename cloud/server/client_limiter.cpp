/*
 * Counts each client's running requests and parks the surplus in a first-come queue. take() grants
 * a free place, queues or refuses; the Turn it grants gives the place back when destroyed,
 * straight to the head of the queue if somebody waits there. Turns hold the table weakly, so one
 * that outlives the limiter gives nothing back.
 */
#include "server/client_limiter.h"

#include <utility>

ClientLimiter::Turn::Turn(std::weak_ptr<Clients> clients, QByteArray client)
    : m_clients(std::move(clients)), m_client(std::move(client))
{
}

ClientLimiter::Turn::Turn(Turn&& other) noexcept
    : m_clients(std::exchange(other.m_clients, {})), m_client(std::move(other.m_client))
{
}

ClientLimiter::Turn& ClientLimiter::Turn::operator=(Turn&& other) noexcept
{
    if (this != &other) {
        giveBack();
        m_clients = std::exchange(other.m_clients, {});
        m_client = std::move(other.m_client);
    }
    return *this;
}

void ClientLimiter::Turn::giveBack()
{
    // Emptying the pointer makes a second call, or one on a moved-from turn, do nothing.
    const std::shared_ptr<Clients> clients = std::exchange(m_clients, {}).lock();
    if (!clients)
        return;
    const auto found = clients->find(m_client);
    if (found == clients->end())
        return;
    Client& client = found.value();
    if (client.waiting.empty()) {
        if (--client.running == 0)
            clients->erase(found);
        return;
    }
    // The place passes to the next in line.
    Completion next = client.waiting.front();
    client.waiting.pop_front();
    // `running` stays as it was: with 64 running and 3 waiting, 64 run and 2 wait.
    next.finish();
}

QCoro::Task<std::optional<ClientLimiter::Turn>> ClientLimiter::take(QByteArray client)
{
    Client& entry = (*m_clients)[client];
    if (entry.running < m_limits.running) {
        ++entry.running;
        co_return Turn(m_clients, client);
    }
    if (qsizetype(entry.waiting.size()) >= m_limits.waiting)
        co_return std::nullopt;
    const Completion turn;
    entry.waiting.push_back(turn);
    co_await turn.wait();
    // `entry` is not used after the wait: the table may have changed and moved it.
    co_return Turn(m_clients, client);
}

int ClientLimiter::waitingOf(const QByteArray& client) const
{
    const auto found = m_clients->constFind(client);
    return found == m_clients->constEnd() ? 0 : int(found->waiting.size());
}
