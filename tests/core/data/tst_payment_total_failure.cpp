#include "features/khata/ledger_store.h"

#include <QTest>

// The day's collected total passes a failed read on rather than reading as 0.
class TestPaymentTotalFailure : public QObject
{
    Q_OBJECT

private slots:
    void failedReadIsPassedOn()
    {
        LedgerStore store;
        store.start();
        store.seed("users/store1/transactions/t1",
                   {{"customerId", "c1"}, {"type", "payment"}, {"amount", 40.0},
                    {"createdAt", QVariant::fromValue(store.clock.now())}});
        QCOMPARE(awaitTask(store.context->offlineStorage().getTodayPaymentTotal()), 40.0);

        store.cloud->failQuery = [](const QString& path) { return path == "users/store1/transactions"; };
        bool failed = false;
        try {
            awaitTask(store.context->offlineStorage().getTodayPaymentTotal());
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
    }
};

QTEST_GUILESS_MAIN(TestPaymentTotalFailure)
#include "tst_payment_total_failure.moc"
