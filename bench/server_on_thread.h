#pragma once
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <functional>
#include <memory>

// A floor's server on a thread of its own, so the client's thread measures only the client.
// `start` runs on that thread: it makes the server, listens and answers the port.
class ServerOnThread
{
public:
    explicit ServerOnThread(std::function<quint16(std::unique_ptr<QObject>&)> start)
    {
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(&m_anchor, [this, &start] { m_port = start(m_server); }, Qt::BlockingQueuedConnection);
    }
    ~ServerOnThread()
    {
        QMetaObject::invokeMethod(&m_anchor, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }

private:
    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<QObject> m_server;
    quint16 m_port = 0;
};
