/*
 * Drives the service's customer, credit, payment and expense calls on one till and checks what
 * ends up stored. The engine comes in through the constructor; before each test a fake clock is
 * set to noon on 10 March 2026, the store is opened with it and a till is built on both. Tests
 * await the service through run or errorOf, then look at the documents through read and readAll
 * and at the till's counters. A test that depends on the order of entries or on the edge of a day
 * has to move the clock itself.
 */
#include "core/data/storage/storage_engines.h"

#include <QRegularExpression>

// Credit customers, their ledger and the shop's expenses, on one till.
class TestLedgerStorage : public QObject
{
    Q_OBJECT
public:
    explicit TestLedgerStorage(StorageEngine engine) : m_engine(std::move(engine)) {}

private:
    // The members are destroyed in reverse order, so the till goes before the clock and the engine
    // it was built with. Keep the till last.
    StorageEngine m_engine;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<Till> m_till;

    // A moment in March 2026 in the machine's own time zone, because the day limits tested below
    // are local midnights and not UTC ones.
    static QDateTime local(int day, int hour = 0, int minute = 0, int second = 0)
    {
        return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second));
    }

    // Takes its creation time from the fake clock, so it can be called only after init has made
    // one. The balance may be negative, which stands for an advance.
    CustomerModel customer(const QString& id, double balance = 0)
    {
        CustomerModel c;
        c.id = id;
        c.name = "Lakshmi";
        c.phone = "9876543210";
        c.balance = balance;
        c.createdAt = m_clock->now();
        return c;
    }

    // Looks at the stored document, not at a model the service returned. The result of the read is
    // dereferenced unchecked, so the customer must exist.
    double balanceOf(const QString& id) { return m_till->read("customers/" + id)->value("balance").toDouble(); }

    // The ledger entries of all customers, oldest first. The sort is not stable and compares
    // nothing but the time, so entries made at the same clock reading come in no fixed order.
    // Tests that pick an entry by position advance the clock before making it.
    QList<TransactionModel> entries()
    {
        QList<TransactionModel> list;
        for (const DocumentSnapshot& d : m_till->readAll("transactions"))
            list.append(TransactionModel::fromFirestore(*d.data()).take());
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.createdAt < b.createdAt; });
        return list;
    }

    // The day text and the timestamp are derived from the same local time, so the two cannot
    // disagree about the day an expense belongs to.
    ExpenseModel expense(const QString& id, const QDateTime& at, double amount)
    {
        ExpenseModel e;
        e.id = id;
        e.amount = amount;
        e.category = ExpenseCategory::supplies;
        e.createdAt = Timestamp::fromDateTime(at);
        e.date = at.toString("yyyy-MM-dd");
        return e;
    }

private slots:
    // The clock has to come first, since both the store and the till are given a reference to it,
    // and the store is opened before the till is built on it.
    void init()
    {
        m_clock = std::make_unique<FakeClock>(Timestamp::fromDateTime(local(10, 12)));
        m_engine.openStore(*m_clock);
        m_till = std::make_unique<Till>(*m_clock, m_engine);
    }
    // The clock is left in place here and replaced by the next init, by which time no till refers
    // to it.
    void cleanup() { m_till.reset(); }

    // Without a note a credit is stored with a fixed text, while a payment takes its mode as the
    // note. A given note replaces either one, and the mode is stored separately for payments
    // alone, so "part" still goes with "cash".
    void notesDefault_data()
    {
        QTest::addColumn<bool>("payment");
        QTest::addColumn<QVariant>("note");   // invalid: none given
        QTest::addColumn<QString>("storedNote");
        QTest::addColumn<QVariant>("storedMode");
        QTest::newRow("credit, no note") << false << QVariant() << "Credit given" << QVariant();
        QTest::newRow("credit with note") << false << QVariant("rice sacks") << "rice sacks" << QVariant();
        QTest::newRow("payment, no note") << true << QVariant() << "cash" << QVariant("cash");
        QTest::newRow("payment with note") << true << QVariant("part") << "part" << QVariant("cash");
    }
    void notesDefault()
    {
        QFETCH(bool, payment);
        QFETCH(QVariant, note);
        QFETCH(QString, storedNote);
        QFETCH(QVariant, storedMode);
        m_till->run(m_till->service.addCustomer(customer("c1")));
        // An invalid variant becomes an absent note. Passing its empty string instead would test
        // an empty note, which is a different input.
        const std::optional<QString> given = note.isValid() ? std::optional(note.toString()) : std::nullopt;
        if (payment)
            m_till->run(m_till->service.recordPaymentAtomic(std::nullopt, std::nullopt, "c1", given, "cash", 10));
        else
            m_till->run(m_till->service.addCreditAtomic("c1", given, 10));
        const QList<TransactionModel> list = entries();
        // The customer starts with a balance of zero and so has no opening entry; the one entry
        // found is the one made above.
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().note, std::optional(storedNote));
        QCOMPARE(list.first().paymentMode.has_value(), storedMode.isValid());
        if (storedMode.isValid())
            QCOMPARE(*list.first().paymentMode, storedMode.toString());
        QCOMPARE(list.first().type, payment ? TransactionType::payment : TransactionType::purchase);
        QCOMPARE(list.first().billId, std::nullopt);
        QCOMPARE(m_till->writes, 3);   // the customer, then the two writes of the batch
    }

    void balanceMovesOnlyByIncrements_data()
    {
        onlineAndOfflineRows();
    }
    // The balance is followed through 100 + 400 - 250 = 250, once before the store is back online
    // and once after. In the offline rows the first check needs the pending changes to be visible
    // locally, and the second shows that sending them neither loses an amount nor applies it
    // twice.
    void balanceMovesOnlyByIncrements()
    {
        QFETCH(bool, offline);
        m_till->run(m_till->service.addCustomer(customer("c1", 100)));
        m_till->setOffline(offline);
        m_till->run(m_till->service.addCreditAtomic("c1", std::nullopt, 400));
        // Puts the payment strictly after the other two entries, which share one clock reading.
        // Without the step its position in the sorted list would be open.
        m_clock->advance(std::chrono::seconds(1));
        m_till->run(m_till->service.recordPaymentAtomic(std::nullopt, std::nullopt, "c1", std::nullopt, "upi", 250));
        // Shown at once, the entry with its balance.
        QCOMPARE(balanceOf("c1"), 250.0);
        const QList<TransactionModel> list = entries();
        QCOMPARE(list.size(), 3);   // the opening balance, the credit, the payment
        QCOMPARE(list.at(2).type, TransactionType::payment);
        QCOMPARE(list.at(2).amount, 250.0);   // stored positive
        m_till->setOffline(false);
        settleEvents(m_till->db());
        QCOMPARE(balanceOf("c1"), 250.0);
        // Checks the kind of the value and not the time: what is stored must read as a timestamp
        // once the changes have settled.
        QVERIFY(m_till->read("customers/c1")->value("updatedAt").canConvert<Timestamp>());
        // The last activity is the latest entry's, set in its batch.
        QCOMPARE(m_till->read("customers/c1")->value("lastTransactionAt").value<Timestamp>(), list.at(2).createdAt);
    }

    void ledgerBatchForAnUnknownCustomerWritesNothing_data()
    {
        onlineAndOfflineRows();
    }
    // No customer is added, so both ledger calls must fail with the same message whether or not
    // the store is online. A half-done batch would show up as an entry without a customer.
    void ledgerBatchForAnUnknownCustomerWritesNothing()
    {
        QFETCH(bool, offline);
        m_till->setOffline(offline);
        QCOMPARE(m_till->errorOf(m_till->service.addCreditAtomic("ghost", std::nullopt, 10)),
                 QStringLiteral("Customer not found: ghost"));
        QCOMPARE(m_till->errorOf(m_till->service.recordPaymentAtomic(std::nullopt, std::nullopt, "ghost", std::nullopt,
                                                                      "cash", 10)),
                 QStringLiteral("Customer not found: ghost"));
        // Back online before looking, so that the checks below are made on a connected store in
        // both rows.
        m_till->setOffline(false);
        QVERIFY(m_till->readAll("transactions").isEmpty());
        QCOMPARE(m_till->writes, 0);
    }

    // A payment that names a bill is refused in every row, and the collection ID decides only
    // which message is given. An empty ID counts as a missing one.
    void creditBillCollectionsAreNotBookedHere_data()
    {
        QTest::addColumn<QVariant>("collectionId");
        QTest::addColumn<QString>("error");
        QTest::newRow("none") << QVariant() << "Allocated collections require a retry-safe collection ID.";
        QTest::newRow("empty") << QVariant("") << "Allocated collections require a retry-safe collection ID.";
        QTest::newRow("given") << QVariant("col_1")
                               << "Collections against a credit bill are recorded through the credit ledger service.";
    }
    void creditBillCollectionsAreNotBookedHere()
    {
        QFETCH(QVariant, collectionId);
        QFETCH(QString, error);
        m_till->run(m_till->service.addCustomer(customer("c1", 500)));
        const std::optional<QString> id = collectionId.isValid() ? std::optional(collectionId.toString()) : std::nullopt;
        // The first argument is the bill and the second the collection ID. The other tests pass
        // neither, which is what makes theirs plain payments on the customer's balance.
        QCOMPARE(m_till->errorOf(m_till->service.recordPaymentAtomic(QString("bill_9"), id, "c1", QString("n"), "upi", 75)),
                 error);
        QCOMPARE(balanceOf("c1"), 500.0);   // nothing booked here
        QCOMPARE(m_till->readAll("transactions").size(), 1);   // the opening balance alone
    }

    // The day begins at local midnight, inclusive. The 100 taken at 23:59:30 belongs to the 9th,
    // the 40 taken at exactly 00:00:00 and the 2.5 taken 20 seconds later belong to the 10th, and
    // the total is 42.5.
    void todayPaymentTotalStartsAtLocalMidnight()
    {
        m_till->run(m_till->service.addCustomer(customer("c1", 1000)));
        m_clock->set(local(9, 23, 59, 30));
        m_till->run(m_till->service.recordPaymentAtomic(std::nullopt, std::nullopt, "c1", std::nullopt, "cash", 100));
        m_clock->set(local(10, 0, 0, 0));
        m_till->run(m_till->service.recordPaymentAtomic(std::nullopt, std::nullopt, "c1", std::nullopt, "cash", 40));
        m_clock->set(local(10, 0, 0, 20));
        m_till->run(m_till->service.recordPaymentAtomic(std::nullopt, std::nullopt, "c1", std::nullopt, "upi", 2.5));
        m_till->run(m_till->service.addCreditAtomic("c1", std::nullopt, 900));   // not a payment
        // The form opened with 1000 and now says 700, so a correction of -300 is booked. It is a
        // payment by type but in the adjustment mode, and counting it would turn 42.5 into 342.5.
        CustomerModel corrected = customer("c1", 700);
        m_till->run(m_till->service.updateCustomerDetails(corrected, 1000));   // an adjustment collects nothing
        // Written past the service, as an entry with a null amount and no payment mode. It must
        // add nothing to the total and must not make the call fail.
        m_till->put("transactions/odd", {{"customerId", "c1"}, {"type", "payment"}, {"amount", QVariant()},
                                         {"createdAt", QVariant::fromValue(m_clock->now())}});
        m_clock->set(local(10, 0, 1));
        m_till->settleLocal();
        // Clears what the set-up has read, so the count below belongs to the total alone.
        m_till->reads = 0;
        QCOMPARE(m_till->run(m_till->service.getTodayPaymentTotal()), 42.5);
        // Four matches the payment entries since midnight: the 40, the 2.5, the correction and the
        // odd one. The credit of 900 is not among them, nor is the payment of the evening before.
        QCOMPARE(m_till->reads, 4);
        // One second into the next day the same entries no longer count, so the day is worked out
        // from the clock at each call.
        m_clock->set(local(11, 0, 0, 1));
        QCOMPARE(m_till->run(m_till->service.getTodayPaymentTotal()), 0.0);
    }

    // The opening balance is booked in the customer's own batch; an advance as a payment, both
    // in the adjustment mode.
    void addBooksTheOpeningBalance_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<int>("entryCount");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("amount");
        QTest::newRow("nothing owed") << 0.0 << 0 << QString() << 0.0;
        QTest::newRow("owing") << 250.5 << 1 << "purchase" << 250.5;
        QTest::newRow("an advance") << -80.0 << 1 << "payment" << 80.0;
    }
    // The sign of the balance chooses the type and the entry keeps the absolute amount: -80 is
    // stored on the customer as it is, but booked as a payment of 80.
    void addBooksTheOpeningBalance()
    {
        QFETCH(double, balance);
        QFETCH(int, entryCount);
        QFETCH(QString, type);
        QFETCH(double, amount);
        m_till->run(m_till->service.addCustomer(customer("c1", balance)));
        QCOMPARE(balanceOf("c1"), balance);
        const QList<TransactionModel> list = entries();
        QCOMPARE(list.size(), entryCount);
        // One write for the customer and one for the opening entry, if there is one. A customer
        // who owes nothing costs a single write and has no last activity.
        QCOMPARE(m_till->writes, 1 + entryCount);
        QCOMPARE(CustomerModel::fromFirestore("c1", *m_till->read("customers/c1"))->lastTransactionAt.has_value(),
                 entryCount > 0);
        // The checks that follow take the first entry, which an empty list does not have.
        if (!entryCount)
            return;
        QCOMPARE(list.first().typeName(), type);
        QCOMPARE(list.first().amount, amount);
        QCOMPARE(list.first().note, std::optional<QString>("Opening balance"));
        QCOMPARE(list.first().paymentMode, std::optional<QString>("adjustment"));
    }

    // An edit names only the details; a changed balance books its difference from what the
    // form opened with, in one batch, over a credit given meanwhile.
    void editBooksTheCorrectionOverConcurrentCredit_data()
    {
        onlineAndOfflineRows();
    }
    // The customer opens with 100 and gets a credit of 50, so 150 is stored when the form is saved
    // with 130. The correction is 130 - 100 = 30 and the result 150 + 30 = 180. Writing the form's
    // 130 as it stands would wipe out the credit.
    void editBooksTheCorrectionOverConcurrentCredit()
    {
        QFETCH(bool, offline);
        CustomerModel opened = customer("c1", 100);
        opened.address = "MG Road";
        m_till->run(m_till->service.addCustomer(opened));
        m_till->run(m_till->service.addCreditAtomic("c1", std::nullopt, 50));
        m_till->setOffline(offline);
        m_clock->advance(std::chrono::seconds(5));
        // Copied from the model as it was before the credit, as a form opened earlier would hold
        // it. The 100 passed to the update below is that same opening balance.
        CustomerModel edited = opened;
        edited.name = "Lakshmi R";
        // A cleared detail has to disappear from the stored document, as checked below. Leaving it
        // out of the update would keep the old address.
        edited.address.reset();
        edited.balance = 130;
        m_till->run(m_till->service.updateCustomerDetails(edited, 100));
        m_till->setOffline(false);
        settleEvents(m_till->db());
        QCOMPARE(balanceOf("c1"), 180.0);
        const QVariantMap stored = *m_till->read("customers/c1");
        QCOMPARE(stored.value("name").toString(), QString("Lakshmi R"));
        QVERIFY(!stored.contains("address"));
        // The clock has not moved since the edit, so the present reading is also the time of the
        // correction entry.
        QCOMPARE(stored.value("lastTransactionAt").value<Timestamp>(), m_clock->now());
        const QList<TransactionModel> list = entries();
        // The opening balance, the credit and the correction. The correction was made five seconds
        // after the other two and is therefore surely the last.
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.last().type, TransactionType::purchase);
        QCOMPARE(list.last().amount, 30.0);
        QCOMPARE(list.last().note, std::optional<QString>("Balance correction"));
        QCOMPARE(list.last().paymentMode, std::optional<QString>("adjustment"));
    }

    // Every entry goes with its customer, however many, in batches of at most 500 writes;
    // another customer's stay.
    void deleteRemovesEveryEntryInBatches()
    {
        // Both customers start at zero and so bring no opening entries, which keeps the counts
        // below to what the test adds itself.
        m_till->run(m_till->service.addCustomer(customer("c1")));
        m_till->run(m_till->service.addCustomer(customer("c2")));
        // 1201 entries fill two batches of 498 and leave 205 for a third (498 + 498 + 205), so
        // both full batches and a partly filled last one are run through. They are put into the
        // store directly, past the ledger calls.
        for (int n = 0; n < 1201; ++n) {
            m_till->put(QString("transactions/t%1").arg(n),
                        {{"customerId", "c1"}, {"type", "purchase"}, {"amount", 1.0},
                         {"createdAt", QVariant::fromValue(m_clock->now())}});
        }
        m_till->run(m_till->service.addCreditAtomic("c2", std::nullopt, 10));
        m_till->deletes = 0;
        m_till->run(m_till->service.deleteCustomer("c1"));
        // The customer with its mark, then 1 + 498, 1 + 498 and 1 + 205 with the mark.
        QCOMPARE(m_till->deletes, 4);
        QVERIFY(!m_till->read("customers/c1"));
        // The mark stands for a deletion still under way, so it must be gone once the last entries
        // are.
        QVERIFY(!m_till->read("deletedCustomers/c1"));
        const QList<TransactionModel> left = entries();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().customerId, QString("c2"));
    }

    // A customer who is gone shows up as one value without content, so a listener hears of it and
    // is not left waiting on a silent stream.
    void customerStreamAfterADeleteYieldsNothing()
    {
        m_till->run(m_till->service.addCustomer(customer("c1")));
        const auto before = firstValue(m_till->service.customerStream("c1"));
        // Reading position 0 through value gives an empty optional when the stream yielded
        // nothing, so the check fails cleanly instead of reaching outside the list.
        QVERIFY(before.value(0).has_value());
        QCOMPARE(before.value(0)->name, QStringLiteral("Lakshmi"));
        m_till->run(m_till->service.deleteCustomer("c1"));
        QCOMPARE(m_till->deletes, 2);   // the customer with its mark, then the mark
        const auto after = firstValue(m_till->service.customerStream("c1"));
        QCOMPARE(after.size(), 1);
        QVERIFY(!after.first().has_value());
        QCOMPARE(m_till->run(m_till->service.getCachedCustomerAsync("c1")), std::nullopt);
    }

    // Each list stream reports its collection's figures as a side effect of being listened to, so
    // the order of the calls below is part of the test: the entries of c1 are shown first and
    // those of c2 after them.
    void listStreamsReportSyncFigures()
    {
        m_till->run(m_till->service.addCustomer(customer("c1")));
        m_till->run(m_till->service.addCustomer(customer("c2")));
        m_till->run(m_till->service.addCreditAtomic("c1", std::nullopt, 10));
        QCOMPARE(firstValue(m_till->service.customersStream()).value(0).size(), 2);
        QCOMPARE(firstValue(m_till->service.customerTransactionsStream("c1")).value(0).size(), 1);
        QCOMPARE(firstValue(m_till->service.customerTransactionsStream("c2")).value(0).size(), 0);
        m_till->run(m_till->service.saveExpense(expense("exp_1", local(10), 70)));
        QCOMPARE(firstValue(m_till->service.expensesStream()).value(0).size(), 1);
        QStringList reported;
        const GlobalSyncStatus status = m_till->syncStatus.status();   // the loop reads into it
        // Each figure is written as unsynced/total, so "customers 0/2" means two customers with
        // nothing waiting to be sent.
        for (const CollectionSyncStatus& figure : status.collections())
            reported << QString("%1 %2/%3").arg(figure.collection).arg(figure.unsyncedCount).arg(figure.totalCount);
        // The entries' figures are those of the last customer shown.
        QCOMPARE(reported, (QStringList{"customers 0/2", "transactions 0/0", "expenses 0/1"}));
        QCOMPARE(firstValue(m_till->service.customersSyncStream()).value(0), (QMap<QString, bool>{}));
        QCOMPARE(firstValue(m_till->service.expensesSyncStream()).value(0), (QMap<QString, bool>{}));
    }

    // The 120 expenses lie an hour apart from midnight on the 1st, the last at 23:00 on the 5th.
    // Two more sit on either side of the limit that a range ending on the 7th has: one at exactly
    // midnight of the 8th, one a second later.
    void expenseStreamsAndTotals()
    {
        for (int i = 0; i < 120; ++i)
            m_till->put(QString("expenses/exp_%1").arg(i, 3, 10, QLatin1Char('0')),
                        expense("x", local(1).addSecs(3600 * i), 10).toFirestore());
        m_till->put("expenses/late", expense("late", local(8, 0, 0), 5).toFirestore());
        m_till->put("expenses/later", expense("later", local(8, 0, 0, 1), 5).toFirestore());
        const auto all = firstValue(m_till->service.expensesStream());
        // Without a range the stream stops at 100 of the 122 expenses, newest first.
        QCOMPARE(all.value(0).size(), 100);
        QCOMPARE(all.value(0).first().id, QStringLiteral("later"));
        const auto week = firstValue(m_till->service.expensesStream(DateRange{local(7), local(7)}));
        QCOMPARE(week.value(0).size(), 1);   // the day ends at the next midnight
        QCOMPARE(week.value(0).first().id, QStringLiteral("late"));
        // The totals are not held to the stream's limit of 100: all 120 expenses count, 120 * 10 =
        // 1200. The two of the 8th lie outside the range.
        const ExpenseTotals totals = m_till->run(m_till->service.getExpenseTotalsInRange(local(1), local(6)));
        QCOMPARE(totals.count, qint64(120));
        QCOMPARE(totals.total, 1200.0);
    }

    // A refusal from the guard becomes the error of the save, and nothing is stored. Once the
    // refusal text is emptied, the same expense goes through.
    void expensesNeedTheCreateRightOnBills()
    {
        m_till->guardRefusal = "You don't have permission to create in Bills.";
        QCOMPARE(m_till->errorOf(m_till->service.saveExpense(expense("exp_1", local(10), 70))),
                 QStringLiteral("You don't have permission to create in Bills."));
        // With no store open as well, the error is still the one about permission, so the guard is
        // asked before the store is looked for.
        m_till->leaveStore();
        QCOMPARE(m_till->errorOf(m_till->service.saveExpense(expense("exp_1", local(10), 70))),
                 QStringLiteral("You don't have permission to create in Bills."));
        const std::pair<QString, PermissionAction> createBills{"/bills", PermissionAction::create};
        // The whole list is compared, so a missing check, an extra one or one for another right
        // would fail here.
        QCOMPARE(m_till->guardChecks, (QList<std::pair<QString, PermissionAction>>{createBills, createBills}));
        m_till->returnToStore();
        QVERIFY(m_till->readAll("expenses").isEmpty());
        m_till->guardRefusal.clear();
        const ExpenseModel saved = expense("exp_1", local(10), 70);
        m_till->run(m_till->service.saveExpense(saved));
        // The stored document must equal the model's own fields, with nothing added on the way.
        // The write count of 1 then shows that the two refused attempts wrote nothing.
        QVERIFY(Values::equal(*m_till->read("expenses/exp_1"), saved.toFirestore()));
        QCOMPARE(m_till->writes, 1);
    }

    // Each change is refused with a message naming what was not done, while the readers answer
    // with an empty value and no error, so a screen can still be built when no store is open.
    void withoutAStoreLedgerWritesNothing()
    {
        m_till->leaveStore();
        QCOMPARE(m_till->errorOf(m_till->service.addCustomer(customer("c1"))),
                 QStringLiteral("No store is open, so the customer was not saved."));
        QCOMPARE(m_till->errorOf(m_till->service.addCreditAtomic("c1", std::nullopt, 10)),
                 QStringLiteral("No store is open, so the credit was not recorded."));
        QCOMPARE(m_till->errorOf(m_till->service.recordPaymentAtomic(std::nullopt, std::nullopt, "c1", std::nullopt,
                                                                     "cash", 10)),
                 QStringLiteral("No store is open, so the payment was not recorded."));
        QCOMPARE(m_till->errorOf(m_till->service.deleteCustomer("c1")),
                 QStringLiteral("No store is open, so the customer was not removed."));
        QCOMPARE(m_till->errorOf(m_till->service.saveExpense(expense("exp_1", local(10), 70))),
                 QStringLiteral("No store is open, so the expense was not saved."));
        QCOMPARE(m_till->writes + m_till->deletes, 0);
        QCOMPARE(m_till->run(m_till->service.getTodayPaymentTotal()), 0.0);
        QCOMPARE(m_till->run(m_till->service.getCachedCustomerAsync("c1")), std::nullopt);
        // One value holding an empty list, as opposed to a stream that yields nothing at all.
        QCOMPARE(firstValue(m_till->service.customersStream()), (QList<QList<CustomerModel>>{{}}));
        QCOMPARE(firstValue(m_till->service.customerStream("c1")).size(), 1);
    }
};

STORAGE_TEST_MAIN(TestLedgerStorage)
#include "tst_ledger_storage.moc"
