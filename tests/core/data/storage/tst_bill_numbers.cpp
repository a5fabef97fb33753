#include "core/data/storage/storage_engines.h"

#include "support/task_probe.h"

#include <QRegularExpression>
#include <QSet>

using namespace std::chrono_literals;

// Bill numbers of one store across its tills, online, offline and back.
class TestBillNumbers : public QObject
{
    Q_OBJECT
public:
    explicit TestBillNumbers(StorageEngine engine) : m_engine(std::move(engine)) {}

private:
    StorageEngine m_engine;
    std::unique_ptr<FakeClock> m_clock;

    // Moves the fake clock on, letting what it woke run.
    void advance(std::chrono::seconds by)
    {
        for (std::chrono::seconds passed{0}; passed < by; passed += std::chrono::seconds(1)) {
            m_clock->advance(std::chrono::seconds(1));
            for (int round = 0; round < 5; ++round)
                QCoreApplication::processEvents();
        }
    }

    // The call's end without its value.
    template <typename T>
    static QCoro::Task<> ending(QCoro::Task<T> task)
    {
        co_await task;
    }

    std::unique_ptr<Till> till(QVariantMap stored = {})
    {
        return std::make_unique<Till>(*m_clock, m_engine, std::move(stored));
    }

private slots:
    void init()
    {
        m_clock = std::make_unique<FakeClock>();
        m_engine.openStore(*m_clock);
    }

    void mirrorKeyHashesTheBasePath_data()
    {
        QTest::addColumn<QString>("basePath");
        QTest::addColumn<QString>("key");
        QTest::newRow("store") << "users/abc" << "local_bill_counter_530569608";
        QTest::newRow("zero hash becomes 1") << "" << "local_bill_counter_1";
    }
    void mirrorKeyHashesTheBasePath()
    {
        QFETCH(QString, basePath);
        QFETCH(QString, key);
        QCOMPARE(OfflineStorageService::billCounterMirrorKey(basePath), key);
    }

    // The same commit sets 1002 to 1051 aside for this till to number on its own.
    void firstNumberOfANewStoreIs1001()
    {
        auto t = till();
        QCOMPARE(t->run(t->service.getNextBillNumber()), qint64(1001));
        QCOMPARE(t->counter(), qint64(1051));
        QCOMPARE(t->mirror(), qint64(1001));
        QCOMPARE(t->reads, 1);
        QCOMPARE(t->writes, 1);
        QCOMPARE(t->run(t->service.getNextBillNumber()), qint64(1052));
        t->setOffline(true);
        QTest::ignoreMessage(QtDebugMsg, "Offline bill number: 1002 (will sync when online)");
        QCOMPARE(t->run(t->service.getNextBillNumber()), qint64(1002));
    }

    void offlineContinuesFromTheHigherOfMirrorAndCachedCounter_data()
    {
        QTest::addColumn<qint64>("mirror");
        QTest::addColumn<qint64>("counter");   // 0: no counter document
        QTest::addColumn<qint64>("first");
        QTest::newRow("mirror ahead") << qint64(1007) << qint64(1005) << qint64(1008);
        QTest::newRow("no counter") << qint64(1007) << qint64(0) << qint64(1008);
        QTest::newRow("counter ahead (other tills sold)") << qint64(1007) << qint64(1300) << qint64(1301);
    }
    void offlineContinuesFromTheHigherOfMirrorAndCachedCounter()
    {
        QFETCH(qint64, mirror);
        QFETCH(qint64, counter);
        QFETCH(qint64, first);
        auto t = till({{OfflineStorageService::billCounterMirrorKey("users/s1"), mirror}});
        if (counter > 0)
            t->put("counters/billing", {{"billNumber", counter}});
        t->run(t->db().doc(t->basePath() + "/counters/billing").get());   // seen once, so cached
        t->setOffline(true);
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QString("Offline bill number: %1 (will sync when online)").arg(first)));
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QString("Offline bill number: %1 (will sync when online)").arg(first + 1)));
        QCOMPARE(t->run(t->service.getNextBillNumber()), first);
        QCOMPARE(t->run(t->service.getNextBillNumber()), first + 1);
        QCOMPARE(t->mirror(), first + 1);
        QCOMPARE(t->counter(), counter > 0 ? std::optional<qint64>(counter) : std::nullopt);
        // Back online, the counter is raised over the numbers issued offline.
        t->setOffline(false);
        QTRY_COMPARE(t->counter(), std::max(counter, first + 1));
    }

    void offlineWithNothingKnownGivesALoggedRandomNumber()
    {
        auto t = till();
        t->setOffline(true);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^⚠️ No bill counter known on this device: random bill number \\d+$"));
        const qint64 number = t->run(t->service.getNextBillNumber());
        QVERIFY(number >= 0 && number <= 99999);
        QVERIFY(!t->mirror());
    }

    void reconnectNeverReissuesOfflineNumbers()
    {
        auto t = till({{OfflineStorageService::billCounterMirrorKey("users/s1"), qint64(1007)}});
        t->put("counters/billing", {{"billNumber", qint64(1005)}});
        t->setOffline(true);
        QTest::ignoreMessage(QtDebugMsg, "Offline bill number: 1008 (will sync when online)");
        QTest::ignoreMessage(QtDebugMsg, "Offline bill number: 1009 (will sync when online)");
        QSet<qint64> issued{t->run(t->service.getNextBillNumber()), t->run(t->service.getNextBillNumber())};
        t->setOffline(false);
        const qint64 online = t->run(t->service.getNextBillNumber());
        QCOMPARE(online, qint64(1010));
        QVERIFY(!issued.contains(online));
        QCOMPARE(t->counter(), qint64(1060));   // and 1011 to 1060 set aside
        QCOMPARE(t->mirror(), qint64(1010));
    }

    void reconcileRaisesTheCounterToTheOfflineNumbers_data()
    {
        QTest::addColumn<qint64>("mirror");
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<qint64>("after");
        QTest::newRow("behind: raised") << qint64(1009) << qint64(1005) << qint64(1009);
        QTest::newRow("ahead: left") << qint64(1009) << qint64(1200) << qint64(1200);
    }
    void reconcileRaisesTheCounterToTheOfflineNumbers()
    {
        QFETCH(qint64, mirror);
        QFETCH(qint64, counter);
        QFETCH(qint64, after);
        auto t = till({{OfflineStorageService::billCounterMirrorKey("users/s1"), mirror}});
        t->put("counters/billing", {{"billNumber", counter}});
        if (after != counter)
            QTest::ignoreMessage(QtDebugMsg, qPrintable(QString("✅ Bill counter raised to %1 after offline sales").arg(after)));
        t->run(t->service.reconcileBillCounter());
        QCOMPARE(t->counter(), after);
        // Another till now continues above every number this one issued.
        auto other = till();
        QCOMPARE(other->run(other->service.getNextBillNumber()), after + 1);
    }

    // A till closed (sign-out, another store) while a step of it still waits on the store:
    // the counter step its reconnect started, a sale's numbers or a credit sale. Each ends
    // after the storage has gone, within its limit or past it; a sale's call fails instead of
    // giving a number or a saved bill, and what was already sent still lands.
    void stepsEndAfterTheirStorageGoes_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("travelSeconds");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("counter");
        const QString closed = QStringLiteral("The bill numbers were closed before the step ended.");
        const QString notSaved = QStringLiteral("No store is open, so the bill was not saved.");
        QTest::newRow("reconnect, answered within its limit") << "reconnect" << 1 << QString() << qint64(1009);
        QTest::newRow("reconnect, past its limit") << "reconnect" << 20 << QString() << qint64(1009);
        // Its commit with a new block for this till lands; past the limit none was sent.
        QTest::newRow("next number, answered within its limit") << "next number" << 1 << closed << qint64(1060);
        QTest::newRow("next number, past its limit") << "next number" << 20 << closed << qint64(1005);
        QTest::newRow("three numbers, answered within its limit") << "three numbers" << 1 << closed << qint64(1012);
        QTest::newRow("three numbers, past its limit") << "three numbers" << 20 << closed << qint64(1005);
        QTest::newRow("credit sale, answered within its limit") << "credit sale" << 1 << notSaved << qint64(1005);
        QTest::newRow("credit sale, past its limit") << "credit sale" << 20 << notSaved << qint64(1005);
    }
    void stepsEndAfterTheirStorageGoes()
    {
        QFETCH(QString, call);
        QFETCH(int, travelSeconds);
        QFETCH(QString, error);
        QFETCH(qint64, counter);
        if (!m_engine.setLinkDelays)
            QSKIP("the demo engine has no link");
        auto t = till({{OfflineStorageService::billCounterMirrorKey("users/s1"), qint64(1009)}});
        t->put("counters/billing", {{"billNumber", qint64(1005)}});
        CustomerModel customer;
        customer.id = "c1";
        customer.name = "Ravi";
        t->put("customers/c1", customer.toFirestore());
        FakeConnectivity network;
        ConnectivityService connectivity;
        t->run(connectivity.initialize(network));
        int counted = 0;
        auto closing = std::make_unique<OfflineStorageService>(t->device, *m_clock, t->appDatabase, t->activeStore);
        closing->setUsageCounters({[&counted] { ++counted; }, [&counted] { ++counted; }, {}});
        OfflineStorageService::Collaborators collaborators;
        collaborators.connectivity = &connectivity;
        closing->setCollaborators(std::move(collaborators));
        std::optional<TaskProbe<void>> waiting;
        if (call == "reconnect") {
            network.change({ConnectivityResult::none});
            QCoreApplication::processEvents();
        }
        m_engine.setLinkDelays(t->client, std::chrono::seconds(travelSeconds), 0s);
        if (call == "reconnect")
            network.change({ConnectivityResult::wifi});
        else if (call == "next number")
            waiting.emplace(ending(closing->getNextBillNumber()));
        else if (call == "three numbers")
            waiting.emplace(ending(closing->reserveBillNumbers(3)));
        else
            waiting.emplace(closing->saveBillWithUdharAtomic(sampleBill("b1", QDateTime::currentDateTime(), 120,
                                                                        PaymentMethod::udhar),
                                                             "c1", 120));
        QCoreApplication::processEvents();
        closing.reset();
        if (call == "reconnect" && travelSeconds > 5)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^⚠️ Bill counter reconcile failed: "));
        advance(60s);
        m_engine.setLinkDelays(t->client, 0s, 0s);
        if (waiting) {
            QVERIFY(waiting->isDone());
            QCOMPARE(waiting->errorText(), error);
        }
        QCOMPARE(counted, 0);
        QCOMPARE(t->counter(), counter);
        if (call == "credit sale")
            QVERIFY(t->read("bills/b1"));
    }

    void overlappingCallsOnOneDeviceTakeTurns_data()
    {
        onlineAndOfflineRows();
    }
    void overlappingCallsOnOneDeviceTakeTurns()
    {
        QFETCH(bool, offline);
        auto t = till({{OfflineStorageService::billCounterMirrorKey("users/s1"), qint64(1100)}});
        t->setOffline(offline);
        if (offline)
            for (int n = 1101; n <= 1105; ++n)
                QTest::ignoreMessage(QtDebugMsg, qPrintable(QString("Offline bill number: %1 (will sync when online)").arg(n)));
        std::vector<TaskProbe<qint64>> calls;
        for (int i = 0; i < 5; ++i)
            calls.emplace_back(t->service.getNextBillNumber());
        QVERIFY(QTest::qWaitFor([&] { return std::all_of(calls.begin(), calls.end(), [](auto& c) { return c.isDone(); }); }, 5000));
        QSet<qint64> numbers;
        for (auto& call : calls) {
            QVERIFY2(call.hasValue(), qPrintable(call.errorText()));
            numbers.insert(call.value());
        }
        // Online, the first commit also sets 1102 to 1151 aside for numbering offline.
        const QSet<qint64> expected = offline ? QSet<qint64>{1101, 1102, 1103, 1104, 1105}
                                              : QSet<qint64>{1101, 1152, 1153, 1154, 1155};
        QCOMPARE(numbers, expected);
        QCOMPARE(t->mirror(), offline ? qint64(1105) : qint64(1155));
    }

    void twoTillsOnlineNeverShareANumber()
    {
        auto first = till();
        auto second = till();
        std::vector<TaskProbe<qint64>> calls;
        for (int i = 0; i < 4; ++i) {
            calls.emplace_back(first->service.getNextBillNumber());
            calls.emplace_back(second->service.getNextBillNumber());
        }
        // A till that the other's commit beat tries again after a pause on the clock.
        const auto allDone = [&] { return std::all_of(calls.begin(), calls.end(), [](auto& c) { return c.isDone(); }); };
        for (int step = 0; step < 500 && !allDone(); ++step) {
            if (!QTest::qWaitFor(allDone, 5))
                m_clock->advance(10ms);
        }
        QVERIFY(allDone());
        QSet<qint64> numbers;
        for (auto& call : calls) {
            QVERIFY2(call.hasValue(), qPrintable(call.errorText()));
            numbers.insert(call.value());
        }
        // Each till's first commit also set 50 numbers aside for it alone.
        QCOMPARE(numbers.size(), 8);
        QCOMPARE(*std::min_element(numbers.begin(), numbers.end()), qint64(1001));
        QCOMPARE(*std::max_element(numbers.begin(), numbers.end()), qint64(1108));
        QCOMPARE(first->counter(), qint64(1108));
    }

    // Two tills that have each reached the store once number on their own (one offline while the
    // other sells online, both offline, or the store too slow for one): no number twice, and
    // the store counter stands above every number once both are back.
    void tillsNumberingOnTheirOwnNeverShareANumber_data()
    {
        QTest::addColumn<QString>("alone");
        QTest::newRow("one offline, one online") << "offline";
        QTest::newRow("both offline") << "both offline";
        QTest::newRow("the store too slow for one") << "slow";
    }
    void tillsNumberingOnTheirOwnNeverShareANumber()
    {
        QFETCH(QString, alone);
        if (alone == "slow" && !m_engine.setLinkDelays)
            QSKIP("the demo engine has no link");
        auto a = till();
        auto b = till();
        QList<qint64> issued;
        const auto take = [&](Till& t) {
            TaskProbe<qint64> number(t.service.getNextBillNumber());
            for (int second = 0; second < 30 && !number.isDone(); ++second)
                advance(1s);
            QVERIFY2(number.hasValue(), qPrintable(number.errorText()));
            issued.append(number.value());
        };
        take(*a);
        take(*b);
        if (alone == "slow")
            m_engine.setLinkDelays(b->client, 20s, 0s);
        else
            b->setOffline(true);
        a->setOffline(alone == "both offline");
        for (int sale = 0; sale < 3; ++sale) {
            take(*a);
            take(*b);
        }
        if (alone == "slow") {
            advance(60s);
            m_engine.setLinkDelays(b->client, 0s, 0s);
        }
        a->setOffline(false);
        b->setOffline(false);
        take(*a);
        take(*b);
        QCOMPARE(QSet<qint64>(issued.begin(), issued.end()).size(), issued.size());
        QVERIFY(a->counter().value_or(0) >= *std::max_element(issued.begin(), issued.end()));
    }

    void reserveRanges_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<qint64>("counter");   // 0: none
        QTest::addColumn<qint64>("mirror");    // 0: none
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<qint64>>("numbers");
        QTest::addColumn<qint64>("counterAfter");
        QTest::addColumn<qint64>("mirrorAfter");
        QTest::newRow("online") << false << qint64(1200) << qint64(0) << 3 << QList<qint64>{1201, 1202, 1203}
                                << qint64(1203) << qint64(1203);
        QTest::newRow("online above offline numbers") << false << qint64(1200) << qint64(1250) << 2
                                                      << QList<qint64>{1251, 1252} << qint64(1252) << qint64(1252);
        // Offline ranges reach the counter when the till is back online.
        QTest::newRow("offline, no mirror") << true << qint64(0) << qint64(0) << 3 << QList<qint64>{1001, 1002, 1003}
                                            << qint64(1003) << qint64(1003);
        QTest::newRow("offline from mirror") << true << qint64(0) << qint64(1010) << 2 << QList<qint64>{1011, 1012}
                                             << qint64(1012) << qint64(1012);
        QTest::newRow("zero") << false << qint64(1200) << qint64(0) << 0 << QList<qint64>{} << qint64(1200) << qint64(0);
    }
    void reserveRanges()
    {
        QFETCH(bool, offline);
        QFETCH(qint64, counter);
        QFETCH(qint64, mirror);
        QFETCH(int, count);
        QFETCH(QList<qint64>, numbers);
        QFETCH(qint64, counterAfter);
        QFETCH(qint64, mirrorAfter);
        QVariantMap stored;
        if (mirror > 0)
            stored.insert(OfflineStorageService::billCounterMirrorKey("users/s1"), mirror);
        auto t = till(stored);
        if (counter > 0)
            t->put("counters/billing", {{"billNumber", counter}});
        t->setOffline(offline);
        QCOMPARE(t->run(t->service.reserveBillNumbers(count)), numbers);
        if (offline)
            t->setOffline(false);
        QTRY_COMPARE(t->counter().value_or(0), counterAfter);
        QCOMPARE(t->mirror().value_or(0), mirrorAfter);
    }

    void demoNumbersStartAt3001()
    {
        auto t = till();
        t->appDatabase.beginDemo();
        QCOMPARE(t->run(t->service.getNextBillNumber()), qint64(3001));
        QCOMPARE(t->run(t->service.reserveBillNumbers(2)), (QList<qint64>{3002, 3003}));
        QCOMPARE(t->counter(), qint64(3003));
        QVERIFY(!t->mirror());
    }

    void noStoreGivesShortNumbersAndStoresNothing()
    {
        auto t = till();
        t->leaveStore();
        const qint64 number = t->run(t->service.getNextBillNumber());
        QVERIFY(number >= 0 && number <= 99999);
        QCOMPARE(t->run(t->service.reserveBillNumbers(3)).size(), 3);
        QCOMPARE(t->device.keys(), QStringList());
        QCOMPARE(t->writes, 0);
    }

    // Past the online step's limit with its commit on the way: the till waits for the commit, so
    // the committed number is the one it uses, and another till numbering meanwhile never gets
    // the same one.
    void slowCommitIsWaitedFor()
    {
        if (!m_engine.setLinkDelays)
            QSKIP("the demo engine has no link");
        auto slowTill = till();
        auto quickTill = till();
        QCOMPARE(slowTill->run(slowTill->service.getNextBillNumber()), qint64(1001));
        m_engine.setLinkDelays(slowTill->client, 0s, 20s);
        TaskProbe<qint64> slow(slowTill->service.getNextBillNumber());
        advance(6s);
        QVERIFY(!slow.isDone());
        QCOMPARE(quickTill->run(quickTill->service.getNextBillNumber()), qint64(1052));
        for (int second = 0; second < 120 && !slow.isDone(); ++second)
            advance(1s);
        QVERIFY(slow.isDone());
        QVERIFY2(slow.hasValue(), qPrintable(slow.errorText()));
        QCOMPARE(slow.value(), qint64(1103));
        QCOMPARE(slowTill->mirror(), qint64(1103));
        m_engine.setLinkDelays(slowTill->client, 0s, 0s);
        QCOMPARE(quickTill->counter(), qint64(1103));
    }

    // Past the limit while the counter is still being read, on a till with no numbers set aside
    // (it numbered only offline so far): the local number is issued, and the step, when it
    // reaches the store, takes no number of its own but raises the store's counter to the local
    // one, so other tills do not take it.
    void slowReadFallsBackAndRecordsTheLocalNumber()
    {
        if (!m_engine.setLinkDelays)
            QSKIP("the demo engine has no link");
        auto t = till({{OfflineStorageService::billCounterMirrorKey("users/s1"), qint64(1001)}});
        t->put("counters/billing", {{"billNumber", qint64(1001)}});
        m_engine.setLinkDelays(t->client, 20s, 0s);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Bill counter fallback"));
        TaskProbe<qint64> slow(t->service.getNextBillNumber());
        for (int second = 0; second < 10 && !slow.isDone(); ++second)
            advance(1s);
        QVERIFY(slow.isDone());
        QVERIFY2(slow.hasValue(), qPrintable(slow.errorText()));
        QCOMPARE(slow.value(), qint64(1002));
        advance(60s);
        m_engine.setLinkDelays(t->client, 0s, 0s);
        QCOMPARE(t->counter(), qint64(1002));
        QCOMPARE(t->run(t->service.getNextBillNumber()), qint64(1003));
    }

    // A till numbering locally after its step was given up, while another till takes a number
    // online: the local number is one the till set aside, and the given-up step, reaching the
    // store later, takes no number nobody uses.
    void givenUpStepTakesNoNumberOfItsOwn()
    {
        if (!m_engine.setLinkDelays)
            QSKIP("the demo engine has no link");
        auto slowTill = till();
        auto quickTill = till();
        QCOMPARE(slowTill->run(slowTill->service.getNextBillNumber()), qint64(1001));
        m_engine.setLinkDelays(slowTill->client, 20s, 0s);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Bill counter fallback"));
        TaskProbe<qint64> slow(slowTill->service.getNextBillNumber());
        advance(1s);
        QCOMPARE(quickTill->run(quickTill->service.getNextBillNumber()), qint64(1052));
        for (int second = 0; second < 10 && !slow.isDone(); ++second)
            advance(1s);
        QVERIFY(slow.isDone());
        QCOMPARE(slow.value(), qint64(1002));
        advance(60s);
        QCOMPARE(quickTill->counter(), qint64(1102));
        QCOMPARE(quickTill->run(quickTill->service.getNextBillNumber()), qint64(1103));
    }

    void numbersStayDistinctAcrossAnOfflineOnlineCycle()
    {
        auto t = till();
        QList<qint64> issued;
        issued << t->run(t->service.getNextBillNumber()) << t->run(t->service.getNextBillNumber());
        t->setOffline(true);
        for (int i = 0; i < 3; ++i) {
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Offline bill number: "));
            issued << t->run(t->service.getNextBillNumber());
        }
        issued << t->run(t->service.reserveBillNumbers(2));
        t->setOffline(false);
        issued << t->run(t->service.getNextBillNumber()) << t->run(t->service.reserveBillNumbers(2));
        // Offline from the 50 numbers the first commit set aside, online from the counter.
        QCOMPARE(issued, (QList<qint64>{1001, 1052, 1002, 1003, 1004, 1005, 1006, 1053, 1054, 1055}));
        QCOMPARE(t->counter(), qint64(1055));
    }
};

STORAGE_TEST_MAIN(TestBillNumbers)
#include "tst_bill_numbers.moc"
