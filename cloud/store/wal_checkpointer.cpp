#include "store/wal_checkpointer.h"

#include <sqlite3.h>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

WalCheckpointer::WalCheckpointer(QString filePath) : m_filePath(std::move(filePath)) {}

WalCheckpointer::~WalCheckpointer()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

bool CheckpointSchedule::copyAfter(int pages)
{
    // A log shorter than the mark has been started again.
    if (pages < backgroundPages) {
        m_nextCopyAt = backgroundPages;
        return false;
    }
    if (pages < m_nextCopyAt)
        return false;
    m_nextCopyAt = pages + backgroundPages;
    return true;
}

void WalCheckpointer::logCommitted(sqlite3* writer, int pages)
{
    if (!m_schedule.copyAfter(pages))
        return;
    if (pages >= CheckpointSchedule::writerPages || !request())
        sqlite3_wal_checkpoint_v2(writer, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

bool WalCheckpointer::request()
{
    if (m_failed)
        return false;
    {
        const std::lock_guard lock(m_mutex);
        m_requested = true;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
    return true;
}

void WalCheckpointer::run()
{
#if defined(__linux__)
    // On Linux a nice value is the thread's own; the lowest still gets a share of a busy core.
    setpriority(PRIO_PROCESS, id_t(gettid()), 19);
#endif
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(m_filePath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        m_failed = true;
        return;
    }
    sqlite3_busy_timeout(db, 5000);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_requested || m_stopping; });
        if (m_stopping)
            break;
        m_requested = false;
        lock.unlock();
        // Passive: never blocks the writer; whatever it could not copy goes with the next one.
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
    lock.unlock();
    sqlite3_close(db);
}
