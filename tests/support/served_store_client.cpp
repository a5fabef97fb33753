// A headless till for the served store tests: the cloud database client with its own cache
// file, over the network link to a served store of record, driven by JSON lines on standard
// input and reporting JSON lines on standard output. The link can be cut and restored at the
// client's edge, and the program can be killed at any point.
#include "cloud_database.h"
#include "network_http_client.h"
#include "network_store_link.h"

#include "core/data/db/app_field_value.h"
#include "core/data/db/database.h"
#include "core/data/db/query.h"
#include "core/data/db/write_batch.h"
#include "core/utils/clock.h"
#include "support/test_link.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace {

void report(const QJsonObject& event)
{
    const QByteArray line = QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

class Till : public QObject
{
public:
    Till(const QUrl& origin, const QString& token, const QString& cachePath, const QString& store)
        : m_store(store),
          m_network(std::make_shared<NetworkStoreLink>(
              origin, m_http, [token]() -> QCoro::Task<std::optional<QString>> { co_return token; }, Clock::system())),
          m_link(std::make_shared<TestLink>(m_network, Clock::system())),
          m_engine(CloudDatabase::open(cachePath, m_link, Clock::system())),
          m_database(m_engine)
    {
        QObject::connect(m_engine->syncEvents(), &DatabaseSyncEvents::writeRejected, this,
                         [](const WriteRejection& rejection) {
                             report({{"event", "rejected"}, {"writeId", rejection.writeId}, {"message", rejection.message}});
                         });
        QObject::connect(m_engine->syncEvents(), &DatabaseSyncEvents::pendingWritesChanged, this,
                         [](int count) { report({{"event", "pending"}, {"count", count}}); });
    }

    void run(const QJsonObject& command)
    {
        const QString name = command.value("cmd").toString();
        if (name == QLatin1String("write"))
            write(command.value("id").toString(), command.value("order").toBool());
        else if (name == QLatin1String("writeMany"))
            writeMany(command.value("prefix").toString(), command.value("count").toInt());
        else if (name == QLatin1String("listen"))
            listen(command.value("collection").toString());
        else if (name == QLatin1String("cut"))
            m_link->cut();
        else if (name == QLatin1String("restore")) {
            m_link->restore();
            m_engine->reconnect();
        } else if (name == QLatin1String("drain"))
            drain();
        else if (name == QLatin1String("quit"))
            QCoreApplication::quit();
        else
            report({{"event", "error"}, {"message", "unknown command " + name}});
    }

private:
    QString path(const QString& collection, const QString& id) const
    {
        return QStringLiteral("users/%1/%2/%3").arg(m_store, collection, id);
    }

    // A bill (and its order) with the store's count of bills, in one batch.
    void write(const QString& id, bool withOrder)
    {
        WriteBatch batch = m_database.batch();
        batch.set(m_database.doc(path("bills", id)), {{"billId", id}, {"total", 120.5}});
        if (withOrder)
            batch.set(m_database.doc(path("orders", id)), {{"orderId", id}, {"status", "billed"}});
        const QVariant one = AppFieldValue::increment(m_database, qint64(1));
        batch.set(m_database.doc(path("counters", "billing")), {{"bills", one}}, SetOptions::merged());
        committed(batch.commit(), id);
        report({{"event", "queued"}, {"id", id}});
    }

    void writeMany(const QString& prefix, int count)
    {
        for (int i = 0; i < count; ++i)
            write(prefix + QString::number(i), false);
    }

    QCoro::Task<> committed(QCoro::Task<> commit, QString id)
    {
        try {
            co_await std::move(commit);
            report({{"event", "acknowledged"}, {"id", id}});
        } catch (const std::exception& error) {
            report({{"event", "failed"}, {"id", id}, {"message", QString::fromUtf8(error.what())}});
        }
    }

    QCoro::Task<> drain()
    {
        co_await m_database.waitForPendingWrites();
        report({{"event", "drained"}});
    }

    void listen(const QString& collection)
    {
        m_subscriptions.push_back(m_database.collection(QStringLiteral("users/%1/%2").arg(m_store, collection)).snapshots(true).listen(
            this,
            [collection](const QuerySnapshot& snapshot) {
                QJsonArray ids;
                for (const DocumentSnapshot& document : snapshot.docs())
                    ids.append(document.id());
                report({{"event", "snapshot"}, {"collection", collection}, {"ids", ids},
                        {"pending", snapshot.metadata().hasPendingWrites}, {"fromCache", snapshot.metadata().isFromCache}});
            },
            [collection](std::exception_ptr error) {
                QString text;
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& thrown) {
                    text = QString::fromUtf8(thrown.what());
                }
                report({{"event", "listenError"}, {"collection", collection}, {"message", text}});
            }));
    }

    QString m_store;
    NetworkHttpClient m_http;
    std::shared_ptr<NetworkStoreLink> m_network;
    std::shared_ptr<TestLink> m_link;
    std::shared_ptr<CloudDatabase> m_engine;
    Database m_database;
    std::vector<StreamSubscription> m_subscriptions;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"origin", "The served store's origin.", "url"},
                       {"token", "The ID token to call it with.", "token"},
                       {"cache", "This till's cache file.", "file"},
                       {"store", "The store whose records it writes.", "id"}});
    parser.process(app);
    Till till(QUrl(parser.value("origin")), parser.value("token"), parser.value("cache"), parser.value("store"));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, got);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (!line.trimmed().isEmpty())
                till.run(QJsonDocument::fromJson(line).object());
        }
    });
    report({{"event", "ready"}});
    return app.exec();
}
