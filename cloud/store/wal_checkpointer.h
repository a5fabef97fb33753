#pragma once
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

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

    // Requests made before the checkpoint runs are served by one checkpoint. False when the
    // background connection could not be opened: the caller checkpoints itself then.
    bool request();

private:
    void run();

    const QString m_filePath;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stopping = false;
    std::atomic<bool> m_failed = false;
    std::thread m_thread;
};
