/*
 * Runs a billing service against the storage engine the class was built with, and checks what ends
 * up in the store. QtTest calls init before every test row and cleanup after it, so each row
 * starts with its own clock, opened store and till, and rows share only the engine. A test
 * prepares data with put or through the service, calls the service, then compares raw documents,
 * query results or the till's write and read counters. The _data functions supply the rows for the
 * test of the same name, often one online and one offline.
 */
#include "core/data/storage/storage_engines.h"
#include "support/database_test_support.h"

#include <QRegularExpression>

// Bill writes, credit sales, the import and the bill reads, on one till.
class TestBillStorage : public QObject
{
    Q_OBJECT
public:
    explicit TestBillStorage(StorageEngine engine) : m_engine(std::move(engine)) {}

private:
    StorageEngine m_engine;
    // Declared before m_till so that it is destroyed after it; the store and the till are both set
    // up with this clock.
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<Till> m_till;

    // The year is fixed and no time zone is passed, so times are in the machine's local zone:
    // local(3, 7, 18) is 7 March 2026, 18:00:00.
    static QDateTime local(int month, int day, int hour = 0, int minute = 0, int second = 0)
    {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute, second));
    }

    // Puts the document straight into the store, without the service. The counter of writes is
    // still expected to be 0 after this in withoutAStoreNothingIsWrittenOrRead.
    void addCustomer(const QString& id, double balance = 0)
    {
        CustomerModel customer;
        customer.id = id;
        customer.name = "Ravi";
        customer.phone = "9876543210";
        customer.balance = balance;
        customer.createdAt = m_clock->now();
        m_till->put("customers/" + id, customer.toFirestore());
    }

    // The customer document must exist, because the result is dereferenced unchecked. A document
    // without a balance field would give 0.
    double balanceOf(const QString& id) { return m_till->read("customers/" + id)->value("balance").toDouble(); }

private slots:
    void init()
    {
        // The clock comes first because both the store and the till are given it. The time is noon
        // on 10 March, the same instant that many of the sample bills carry.
        m_clock = std::make_unique<FakeClock>(Timestamp::fromDateTime(local(3, 10, 12)));
        m_engine.openStore(*m_clock);
        m_till = std::make_unique<Till>(*m_clock, m_engine);
    }
    // The till has to go before the next init replaces the clock it was built with.
    void cleanup() { m_till.reset(); }

    void plainSaleWritesTheBillDocument_data()
    {
        onlineAndOfflineRows();
    }
    void plainSaleWritesTheBillDocument()
    {
        QFETCH(bool, offline);
        const BillModel bill = sampleBill("bill_1", local(3, 10, 12));
        m_till->setOffline(offline);
        m_till->run(m_till->service.saveBillLocally(bill));
        // A missing document becomes an empty map, so it fails the comparison instead of being
        // dereferenced.
        QVERIFY(Values::equal(m_till->read("bills/bill_1").value_or(QVariantMap()), bill.toFirestore()));
        QCOMPARE(m_till->writes, 1);
    }

    // Their coupon use and points are saved with them by the billing service's reward save.
    void billsWithOffersOrPointsAreRefused_data()
    {
        QTest::addColumn<QVariant>("couponId");
        QTest::addColumn<qint64>("points");
        QTest::addColumn<bool>("refused");
        QTest::newRow("coupon") << QVariant("c1") << qint64(0) << true;
        QTest::newRow("points") << QVariant() << qint64(20) << true;
        // The control row: the same bill without coupon or points must pass, which ties the
        // refusal to those two fields.
        QTest::newRow("neither") << QVariant() << qint64(0) << false;
    }
    void billsWithOffersOrPointsAreRefused()
    {
        QFETCH(QVariant, couponId);
        QFETCH(qint64, points);
        QFETCH(bool, refused);
        BillModel bill = sampleBill("bill_1", local(3, 10, 12));
        if (couponId.isValid())
            bill.couponId = couponId.toString();
        bill.loyaltyPoints = points;
        addCustomer("cust_1");
        const QString expected = refused ? QStringLiteral("Bills with offers or points are saved through the billing service.")
                                         : QString();
        // errorOf gives an empty string for a task that succeeds, so one comparison serves both
        // refused and accepted bills.
        QCOMPARE(m_till->errorOf(m_till->service.saveBill(bill)), expected);
        QCOMPARE(m_till->errorOf(m_till->service.saveBillWithUdharAtomic(bill, "cust_1", 40)), expected);
        QCOMPARE(bool(m_till->read("bills/bill_1")), !refused);
        // In the "neither" row the plain save has already stored bill_1 when the credit sale runs,
        // and one transaction is still expected. The check for a repeated credit sale therefore
        // must not treat the mere presence of the bill as proof that the credit was booked.
        QCOMPARE(m_till->readAll("transactions").size(), refused ? 0 : 1);
    }

    void aRetriedSaveLeavesOneBill()
    {
        const BillModel bill = sampleBill("bill_1", local(3, 10, 12));
        m_till->run(m_till->service.saveBill(bill));
        m_till->run(m_till->service.saveBill(bill));
        QCOMPARE(m_till->readAll("bills").size(), 1);
        QCOMPARE(m_till->run(m_till->service.getBillsCount()), qint64(1));
    }

    void creditSaleIsOneBatch_data()
    {
        onlineAndOfflineRows();
    }
    void creditSaleIsOneBatch()
    {
        QFETCH(bool, offline);
        addCustomer("cust_1", 50);
        const BillModel bill = sampleBill("bill_7", local(3, 10, 12), 300, PaymentMethod::udhar);
        m_till->setOffline(offline);
        // The credit may be smaller than the bill: of a total of 300 only 120.5 is owed, so the
        // balance goes from 50 to 170.5 and the transaction carries 120.5.
        m_till->run(m_till->service.saveBillWithUdharAtomic(bill, "cust_1", 120.5));
        // What the till shows at once, from its cache when offline.
        const auto stored = m_till->read("bills/bill_7");
        QVERIFY(stored);
        QCOMPARE(stored->value("creditAmount"), QVariant(120.5));
        QCOMPARE(balanceOf("cust_1"), 170.5);
        const QList<DocumentSnapshot> entries = m_till->readAll("transactions");
        QCOMPARE(entries.size(), 1);
        const auto entry = TransactionModel::fromFirestore(*entries.first().data());
        QVERIFY(entry.ok());
        QCOMPARE(entry->customerId, QStringLiteral("cust_1"));
        QCOMPARE(entry->type, TransactionType::purchase);
        QCOMPARE(entry->amount, 120.5);
        QCOMPARE(entry->billId, std::optional<QString>("bill_7"));
        QCOMPARE(entry->note, std::nullopt);
        QCOMPARE(entry->paymentMode, std::nullopt);
        QCOMPARE(entry->createdAt, m_clock->now());
        QVERIFY(entries.first().data()->contains("note"));   // absent fields are stored as null
        m_till->setOffline(false);
        // Lets a sale made offline reach the store before the balance is read again. It must stay
        // at 170.5; applying the credit a second time would give 291.
        settleEvents(m_till->db());
        QCOMPARE(balanceOf("cust_1"), 170.5);
        QVERIFY(m_till->syncStatus.status().rejectedWrites().isEmpty());
    }

    void aRetriedCreditSaleBooksOnce_data()
    {
        QTest::addColumn<bool>("overlapping");
        QTest::newRow("one after the other") << false;
        QTest::newRow("overlapping") << true;
    }
    void aRetriedCreditSaleBooksOnce()
    {
        QFETCH(bool, overlapping);
        addCustomer("cust_1");
        const BillModel bill = sampleBill("bill_7", local(3, 10, 12), 300, PaymentMethod::udhar);
        // Also an assertion: QtTest fails the test if an announced message never arrives, so the
        // repeat has to be recognised in both rows.
        QTest::ignoreMessage(QtDebugMsg, "Credit sale already saved: bill_7");
        if (overlapping) {
            // Both saves are created before either is waited for, so the second can begin while
            // the first is still under way. Both must end without an error, since a repeat counts
            // as success.
            TaskProbe<void> first(m_till->service.saveBillWithUdharAtomic(bill, "cust_1", 300));
            TaskProbe<void> second(m_till->service.saveBillWithUdharAtomic(bill, "cust_1", 300));
            QVERIFY(QTest::qWaitFor([&] { return first.isDone() && second.isDone(); }, 5000));
            QVERIFY(first.hasValue() && second.hasValue());
        } else {
            m_till->run(m_till->service.saveBillWithUdharAtomic(bill, "cust_1", 300));
            m_till->run(m_till->service.saveBillWithUdharAtomic(bill, "cust_1", 300));
        }
        settleEvents(m_till->db());
        QCOMPARE(m_till->readAll("bills").size(), 1);
        QCOMPARE(m_till->readAll("transactions").size(), 1);
        // A second booking would show here as 600.
        QCOMPARE(balanceOf("cust_1"), 300.0);
    }

    void creditSaleForAnUnknownCustomerWritesNothing_data()
    {
        onlineAndOfflineRows();
    }
    void creditSaleForAnUnknownCustomerWritesNothing()
    {
        QFETCH(bool, offline);
        m_till->setOffline(offline);
        const BillModel bill = sampleBill("bill_7", local(3, 10, 12), 300, PaymentMethod::udhar);
        QCOMPARE(m_till->errorOf(m_till->service.saveBillWithUdharAtomic(bill, "ghost", 300)),
                 QStringLiteral("Customer not found: ghost"));
        m_till->setOffline(false);
        // After an offline attempt this gives any queued write time to arrive, so the checks below
        // also catch a sale that was reported as failed but sent later.
        settleEvents(m_till->db());
        QVERIFY(!m_till->read("bills/bill_7"));
        QVERIFY(m_till->readAll("transactions").isEmpty());
        // A sale that failed can be saved once the customer exists.
        addCustomer("ghost");
        // Uses the same bill id as the failed attempt, so that attempt must not leave anything
        // behind that makes this one look already saved.
        m_till->run(m_till->service.saveBillWithUdharAtomic(bill, "ghost", 300));
        QCOMPARE(balanceOf("ghost"), 300.0);
    }

    void importRunsInWavesOfThreeBatches_data()
    {
        QTest::addColumn<int>("bills");
        QTest::addColumn<QList<qsizetype>>("chunks");   // sizes of the batches, in list order
        // 1234 bills split into 500 + 500 + 234, three batches that fit one wave. 3001 bills make
        // six full batches and one of a single bill, so the waves hold 3, 3 and 1.
        QTest::newRow("1234: one wave") << 1234 << QList<qsizetype>{500, 500, 234};
        QTest::newRow("3001: three waves") << 3001 << QList<qsizetype>{500, 500, 500, 500, 500, 500, 1};
    }
    void importRunsInWavesOfThreeBatches()
    {
        QFETCH(int, bills);
        QFETCH(QList<qsizetype>, chunks);
        QList<BillModel> list;
        for (int i = 0; i < bills; ++i)
            list.append(sampleBill(QString("bill_%1").arg(i, 5, 10, QLatin1Char('0')), local(3, 1).addSecs(i)));
        QList<std::pair<qsizetype, qsizetype>> progress;
        m_till->run(m_till->service.saveBillsBatch(list, [&](qsizetype done, qsizetype total) {
            progress.append({done, total});
        }));
        QCOMPARE(progress.size(), chunks.size());
        qsizetype previous = 0;
        for (const auto& [done, total] : progress) {
            QCOMPARE(total, qsizetype(bills));
            // Batches of one wave may finish in any order, so 234, 734, 1234 is as valid as 500,
            // 1000, 1234. Together with the number of reports and the final figure this fixes the
            // sizes: three reports of 500 or 234 reach 1234 only as two of 500 and one of 234.
            QVERIFY(chunks.contains(done - previous));   // each report adds one finished batch
            previous = done;
        }
        QCOMPARE(progress.last().first, qsizetype(bills));
        // The counter counts documents, not batches: 1234 for the first row, not 3.
        QCOMPARE(m_till->writes, bills);
        QCOMPARE(m_till->run(m_till->service.getImportedCsvBillsCount()), qint64(bills));
        QCOMPARE(m_till->read("bills/bill_00000")->value("importSource"), QVariant("csv"));
    }

    void rangeStreamIncludesTheWholeLastDay()
    {
        // The range ends at 7 March 00:00, yet a bill at 18:00 that day belongs to it. The upper
        // limit is midnight of 8 March inclusive, so "edge" is in and "after", one second later,
        // is out.
        m_till->put("bills/in", sampleBill("in", local(3, 7, 18)).toFirestore());
        m_till->put("bills/edge", sampleBill("edge", local(3, 8)).toFirestore());
        m_till->put("bills/after", sampleBill("after", local(3, 8, 0, 0, 1)).toFirestore());
        m_till->put("bills/before", sampleBill("before", local(2, 28, 23, 59, 59)).toFirestore());
        const QList<QList<BillModel>> values =
            firstValue(m_till->service.billsStream(DateRange{local(3, 1), local(3, 7)}));
        QCOMPARE(values.size(), 1);
        QStringList ids;
        for (const BillModel& bill : values.first())
            ids << bill.id;
        QCOMPARE(ids, (QStringList{"edge", "in"}));   // newest first
    }

    void rangeReadsIncludeBothEnds()
    {
        for (const auto& [id, at] : {std::pair{"start", local(3, 1)}, std::pair{"end", local(3, 7, 23, 59, 59)},
                                     std::pair{"out", local(3, 8)}})
            m_till->put(QString("bills/") + id, sampleBill(id, at).toFirestore());
        // Here the limits are used exactly as given, without stretching the last day as
        // billsStream does with a DateRange. The caller passes 23:59:59 to cover 7 March, and
        // midnight of 8 March stays out.
        const QList<BillModel> bills =
            m_till->run(m_till->service.getCachedBillsInRange(local(3, 1), local(3, 7, 23, 59, 59)));
        QCOMPARE(bills.size(), 2);
        QCOMPARE(bills.at(0).id, QStringLiteral("end"));
        QCOMPARE(bills.at(1).id, QStringLiteral("start"));
        // Only the two matching bills are read, so the range is applied by the query and not by
        // filtering afterwards. Checked before the stream below, which could add reads.
        QCOMPARE(m_till->reads, 2);
        const QList<QList<BillModel>> streamed =
            firstValue(m_till->service.billsInRangeStream(local(3, 1), local(3, 7, 23, 59, 59)));
        QCOMPARE(streamed.value(0).size(), 2);
    }

    void periodTotalsCoverEveryBillOfTheRange()
    {
        QList<BillModel> list;
        double expected = 0;
        for (int i = 0; i < 150; ++i) {
            // Remainders 0, 1 and 2 give cash, upi and udhar 50 bills each. The bills are a minute
            // apart, so the last falls at 02:29 and all stay on 5 March.
            const PaymentMethod method = i % 3 == 0 ? PaymentMethod::cash : i % 3 == 1 ? PaymentMethod::upi : PaymentMethod::udhar;
            BillModel bill = sampleBill(QString("bill_%1").arg(i), local(3, 5).addSecs(60 * i), 10 + i, method);
            bill.totalTax = 1;
            list.append(bill);
            expected += 10 + i;
        }
        // Lies inside the range with a method that has no sum of its own: its 7 counts in the
        // total but not in cash, upi or credit.
        BillModel unknown = sampleBill("bill_unknown", local(3, 5, 23), 7, PaymentMethod::unknown);
        list.append(unknown);
        list.append(sampleBill("bill_other_day", local(3, 6, 0, 0, 1), 999));
        m_till->run(m_till->service.saveBillsBatch(list));
        const BillTotals totals = m_till->run(m_till->service.getBillTotalsInRange(local(3, 5), local(3, 6)));
        // The 150 bills of the loop plus the unknown one; bill_other_day is one second past the
        // end.
        QCOMPARE(totals.count, qint64(151));
        QCOMPARE(totals.total, expected + 7);
        QCOMPARE(totals.cash + totals.upi + totals.credit, expected);
        // Cash bills have i = 0, 3, ..., 147, so their amounts are 10 + 3k for k from 0 to 49: 500
        // + 3 * 1225 = 4175.
        QCOMPARE(totals.cash, 10.0 * 50 + 3 * (49 * 50 / 2));
        QCOMPARE(totals.totalTax, 150.0);
        // The list stream stays capped.
        QCOMPARE(firstValue(m_till->service.billsInRangeStream(local(3, 5), local(3, 6))).value(0).size(), 100);
    }

    void pagesEndWithAnEmptyPage()
    {
        QList<BillModel> list;
        for (int i = 0; i < 50; ++i)
            list.append(sampleBill(QString("bill_%1").arg(i, 2, 10, QLatin1Char('0')), local(3, 1).addSecs(i)));
        m_till->run(m_till->service.saveBillsBatch(list));
        // Clears what the import may have counted, so the 50 below are the reads of the first page
        // alone.
        m_till->reads = 0;
        const auto first = m_till->run(m_till->service.fetchBillsPage());
        QCOMPARE(first.first.size(), 50);
        QCOMPARE(first.first.first().id, QStringLiteral("bill_49"));
        // A full page returns its last document as the cursor even when nothing follows. The end
        // shows only on the next call, which gives an empty page and no cursor.
        QVERIFY(first.second);
        QCOMPARE(first.second->id(), QStringLiteral("bill_00"));
        QCOMPARE(m_till->reads, 50);
        const auto next = m_till->run(m_till->service.fetchBillsPage(50, first.second));
        QVERIFY(next.first.isEmpty());
        QVERIFY(!next.second);
        const auto small = m_till->run(m_till->service.fetchBillsPage(20));
        QCOMPARE(small.first.size(), 20);
        // The cursor itself is excluded: the page of 20 runs from bill_49 to bill_30, so the next
        // one starts at bill_29.
        QCOMPARE(m_till->run(m_till->service.fetchBillsPage(50, small.second)).first.first().id, QStringLiteral("bill_29"));
    }

    void billsStreamReportsSyncFiguresAndPendingIds()
    {
        m_till->run(m_till->service.saveBill(sampleBill("bill_1", local(3, 10))));
        m_till->run(m_till->service.saveBill(sampleBill("bill_2", local(3, 10, 1))));
        const QList<QList<BillModel>> values = firstValue(m_till->service.billsStream());
        QCOMPARE(values.value(0).size(), 2);
        const CollectionSyncStatus bills = m_till->syncStatus.status().collection("bills");
        QCOMPARE(bills.totalCount, 2);
        QCOMPARE(bills.unsyncedCount, 0);   // acknowledged
        // An acknowledged bill is absent from the map, not listed with a value of false.
        QCOMPARE(firstValue(m_till->service.billsSyncStream()).value(0), (QMap<QString, bool>{}));
    }

    void withoutAStoreNothingIsWrittenOrRead()
    {
        // Added while the store is still open, so the credit sale below fails for want of a store
        // and not for an unknown customer.
        addCustomer("cust_1");
        m_till->leaveStore();
        const BillModel bill = sampleBill("bill_1", local(3, 10));
        // A sale must not look saved: each write fails saying why.
        const QString notSaved = QStringLiteral("No store is open, so the bill was not saved.");
        QCOMPARE(m_till->errorOf(m_till->service.saveBill(bill)), notSaved);
        QCOMPARE(m_till->errorOf(m_till->service.saveBillWithUdharAtomic(bill, "cust_1", 10)), notSaved);
        QCOMPARE(m_till->errorOf(m_till->service.saveBillsBatch({bill})),
                 QStringLiteral("No store is open, so the bills were not saved."));
        // An empty list succeeds even with no store open.
        QCOMPARE(m_till->errorOf(m_till->service.saveBillsBatch({})), QString());   // nothing to save
        QCOMPARE(m_till->writes, 0);
        // Reads do not fail as the writes do: they give zero, empty lists or default totals, and
        // the stream still emits one empty list.
        QCOMPARE(m_till->run(m_till->service.getBillsCount()), qint64(0));
        QCOMPARE(m_till->run(m_till->service.getCachedBillsInRange(local(1, 1), local(12, 1))).size(), 0);
        QCOMPARE(m_till->run(m_till->service.getBillTotalsInRange(local(1, 1), local(12, 1))), BillTotals());
        QVERIFY(m_till->run(m_till->service.fetchBillsPage()).first.isEmpty());
        QCOMPARE(firstValue(m_till->service.billsStream()), (QList<QList<BillModel>>{{}}));
        // Back in the store, a look at the bills shows that none of the failed saves was kept for
        // later.
        m_till->returnToStore();
        QCOMPARE(m_till->readAll("bills").size(), 0);
    }

    void unreadableBillFailsTotalsButNotTheStream()
    {
        m_till->put("bills/good", sampleBill("good", local(3, 10)).toFirestore());
        QVariantMap broken = sampleBill("broken", local(3, 10, 1)).toFirestore();
        // Text in place of a number makes this one record unreadable. The totals must then fail,
        // as a sum without it would be too low, while the list can still show the good bill.
        broken.insert("total", "lots");
        m_till->put("bills/broken", broken);
        // The saves passed to errorOf elsewhere return no value, so this coroutine awaits the
        // totals and drops them, letting only the error through.
        QVERIFY(!m_till->errorOf([&]() -> QCoro::Task<> {
                    co_await m_till->service.getBillTotalsInRange(local(3, 1), local(3, 31));
                }()).isEmpty());
        // Must be announced before the stream runs; the test fails if the skipped record is not
        // logged with its path.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^⚠️ Skipping unreadable record users/s1/bills/broken: "));
        QCOMPARE(firstValue(m_till->service.billsStream()).value(0).size(), 1);
    }
};

// QTEST_MAIN would build the class without arguments, which its constructor does not allow, as it
// needs an engine.
STORAGE_TEST_MAIN(TestBillStorage)
#include "tst_bill_storage.moc"
