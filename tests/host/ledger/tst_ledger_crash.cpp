#include "cloud_database.h"

#include "store/cloud_document_store.h"

#include "core/data/db/database.h"
#include "domain/records/transaction_model.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/test_paths.h"

#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// The ledger's writer killed with SIGKILL in the middle of seeded random credits and payments,
// restarted to write more and killed again: once the writes queued in its cache reached the
// store of record, every credit or payment it reported done is there exactly once, none is
// there twice, and every customer's balance equals its credits less its payments.
class LedgerCrashTest : public QObject
{
    Q_OBJECT

private slots:
    void killedWriterKeepsBalancesTheSumOfTheirEntries_data();
    void killedWriterKeepsBalancesTheSumOfTheirEntries();
};

namespace {

qint64 paise(double rupees)
{
    return qRound64(rupees * 100);
}

}  // namespace

void LedgerCrashTest::killedWriterKeepsBalancesTheSumOfTheirEntries_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {3u, 2027u})
        QTest::newRow(QByteArray::number(seed).constData()) << seed;
}

void LedgerCrashTest::killedWriterKeepsBalancesTheSumOfTheirEntries()
{
    QFETCH(quint32, seed);
    QTemporaryDir folder;
    QSet<QString> done;
    for (int round = 0; round < 2; ++round) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(testPath(LEDGER_CRASH_WRITER_PATH),
                     {"write", folder.path(), QString::number(seed + round), QString::number(round)});
        QVERIFY(writer.waitForStarted(5000));
        QByteArray pending;
        // Killed at a seeded point once some of this round's writes are done.
        const int killAfter = 20 + int((seed * 7 + round * 13) % 40);
        int doneThisRound = 0;
        while (doneThisRound < killAfter) {
            QVERIFY2(writer.waitForReadyRead(15000), "the writer stopped saying");
            pending += writer.readAllStandardOutput();
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QStringList words = QString::fromUtf8(pending.left(end)).split(QLatin1Char(' '));
                pending.remove(0, end + 1);
                QCOMPARE(words.value(0), QStringLiteral("done"));
                done.insert(words.value(1));
                ++doneThisRound;
            }
        }
        writer.kill();
        QVERIFY(writer.waitForFinished(5000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
    }

    QProcess drainer;
    drainer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    drainer.start(testPath(LEDGER_CRASH_WRITER_PATH), {"drain", folder.path()});
    QVERIFY(drainer.waitForFinished(30000));
    QCOMPARE(drainer.exitCode(), 0);
    QCOMPARE(drainer.readAllStandardOutput().trimmed(), QByteArray("drained"));

    FakeClock clock;
    auto store = std::make_shared<CloudDocumentStore>(folder.path() + "/store.sqlite", clock);
    const Database database(CloudDatabase::open(folder.path() + "/check.sqlite", store, clock));
    const QuerySnapshot customers = awaitTask(database.collection("users/store1/customers").get());
    const QuerySnapshot entries = awaitTask(database.collection("users/store1/transactions").get());
    QCOMPARE(customers.docs().size(), 4);
    QMap<QString, qint64> sums;
    QSet<QString> booked;
    for (const DocumentSnapshot& document : entries.docs()) {
        const TransactionModel entry = *TransactionModel::fromFirestore(*document.data());
        const QString note = entry.note.value_or(QString());
        QVERIFY2(!booked.contains(note), qPrintable(note + " is booked twice"));
        booked.insert(note);
        sums[entry.customerId] += entry.type == TransactionType::purchase ? paise(entry.amount) : -paise(entry.amount);
    }
    for (const QString& note : done)
        QVERIFY2(booked.contains(note), qPrintable(note + " was reported done and is not in the store"));
    for (const DocumentSnapshot& customer : customers.docs())
        QVERIFY2(paise(customer.data()->value("balance").toDouble()) == sums.value(customer.id()),
                 qPrintable(QStringLiteral("%1: the balance %2 is not its entries' sum %3")
                                .arg(customer.id())
                                .arg(paise(customer.data()->value("balance").toDouble()))
                                .arg(sums.value(customer.id()))));
}

QTEST_GUILESS_MAIN(LedgerCrashTest)
#include "tst_ledger_crash.moc"
