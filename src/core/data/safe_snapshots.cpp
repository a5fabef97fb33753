/*
 * Builds snapshot streams out of repeated one-off reads. The safe functions choose between the
 * database's live stream and a poll; the poll functions wrap a get call as a read that takes its
 * source. Each listen then creates a SnapshotPoller, whose timer starts reads that push their
 * results into the listener's channel. Reads may overlap, so they share a cancel flag and two
 * counters that settle which result still counts.
 */
#include "core/data/safe_snapshots.h"

#include "core/async/clock_timer.h"
#include "core/data/app_database.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <QCoro/QCoroTask>

namespace {

template <typename T>
class SnapshotPoller : public std::enable_shared_from_this<SnapshotPoller<T>>
{
public:
    using Read = std::function<QCoro::Task<T>(Source)>;

    SnapshotPoller(Clock& clock, Read read, QString errorPrefix)
        : m_clock(clock), m_read(std::move(read)), m_errorPrefix(std::move(errorPrefix)) {}

    void start(const std::shared_ptr<StreamChannel<T>>& channel)
    {
        m_channel = channel;
        std::weak_ptr<SnapshotPoller> weak = this->shared_from_this();
        // The channel owns the poller from here on; the poller only looks at the channel.
        channel->setOnCancel([self = this->shared_from_this()] { self->stop(); });
        // Only the ticks end here: a read already under way still delivers its snapshot during the
        // pause.
        channel->setOnPause([weak] {
            if (auto self = weak.lock())
                self->m_timer.reset();
        });
        channel->setOnResume([weak] {
            if (auto self = weak.lock())
                self->poll();
        });
        poll();
    }

private:
    // A read now, then one at every tick.
    void poll()
    {
        fetch(this->shared_from_this());
        // Replacing the timer destroys the previous one along with its connection, so a repeated
        // resume never leaves two timers ticking.
        m_timer = std::make_unique<ClockTimer>(m_clock, pollInterval);
        QObject::connect(m_timer.get(), &ClockTimer::timeout, m_timer.get(),
                         [weak = std::weak_ptr<SnapshotPoller>(this->shared_from_this())] {
                             // The poller owns the timer, so a strong pointer in this handler
                             // would be a cycle.
                             if (auto self = weak.lock())
                                 fetch(self);
                         });
        m_timer->start();
    }

    void stop()
    {
        m_cancelled = true;
        m_timer.reset();
    }

    // Reads do not wait for each other; each is tagged so that one overtaken by a later read
    // is not delivered after it.
    static QCoro::Task<> fetch(std::shared_ptr<SnapshotPoller> self)
    {
        if (self->m_cancelled)
            co_return;
        const quint64 tag = ++self->m_lastStarted;
        std::optional<T> snapshot;
        try {
            // A co_await cannot stand in a catch handler, so a failure just leaves snapshot empty
            // and the cache is read below.
            snapshot.emplace(co_await self->m_read(Source::Server));
        } catch (...) {
        }
        if (!snapshot) {
            try {
                snapshot.emplace(co_await self->m_read(Source::Cache));
            } catch (...) {
                // With both sources failing the listener is told nothing; its last snapshot stands
                // until a later read succeeds.
                if (!self->m_cancelled)
                    qDebug().noquote() << self->m_errorPrefix + errorText(std::current_exception());
                co_return;
            }
        }
        // If read 1 takes 7 s and read 2, started at 5 s, ends at 6 s, read 1 returns with tag 1
        // against m_lastDelivered 2 and is dropped.
        if (self->m_cancelled || tag < self->m_lastDelivered)
            co_return;
        self->m_lastDelivered = tag;
        if (auto channel = self->m_channel.lock())
            channel->add(std::move(*snapshot));
    }

    Clock& m_clock;
    Read m_read;
    QString m_errorPrefix;
    std::weak_ptr<StreamChannel<T>> m_channel;
    std::unique_ptr<ClockTimer> m_timer;
    bool m_cancelled = false;
    quint64 m_lastStarted = 0;
    quint64 m_lastDelivered = 0;
};

template <typename T>
SnapshotStream<T> poll(Clock& clock, typename SnapshotPoller<T>::Read read, const QString& errorPrefix)
{
    // The clock is held by reference and must outlive the stream; read is copied for each listen,
    // so it stays usable for the next.
    return SnapshotStream<T>([&clock, read = std::move(read), errorPrefix](const std::shared_ptr<StreamChannel<T>>& channel) {
        std::make_shared<SnapshotPoller<T>>(clock, read, errorPrefix)->start(channel);
    });
}

}  // namespace

SnapshotStream<QuerySnapshot> pollQuery(Clock& clock, const Query& query)
{
    return poll<QuerySnapshot>(
        clock, [query](Source source) { return query.get(source); },
        QStringLiteral("⚠️ Windows Firestore poll error: "));
}

SnapshotStream<DocumentSnapshot> pollDocument(Clock& clock, const DocumentReference& document)
{
    return poll<DocumentSnapshot>(
        clock, [document](Source source) { return document.get(source); },
        QStringLiteral("⚠️ Windows Firestore doc poll error: "));
}

SnapshotStream<QuerySnapshot> safeSnapshots(const AppDatabase& database, const Query& query)
{
    if (database.isDemo())
        return query.snapshots();
    return pollQuery(database.clock(), query);
}

SnapshotStream<DocumentSnapshot> safeDocSnapshots(const AppDatabase& database, const DocumentReference& document)
{
    if (database.isDemo())
        return document.snapshots();
    return pollDocument(database.clock(), document);
}
