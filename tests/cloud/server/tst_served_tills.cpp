#include "store/document_store_thread.h"

#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/served_store_fixture.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

// One headless till in a program of its own, with its own cache file.
class TillProcess
{
public:
    TillProcess(QString origin, QString token, QString cache)
        : m_origin(std::move(origin)), m_token(std::move(token)), m_cache(std::move(cache))
    {
    }
    ~TillProcess() { stop(); }

    bool start()
    {
        m_events.clear();
        m_partial.clear();
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/served_store_client"),
                         {"--origin", m_origin, "--token", m_token, "--cache", m_cache, "--store", "ownerA"});
        return m_process->waitForStarted(10000) && waitFor([](const QJsonObject& e) { return e["event"] == "ready"; });
    }

    void send(const QJsonObject& command)
    {
        m_process->write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    }

    // Waits until an event (already seen or coming) matches; false when none did in a minute.
    bool waitFor(const std::function<bool(const QJsonObject&)>& matches)
    {
        for (int round = 0; round < 600; ++round) {
            read();
            for (const QJsonObject& event : std::as_const(m_events)) {
                if (matches(event))
                    return true;
            }
            if (m_process->state() != QProcess::Running)
                return false;
            // The served store answers through this thread's event loop: keep it running.
            QTest::qWait(100);
        }
        return false;
    }

    // The ids of the latest snapshot of a collection.
    QSet<QString> latest(const QString& collection)
    {
        read();
        QSet<QString> ids;
        for (const QJsonObject& event : std::as_const(m_events)) {
            if (event["event"] == "snapshot" && event["collection"] == collection) {
                ids.clear();
                for (const QJsonValue& id : event["ids"].toArray())
                    ids.insert(id.toString());
            }
        }
        return ids;
    }

    int count(const QString& name)
    {
        read();
        return int(std::count_if(m_events.begin(), m_events.end(), [&](const QJsonObject& e) { return e["event"] == name; }));
    }

    QStringList queued()
    {
        read();
        QStringList ids;
        for (const QJsonObject& event : std::as_const(m_events)) {
            if (event["event"] == "queued")
                ids.append(event["id"].toString());
        }
        return ids;
    }

    void kill()
    {
        m_process->kill();   // SIGKILL
        QTest::qWaitFor([this] { return m_process->state() == QProcess::NotRunning; }, 10000);
    }

    void stop()
    {
        if (!m_process || m_process->state() == QProcess::NotRunning)
            return;
        send({{"cmd", "quit"}});
        if (!QTest::qWaitFor([this] { return m_process->state() == QProcess::NotRunning; }, 10000))
            kill();
    }

private:
    void read()
    {
        m_partial += m_process->readAllStandardOutput();
        qsizetype end;
        while ((end = m_partial.indexOf('\n')) >= 0) {
            m_events.append(QJsonDocument::fromJson(m_partial.left(end)).object());
            m_partial.remove(0, end + 1);
        }
    }

    QString m_origin;
    QString m_token;
    QString m_cache;
    std::unique_ptr<QProcess> m_process;
    QList<QJsonObject> m_events;
    QByteArray m_partial;
};

bool holds(const QSet<QString>& ids, const QStringList& wanted)
{
    return std::all_of(wanted.begin(), wanted.end(), [&](const QString& id) { return ids.contains(id); });
}

}  // namespace

// Two tills in two programs on one served store of record.
class TestServedTills : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    std::unique_ptr<ServedStoreFixture> m_served;
    QTemporaryDir m_caches;
    QString m_token;

    std::unique_ptr<TillProcess> till(const QString& name)
    {
        return std::make_unique<TillProcess>(m_served->cloud().origin(), m_token, m_caches.filePath(name + ".sqlite"));
    }

    std::optional<StoredDocument> stored(const QString& path)
    {
        return awaitTask(m_served->cloud().store()->getDocument(path));
    }

    qint64 storedBills(const QString& prefix)
    {
        QuerySpec bills;
        bills.path = "users/ownerA/bills";
        qint64 count = 0;
        for (const StoredDocument& bill : awaitTask(m_served->cloud().store()->runQuery(bills)))
            count += bill.path.section('/', -1).startsWith(prefix) ? 1 : 0;
        return count;
    }

    qint64 counted()
    {
        const std::optional<StoredDocument> counter = stored("users/ownerA/counters/billing");
        return counter ? counter->data.value("bills").toLongLong() : 0;
    }

private slots:
    void init()
    {
        m_served = std::make_unique<ServedStoreFixture>(m_clock);
        m_served->put({{"users/ownerA", {{"shopName", "Annapurna"}}}});
        m_token = m_served->idTokenFor("ownerA", "a@quelmo.test");
    }

    void cleanup() { m_served.reset(); }

    void aBillAndAnOrderOnOneTillAppearOnTheOther()
    {
        const auto first = till("first");
        const auto second = till("second");
        QVERIFY(first->start());
        QVERIFY(second->start());
        second->send({{"cmd", "listen"}, {"collection", "bills"}});
        second->send({{"cmd", "listen"}, {"collection", "orders"}});
        QVERIFY(second->waitFor([](const QJsonObject& e) { return e["event"] == "snapshot" && e["collection"] == "orders"; }));
        first->send({{"cmd", "write"}, {"id", "b1"}, {"order", true}});
        QVERIFY(first->waitFor([](const QJsonObject& e) { return e["event"] == "acknowledged" && e["id"] == "b1"; }));
        QVERIFY(second->waitFor([&](const QJsonObject&) { return second->latest("bills").contains("b1"); }));
        QVERIFY(second->waitFor([&](const QJsonObject&) { return second->latest("orders").contains("b1"); }));
    }

    void aTillCutOffWritesAndBothConvergeWithEveryWriteOnce()
    {
        const auto first = till("first");
        const auto second = till("second");
        QVERIFY(first->start());
        QVERIFY(second->start());
        first->send({{"cmd", "listen"}, {"collection", "bills"}});
        second->send({{"cmd", "listen"}, {"collection", "bills"}});
        QVERIFY(first->waitFor([](const QJsonObject& e) { return e["event"] == "snapshot"; }));
        first->send({{"cmd", "cut"}});
        for (const QString id : {"a1", "a2", "a3"})
            first->send({{"cmd", "write"}, {"id", id}});
        for (const QString id : {"b1", "b2"})
            second->send({{"cmd", "write"}, {"id", id}});
        // Shown on the cut till at once, from its cache.
        QVERIFY(first->waitFor([&](const QJsonObject&) { return holds(first->latest("bills"), {"a1", "a2", "a3"}); }));
        QVERIFY(second->waitFor([](const QJsonObject& e) { return e["event"] == "acknowledged" && e["id"] == "b2"; }));
        QVERIFY(!stored("users/ownerA/bills/a1"));
        first->send({{"cmd", "restore"}});
        first->send({{"cmd", "drain"}});
        QVERIFY(first->waitFor([](const QJsonObject& e) { return e["event"] == "drained"; }));
        const QStringList all{"a1", "a2", "a3", "b1", "b2"};
        QVERIFY(first->waitFor([&](const QJsonObject&) { return first->latest("bills") == QSet<QString>(all.begin(), all.end()); }));
        QVERIFY(second->waitFor([&](const QJsonObject&) { return second->latest("bills") == QSet<QString>(all.begin(), all.end()); }));
        QCOMPARE(counted(), qint64(5));
        QCOMPARE(first->count("rejected") + second->count("rejected"), 0);
    }

    void aTillKilledMidWritesLosesAndDoublesNothing()
    {
        auto first = till("killed");
        QVERIFY(first->start());
        first->send({{"cmd", "writeMany"}, {"prefix", "k"}, {"count", 300}});
        QVERIFY(first->waitFor([&](const QJsonObject&) { return first->queued().size() >= 40; }));
        first->kill();
        const QStringList queued = first->queued();

        first = till("killed");
        QVERIFY(first->start());
        first->send({{"cmd", "drain"}});
        QVERIFY(first->waitFor([](const QJsonObject& e) { return e["event"] == "drained"; }));
        for (const QString& id : queued)
            QVERIFY2(stored("users/ownerA/bills/" + id), qPrintable(id));
        QCOMPARE(counted(), storedBills("k"));
    }
};

QTEST_GUILESS_MAIN(TestServedTills)
#include "tst_served_tills.moc"
