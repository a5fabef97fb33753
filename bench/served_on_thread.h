#pragma once
#include "cloud_database.h"
#include "network_store_link.h"

#include "network_http_client.h"

#include "core/data/db/database.h"
#include "core/utils/clock.h"
#include "support/served_store_fixture.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <functional>
#include <memory>

// One object made, used and destroyed on a thread of its own.
template <typename T>
class OnThread
{
public:
    explicit OnThread(const std::function<std::unique_ptr<T>()>& make)
    {
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        there([&] { m_object = make(); });
    }
    ~OnThread()
    {
        there([this] { m_object.reset(); });
        m_thread.quit();
        m_thread.wait();
    }
    // Runs `work` on the object's thread and waits for it.
    void there(const std::function<void()>& work)
    {
        QMetaObject::invokeMethod(&m_anchor, work, Qt::BlockingQueuedConnection);
    }
    T& object() { return *m_object; }

private:
    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<T> m_object;
};

// The served store's local cloud made and run on a thread of its own.
class ServedOnThread : public OnThread<ServedStoreFixture>
{
public:
    ServedOnThread() : OnThread([] { return std::make_unique<ServedStoreFixture>(Clock::system()); }) {}
    ServedStoreFixture& served() { return object(); }
    QString idTokenFor(const QString& uid, const QString& email)
    {
        QString token;
        there([&] { token = served().idTokenFor(uid, email); });
        return token;
    }
};

// A client of the served store, signed in as the owner of the bills' tree.
struct NetworkClient
{
    NetworkClient(const QUrl& origin, const QString& folder, const QString& token)
        : link(std::make_shared<NetworkStoreLink>(
              origin, http, [token]() -> QCoro::Task<std::optional<QString>> { co_return token; }, Clock::system())),
          engine(CloudDatabase::open(folder + "/cache.sqlite", link, Clock::system())), database(engine)
    {
    }
    NetworkHttpClient http;
    std::shared_ptr<NetworkStoreLink> link;
    std::shared_ptr<CloudDatabase> engine;
    Database database;
};
