#include "cloud_database.h"
#include "network_store_link.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/sync/sync_status_service.h"
#include "core/utils/clock.h"
#include "network_http_client.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity.h"
#include "support/memory_key_value_store.h"
#include "support/served_store_fixture.h"
#include "support/task_probe.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString storeId = QStringLiteral("s1");

// One till of the store: the cloud database client over the network link to the store of
// record at `origin`, and the data layer over it as the composition root wires them.
struct NumberingTill
{
    NumberingTill(Clock& clock, const QUrl& origin, const QString& token, const QString& cache, QVariantMap stored = {})
        : link(std::make_shared<NetworkStoreLink>(
              origin, http, [token]() -> QCoro::Task<std::optional<QString>> { co_return token; }, clock)),
          device(std::move(stored)), appDatabase(clock, CloudDatabase::open(cache, link, clock)),
          activeStore(appDatabase), syncStatus(clock), service(device, clock, appDatabase, activeStore)
    {
        activeStore.setChosenStoreId(storeId);
        TaskProbe<void> connected(connectivity.initialize(network));
        QVERIFY(QTest::qWaitFor([&] { return connected.isDone(); }, 5000));
        OfflineStorageService::Collaborators collaborators;
        collaborators.connectivity = &connectivity;
        collaborators.syncStatus = &syncStatus;
        service.setCollaborators(std::move(collaborators));
    }

    NetworkHttpClient http;
    std::shared_ptr<NetworkStoreLink> link;
    MemoryKeyValueStore device;
    AppDatabase appDatabase;
    ActiveStoreManager activeStore;
    FakeConnectivity network;
    ConnectivityService connectivity;
    SyncStatusService syncStatus;
    OfflineStorageService service;
};

// The fallback lines the tills printed, counted as they come; every line still goes out.
QStringList fallbackLines;
QtMessageHandler passOn = nullptr;

void noteFallbacks(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("Bill counter fallback")))
        fallbackLines.append(message);
    passOn(type, context, message);
}

// Takes numbers one after the other until `end`; `slowest`: the longest one took, in ms.
QCoro::Task<> numberUntil(OfflineStorageService& service, QList<qint64>& numbers, qint64& slowest, QDeadlineTimer end)
{
    while (!end.hasExpired()) {
        QElapsedTimer took;
        took.start();
        numbers.append(co_await service.getNextBillNumber());
        slowest = std::max(slowest, took.elapsed());
    }
}

}  // namespace

// Bill numbers from tills that share one served store of record: never twice while the store
// answers, however fast the tills take them; numbered on the till when it does not.
class TestServedBillNumbers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void initTestCase() { passOn = qInstallMessageHandler(noteFallbacks); }
    void cleanupTestCase() { qInstallMessageHandler(passOn); }
    void init() { fallbackLines.clear(); }

    void eightTillsAsFastAsTheyCanNeverShareANumber()
    {
        ServedStoreFixture served(Clock::system());
        const QString token = served.idTokenFor(storeId, QStringLiteral("owner.s1@quelmo.test"));
        std::vector<std::unique_ptr<NumberingTill>> tills;
        for (int i = 0; i < 8; ++i)
            tills.push_back(std::make_unique<NumberingTill>(Clock::system(), served.origin(), token,
                                                            m_folder.filePath(QStringLiteral("till%1.sqlite").arg(i))));
        std::vector<QList<qint64>> numbers(tills.size());
        qint64 slowest = 0;
        std::vector<TaskProbe<void>> runs;
        const QDeadlineTimer end(20s);
        for (std::size_t i = 0; i < tills.size(); ++i)
            runs.emplace_back(numberUntil(tills[i]->service, numbers[i], slowest, end));
        QVERIFY(QTest::qWaitFor([&] { return std::all_of(runs.begin(), runs.end(), [](auto& r) { return r.isDone(); }); },
                                60000));
        QSet<qint64> all;
        qsizetype taken = 0;
        for (std::size_t i = 0; i < tills.size(); ++i) {
            QVERIFY2(runs[i].hasValue(), qPrintable(runs[i].errorText()));
            QVERIFY2(!numbers[i].isEmpty(), "a till took no number");
            taken += numbers[i].size();
            for (const qint64 number : numbers[i])
                all.insert(number);
        }
        qInfo().noquote() << QStringLiteral("%1 bill numbers in 20 s, the slowest in %2 ms").arg(taken).arg(slowest);
        QCOMPARE(fallbackLines, QStringList());
        QCOMPARE(all.size(), taken);
        // Every number came from the store's counter, one after the other but for the 50 each
        // till's first commit set aside for it to number offline.
        const qint64 setAside = 50 * qint64(tills.size());
        QCOMPARE(*std::min_element(all.begin(), all.end()), qint64(1001));
        QCOMPARE(*std::max_element(all.begin(), all.end()), qint64(1000 + taken + setAside));
        const std::optional<StoredDocument> counter =
            awaitTask(served.cloud().store()->getDocument(QStringLiteral("users/s1/counters/billing")));
        QVERIFY(counter);
        QCOMPARE(counter->data.value("billNumber").toLongLong(), qint64(1000 + taken + setAside));
    }

    // Till B goes offline and keeps selling while till A sells online: B numbers from what its
    // online number set aside, so no number is printed twice. (B stays offline to the end: its
    // reconciling on the way back would outlive the test's HTTP client.)
    void aTillOfflineNeverTakesAnotherTillsNumber()
    {
        ServedStoreFixture served(Clock::system());
        const QString token = served.idTokenFor(storeId, QStringLiteral("owner.s1@quelmo.test"));
        NumberingTill a(Clock::system(), served.origin(), token, m_folder.filePath(QStringLiteral("offA.sqlite")));
        NumberingTill b(Clock::system(), served.origin(), token, m_folder.filePath(QStringLiteral("offB.sqlite")));
        QList<qint64> issued;
        const auto take = [&](NumberingTill& till) { issued.append(awaitTask(till.service.getNextBillNumber())); };
        take(a);
        take(b);
        b.network.change({ConnectivityResult::none});
        for (int sale = 0; sale < 3; ++sale) {
            take(a);
            take(b);
        }
        take(a);
        QCOMPARE(QSet<qint64>(issued.begin(), issued.end()).size(), issued.size());
        QCOMPARE(fallbackLines, QStringList());
    }

    void storeThatDoesNotAnswerGivesTheLocalNumber_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::addColumn<QString>("line");
        QTest::newRow("nothing listens") << false << "^Bill counter fallback \\(offline/timeout\\): the store cannot be reached: ";
        QTest::newRow("connected, no answer")
            << true << "^Bill counter fallback \\(offline/timeout\\): no number from the store within 5 seconds$";
    }
    void storeThatDoesNotAnswerGivesTheLocalNumber()
    {
        QFETCH(bool, listening);
        QFETCH(QString, line);
        FakeClock clock;
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QUrl origin(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
        if (!listening)
            silent.close();
        const QVariantMap stored{{OfflineStorageService::billCounterMirrorKey(QStringLiteral("users/s1")), qint64(1041)}};
        auto till = std::make_unique<NumberingTill>(clock, origin, QStringLiteral("token"),
                                                    m_folder.filePath(QStringLiteral("silent%1.sqlite").arg(listening)),
                                                    stored);
        TaskProbe<qint64> number(till->service.getNextBillNumber());
        for (int step = 0; step < 100 && !number.isDone(); ++step) {
            if (!QTest::qWaitFor([&] { return number.isDone(); }, 20))
                clock.advance(100ms);
        }
        QVERIFY(number.isDone());
        QVERIFY2(number.hasValue(), qPrintable(number.errorText()));
        QCOMPARE(number.value(), qint64(1042));
        QCOMPARE(fallbackLines.size(), 1);
        QVERIFY2(QRegularExpression(line).match(fallbackLines.first()).hasMatch(), qPrintable(fallbackLines.first()));
        // The requests that hung end before their till goes.
        silent.close();
        while (QTcpSocket* socket = silent.nextPendingConnection())
            socket->abort();
        for (const QTcpSocket* socket : silent.findChildren<QTcpSocket*>())
            const_cast<QTcpSocket*>(socket)->abort();
        QTest::qWait(50);
    }
};

QTEST_GUILESS_MAIN(TestServedBillNumbers)
#include "tst_served_bill_numbers.moc"
