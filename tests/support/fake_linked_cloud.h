#pragma once
#include "core/data/db/database_sync_events.h"
#include "support/forwarding_engine.h"

#include <QCoreApplication>
#include <QSet>
#include <coroutine>
#include <vector>

// A cloud client stand-in whose link to the server can be cut. Writes land on the device at
// once; while the link is cut they stay pending (their documents read with pending writes) and
// their tasks wait for the link to come back, as the server's acknowledgement would. Server
// reads fail while it is cut; cache reads answer from what the device holds.
class FakeLinkedCloud : public ForwardingEngine
{
public:
    using ForwardingEngine::ForwardingEngine;

    int settingsApplied = 0;
    DatabaseSettings lastSettings;
    // The client's reports; a test emits a refusal through it.
    DatabaseSyncEvents events;

    bool isCut() const { return m_cut; }
    void cut() { m_cut = true; }
    // The server acknowledges every pending write, later on the event loop.
    void restore()
    {
        m_cut = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this] {
                m_pending.clear();
                std::vector<std::coroutine_handle<>> waiting = std::move(m_waiting);
                m_waiting.clear();
                for (std::coroutine_handle<> handle : waiting)
                    handle.resume();
            },
            Qt::QueuedConnection);
    }
    int pendingWrites() const { return int(m_pending.size()); }

    QCoro::Task<DocumentSnapshot> getDocument(DocumentReference reference, Source source) override
    {
        const bool fromCache = admit(source);
        const DocumentSnapshot inner = co_await ForwardingEngine::getDocument(reference, Source::Default);
        co_return DocumentSnapshot(reference, inner.data(), {m_pending.contains(reference.path()), fromCache});
    }
    QCoro::Task<QuerySnapshot> getQuery(QuerySpec spec, Source source) override
    {
        const bool fromCache = admit(source);
        const QuerySnapshot inner = co_await ForwardingEngine::getQuery(spec, Source::Default);
        QList<DocumentSnapshot> docs;
        bool anyPending = false;
        for (const DocumentSnapshot& document : inner.docs()) {
            const bool pending = m_pending.contains(document.reference().path());
            anyPending = anyPending || pending;
            docs.append(DocumentSnapshot(DocumentReference(shared_from_this(), document.reference().path()),
                                         document.data(), {pending, fromCache}));
        }
        co_return QuerySnapshot(shared_from_this(), docs, {anyPending, fromCache});
    }
    QCoro::Task<> write(WriteOperation operation) override
    {
        const bool queued = m_cut;
        if (queued)
            m_pending.insert(operation.path);
        co_await ForwardingEngine::write(std::move(operation));
        if (queued)
            co_await Acknowledgement{*this};
    }
    QCoro::Task<> waitForPendingWrites() override
    {
        if (!m_pending.isEmpty())
            co_await Acknowledgement{*this};
    }
    DatabaseSyncEvents* syncEvents() override { return &events; }
    void applySettings(const DatabaseSettings& settings) override
    {
        ++settingsApplied;
        lastSettings = settings;
    }

private:
    struct Acknowledgement
    {
        FakeLinkedCloud& cloud;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { cloud.m_waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };

    bool admit(Source source) const
    {
        if (source == Source::Cache)
            return true;
        if (m_cut)
            throw DatabaseError(DatabaseError::Kind::Unavailable, QStringLiteral("The link to the server is cut."));
        return false;
    }

    bool m_cut = false;
    QSet<QString> m_pending;
    std::vector<std::coroutine_handle<>> m_waiting;
};
