#include "features/khata/ledger_store.h"

#include <QRegularExpression>
#include <QTest>

// The day's collected total reads as 0 when its read fails, and says so on the console.
class TestPaymentTotalFailure : public QObject
{
    Q_OBJECT

private slots:
    void failedReadIsLoggedAndZero()
    {
        LedgerStore store;
        store.start();
        store.seed("users/store1/transactions/t1",
                   {{"customerId", "c1"}, {"type", "payment"}, {"amount", 40.0},
                    {"createdAt", QVariant::fromValue(store.clock.now())}});
        QCOMPARE(awaitTask(store.context->offlineStorage().getTodayPaymentTotal()), 40.0);

        store.cloud->failQuery = [](const QString& path) { return path == "users/store1/transactions"; };
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^❌ getTodayPaymentTotal error: .+"));
        QCOMPARE(awaitTask(store.context->offlineStorage().getTodayPaymentTotal()), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestPaymentTotalFailure)
#include "tst_payment_total_failure.moc"
