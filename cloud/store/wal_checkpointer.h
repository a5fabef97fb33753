#pragma once
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

// When a WAL file's log is copied back. SQLite starts the log again only at a write that begins
// with every page copied back, which a copy running beside the writes seldom leaves: asked after
// every commit past the first mark, the copy would run, and sync the disk, after every commit.
// So it is asked once each time the log has grown by another `backgroundPages`.
class CheckpointSchedule
{
public:
    // SQLite's own checkpoint size, in log pages; past the second figure the writer checkpoints
    // itself, so the log stays bounded when the background copy falls behind.
    static constexpr int backgroundPages = 1000;
    static constexpr int writerPages = 16000;

    // After a commit that left the log `pages` long: whether to copy it back now.
    bool copyAfter(int pages);

private:
    int m_nextCopyAt = backgroundPages;
};

// Copies a WAL file's committed pages back into its database on a thread and connection of its
// own, so the connection that writes does not wait on the checkpoint's disk syncs; at the lowest
// priority, so the threads that answer get the cores first. The thread starts at the first request.
class WalCheckpointer
{
public:
    explicit WalCheckpointer(QString filePath);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Called on the writing connection after each of its commits, with the log's length in
    // pages: copies in the background as the schedule says, or on `writer` itself past
    // `writerPages` or when the background connection could not be opened.
    void logCommitted(sqlite3* writer, int pages);

private:
    // Requests made before the checkpoint runs are served by one checkpoint. False when the
    // background connection could not be opened.
    bool request();
    void run();

    CheckpointSchedule m_schedule;   // touched on the writer's thread only
    const QString m_filePath;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stopping = false;
    std::atomic<bool> m_failed = false;
    std::thread m_thread;
};
