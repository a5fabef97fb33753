#include "cloud_database.h"

#include "store/cloud_document_store.h"

#include "core/data/db/database.h"
#include "core/data/storage/customer_ledger.h"
#include "domain/records/transaction_model.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/served_functions.h"
#include "support/served_store_fixture.h"
#include "support/test_paths.h"

#include "core/services/cloud_function_helper.h"
#include "core/utils/clock.h"
#include "domain/functions/function_contract.h"
#include "domain/loyalty/reward_bill_rules.h"
#include "features/billing/cart_lines.h"
#include "store/document_store_thread.h"

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <vector>

// The ledger's writer killed with SIGKILL in the middle of seeded random bookings (credit,
// payments, balance corrections and a customer's deletion), restarted to write more and killed
// again: once the writes queued in its cache reached the store of record and the deletions it
// was stopped in were finished, every booking it reported done is there exactly once unless its
// customer went, none is there twice, no entry outlives its customer, and every customer's
// balance equals its credits less its payments, in the store and in the cache. On the local cloud, with the loyalty
// handlers' sales, collections and reversals among them and another till's credit sale to the
// customer being deleted, every enrolled customer's points also equal its points entries, no
// entry outlives its customer, and the cache holds what the store does. Each seed is printed;
// KHATA_SEED=<n> runs that one alone.
class LedgerCrashTest : public QObject
{
    Q_OBJECT

private slots:
    void killedWriterKeepsBalancesTheSumOfTheirEntries_data();
    void killedWriterKeepsBalancesTheSumOfTheirEntries();
    void killedServedWriterKeepsPointsTheSumOfTheirEntries_data();
    void killedServedWriterKeepsPointsTheSumOfTheirEntries();
};

namespace {

qint64 paise(double rupees)
{
    return qRound64(rupees * 100);
}

// The writer or the drainer, and the lines it said so far, heard while the event loop runs (the
// local cloud of the served case runs on it too).
class Child
{
public:
    explicit Child(const QStringList& arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] {
            m_typed += m_process.readAllStandardOutput();
            qsizetype end;
            while ((end = m_typed.indexOf('\n')) >= 0) {
                lines.append(QString::fromUtf8(m_typed.left(end)));
                m_typed.remove(0, end + 1);
                if (heard)
                    heard(lines.last());
            }
        });
        m_process.start(testPath(LEDGER_CRASH_WRITER_PATH), arguments);
    }
    ~Child()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Whether it said one line more than `count` within 15 seconds.
    bool saysMoreThan(qsizetype count)
    {
        return QTest::qWaitFor([&] { return lines.size() > count || m_process.state() == QProcess::NotRunning; }, 15000)
               && lines.size() > count;
    }
    bool ends() { return QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, 60000); }
    // SIGKILL, as a power cut would.
    bool kill()
    {
        m_process.kill();
        return ends() && m_process.exitStatus() == QProcess::CrashExit;
    }
    int exitCode() const { return m_process.exitCode(); }

    QStringList lines;
    // Told each line as it comes.
    std::function<void(const QString&)> heard;

private:
    QProcess m_process;
    QByteArray m_typed;
};

QList<quint32> seeds(std::initializer_list<quint32> standing)
{
    const QByteArray chosen = qgetenv("KHATA_SEED");
    return chosen.isEmpty() ? QList<quint32>(standing) : QList<quint32>{chosen.toUInt()};
}

}  // namespace

void LedgerCrashTest::killedWriterKeepsBalancesTheSumOfTheirEntries_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : seeds({3u, 2027u}))
        QTest::newRow(QByteArray::number(seed).constData()) << seed;
}

void LedgerCrashTest::killedWriterKeepsBalancesTheSumOfTheirEntries()
{
    QFETCH(quint32, seed);
    qInfo("seed %u", seed);
    QTemporaryDir folder;
    QMap<QString, QString> done;   // note → customer
    QSet<QString> deleting;
    QSet<QString> deleted;
    int corrected = 0;
    for (int round = 0; round < 2; ++round) {
        Child writer({"write", folder.path(), QString::number(seed + round), QString::number(round)});
        // Killed at a seeded point once some of this round's writes are done.
        const int killAfter = 20 + int((seed * 7 + round * 13) % 40);
        while (writer.lines.size() < killAfter)
            QVERIFY2(writer.saysMoreThan(writer.lines.size()), "the writer stopped saying");
        QVERIFY(writer.kill());
        for (const QString& line : std::as_const(writer.lines)) {
            const QStringList words = line.split(QLatin1Char(' '));
            if (words.value(0) == QLatin1String("deleting")) {
                deleting.insert(words.value(1));
                continue;
            }
            QCOMPARE(words.value(0), QStringLiteral("done"));
            if (words.value(1) == QLatin1String("delete"))
                deleted.insert(words.value(2));
            else if (words.value(1) == QLatin1String("correct"))
                ++corrected;
            else
                done.insert(words.value(1), words.value(2));
        }
    }
    qInfo().noquote() << "done" << done.size() << "corrected" << corrected << "deletions begun" << deleting.size()
                      << "done" << deleted.size();

    Child drainer({"drain", folder.path()});
    QVERIFY(drainer.ends());
    QCOMPARE(drainer.exitCode(), 0);
    QCOMPARE(drainer.lines.value(drainer.lines.size() - 1), QStringLiteral("drained"));

    FakeClock clock;
    auto store = std::make_shared<CloudDocumentStore>(folder.path() + "/store.sqlite", clock);
    const Database database(CloudDatabase::open(folder.path() + "/check.sqlite", store, clock));
    const QuerySnapshot customers = awaitTask(database.collection("users/store1/customers").get());
    const QuerySnapshot entries = awaitTask(database.collection("users/store1/transactions").get());
    QMap<QString, qint64> balances;
    for (const DocumentSnapshot& customer : customers.docs())
        balances.insert(customer.id(), paise(customer.data()->value("balance").toDouble()));
    // Two rounds of three, less the deletions that landed: every one the writer finished, and
    // those it was killed in after their first batch, once the drainer finished them.
    QVERIFY(balances.size() >= 6 - deleting.size() && balances.size() <= 6 - deleted.size());
    for (const QString& customer : std::as_const(deleted))
        QVERIFY2(!balances.contains(customer), qPrintable(customer + " was deleted and is in the store"));
    QMap<QString, qint64> sums;
    QSet<QString> booked;
    for (const DocumentSnapshot& document : entries.docs()) {
        const TransactionModel entry = *TransactionModel::fromFirestore(*document.data());
        QVERIFY2(balances.contains(entry.customerId), qPrintable(document.id() + " is an entry of a customer that is gone"));
        const QString note = entry.note.value_or(QString());
        QVERIFY2(note == CustomerLedger::correctionNote || !booked.contains(note), qPrintable(note + " is booked twice"));
        booked.insert(note);
        sums[entry.customerId] += entry.type == TransactionType::purchase ? paise(entry.amount) : -paise(entry.amount);
    }
    for (auto it = done.cbegin(); it != done.cend(); ++it)
        QVERIFY2(booked.contains(it.key()) || !balances.contains(it.value()),
                 qPrintable(it.key() + " was reported done and is not in the store"));
    for (auto it = balances.cbegin(); it != balances.cend(); ++it)
        QVERIFY2(it.value() == sums.value(it.key()), qPrintable(QStringLiteral("%1: the balance %2 is not its entries' sum %3")
                                                                    .arg(it.key())
                                                                    .arg(it.value())
                                                                    .arg(sums.value(it.key()))));

    // The cache as the drainer read it once the store confirmed it.
    QMap<QString, qint64> cached;
    for (const QString& line : std::as_const(drainer.lines)) {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.value(0) == QLatin1String("balance"))
            cached.insert(words.value(1), words.value(2).toLongLong());
    }
    QCOMPARE(cached, balances);
}

namespace {

// What the writers said of their bookings: the kind and customer of each done, the kind of each
// refused, the customers whose deletion began and those whose deletion is done.
struct Said
{
    QMap<QString, std::pair<QString, QString>> done;
    QMap<QString, QString> refused;
    QSet<QString> deleting;
    QSet<QString> deleted;
};

QList<StoredDocument> storedIn(ServedStoreFixture& served, const QString& collection)
{
    QuerySpec query;
    query.path = QStringLiteral("users/store1/") + collection;
    return awaitTask(served.cloud().store()->runQuery(query));
}

// A credit sale of 240 to `customer`, as another till sends it to "saveRewardBill" in `round`.
QVariantMap creditSaleTo(const QString& customer, int round)
{
    BillModel bill;
    bill.id = QStringLiteral("other_%1_%2").arg(customer).arg(round);
    bill.billNumber = 9001;
    bill.items = {cartLine(QStringLiteral("p1"), 240, 1)};
    bill.subtotal = 240;
    bill.total = 240;
    bill.customerId = customer;
    bill.paymentMethod = PaymentMethod::udhar;
    bill.createdAt = Clock::system().now();
    return {{"storeId", "store1"}, {"bill", bill.toMap()}, {"creditAmount", 240.0}};
}

QString idOf(const StoredDocument& document)
{
    return document.path.section(QLatin1Char('/'), -1);
}

}  // namespace

void LedgerCrashTest::killedServedWriterKeepsPointsTheSumOfTheirEntries_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : seeds({5u, 611u, 40961u}))
        QTest::newRow(QByteArray::number(seed).constData()) << seed;
}

void LedgerCrashTest::killedServedWriterKeepsPointsTheSumOfTheirEntries()
{
    QFETCH(quint32, seed);
    qInfo("seed %u", seed);
    ServedStoreFixture served(Clock::system());
    // A point per 100 spent, a rupee a point, at least 10 points, at most 20 percent; an offer
    // of 10 percent from 500.
    served.put({{"users/store1", {{"shopName", "Spice Route"}, {"status", "active"}, {"ownerUid", "owner1"}}},
                {"users/store1/loyaltySettings/program",
                 {{"enabled", true}, {"spendPerPoint", 100.0}, {"pointValue", 1.0}, {"minimumRedeemPoints", qint64(10)},
                  {"maximumRedeemPercent", 20.0}}},
                {"users/store1/coupons/offer_10",
                 {{"code", "TEN"}, {"type", "percentage"}, {"value", 10.0}, {"minOrderAmount", 500.0},
                  {"usedCount", qint64(0)}, {"isActive", true},
                  {"createdAt", QVariant::fromValue(Clock::system().now())}}}});
    const QString origin = served.origin().toString();
    const QString token = served.idTokenFor(QStringLiteral("owner1"), QStringLiteral("owner1@spice.test"));
    QTemporaryDir folder;
    Said said;
    const CloudFunctionHelper::Transport otherTill = servedFunctions(served.http(), served.origin(), token);
    std::vector<QCoro::Task<QVariantMap>> otherSales;
    std::size_t otherSalesDue = 0;
    QObject otherTillTurn;
    for (int round = 0; round < 2; ++round) {
        Child writer({"write", folder.path(), QString::number(seed + round), QString::number(round), origin, token});
        // Another till sells on credit to the customer a seeded few milliseconds after its deletion
        // begins: before the deletion reads the ledger, while it runs, or once the customer is gone.
        writer.heard = [&, round, delay = int((seed * 31 + round * 17) % 25)](const QString& line) {
            if (!line.startsWith(QLatin1String("deleting ")))
                return;
            const QString customer = line.section(QLatin1Char(' '), 1);
            ++otherSalesDue;
            QTimer::singleShot(delay, &otherTillTurn, [&, customer, round] {
                otherSales.push_back(otherTill(CloudFunctions::saveRewardBill.name, creditSaleTo(customer, round)));
            });
        };
        const int killAfter = 40 + int((seed * 7 + round * 13) % 160);
        while (writer.lines.size() < killAfter)
            QVERIFY2(writer.saysMoreThan(writer.lines.size()),
                     qPrintable(QStringLiteral("seed %1: the writer stopped saying after %2 lines")
                                    .arg(seed)
                                    .arg(writer.lines.size())));
        QVERIFY(writer.kill());
        for (const QString& line : std::as_const(writer.lines)) {
            const QStringList words = line.split(QLatin1Char(' '));
            QVERIFY2(words.value(0) == QLatin1String("done") || words.value(0) == QLatin1String("refused")
                         || words.value(0) == QLatin1String("deleting"),
                     qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(line)));
            if (words.value(0) == QLatin1String("deleting"))
                said.deleting.insert(words.value(1));
            else if (words.value(0) == QLatin1String("refused"))
                said.refused.insert(words.value(2), words.value(1));
            else if (words.value(1) == QLatin1String("delete"))
                said.deleted.insert(words.value(3));
            else
                said.done.insert(words.value(2), {words.value(1), words.value(3)});
        }
    }

    // Booked before the deletion read the ledger, while it ran, or refused once the customer went.
    QVERIFY(QTest::qWaitFor([&] { return otherSales.size() == otherSalesDue; }));
    int otherSalesRefused = 0;
    for (QCoro::Task<QVariantMap>& sale : otherSales) {
        try {
            awaitTask(std::move(sale));
        } catch (const FirebaseFunctionsException& refusal) {
            QCOMPARE(refusal.message(), RewardBillRules::creditNeedsCustomer);
            ++otherSalesRefused;
        }
    }
    QMap<QString, int> kinds;
    for (const auto& [kind, customer] : std::as_const(said.done))
        ++kinds[kind];
    qInfo().noquote() << "done" << kinds << "refused" << said.refused.size() << "deleted" << said.deleted.size()
                      << "other till's sales" << otherSales.size() << "refused" << otherSalesRefused;

    Child drainer({"drain", folder.path(), origin, token});
    QVERIFY(drainer.ends());
    QCOMPARE(drainer.exitCode(), 0);
    QCOMPARE(drainer.lines.value(drainer.lines.size() - 1), QStringLiteral("drained"));

    const auto where = [seed](const QString& text) { return QStringLiteral("seed %1: ").arg(seed) + text; };
    QMap<QString, qint64> balances;
    for (const StoredDocument& customer : storedIn(served, "customers"))
        balances.insert(idOf(customer), paise(customer.data.value("balance").toDouble()));
    QMap<QString, qint64> sums;
    QMap<QString, int> notes;
    QSet<QString> entries;
    for (const StoredDocument& entry : storedIn(served, "transactions")) {
        const QString customer = entry.data.value("customerId").toString();
        QVERIFY2(balances.contains(customer), qPrintable(where(idOf(entry) + " is an entry of a customer that is gone")));
        const qint64 amount = paise(entry.data.value("amount").toDouble());
        sums[customer] += entry.data.value("type").toString() == QLatin1String("purchase") ? amount : -amount;
        ++notes[entry.data.value("note").toString()];
        entries.insert(idOf(entry));
    }
    for (auto it = balances.cbegin(); it != balances.cend(); ++it)
        QVERIFY2(it.value() == sums.value(it.key()),
                 qPrintable(where(QStringLiteral("%1: the balance %2 is not its entries' sum %3")
                                      .arg(it.key())
                                      .arg(it.value())
                                      .arg(sums.value(it.key())))));
    QMap<QString, qint64> points;
    for (const StoredDocument& enrolled : storedIn(served, "loyaltyCustomers"))
        points.insert(idOf(enrolled), enrolled.data.value("points").toLongLong());
    QMap<QString, qint64> pointSums;
    QSet<QString> pointEntries;
    for (const StoredDocument& entry : storedIn(served, "loyaltyLedger")) {
        pointSums[entry.data.value("customerId").toString()] += entry.data.value("points").toLongLong();
        pointEntries.insert(idOf(entry));
    }
    QCOMPARE(points.size(), 6);
    for (auto it = points.cbegin(); it != points.cend(); ++it)
        QVERIFY2(it.value() == pointSums.value(it.key()),
                 qPrintable(where(QStringLiteral("%1: %2 points are not its entries' sum %3")
                                      .arg(it.key())
                                      .arg(it.value())
                                      .arg(pointSums.value(it.key())))));
    QSet<QString> bills;
    for (const StoredDocument& bill : storedIn(served, "bills"))
        bills.insert(idOf(bill));

    static const QRegularExpression bookingNote(QStringLiteral("^r\\d+s\\d+$"));
    for (auto it = notes.cbegin(); it != notes.cend(); ++it)
        QVERIFY2(!bookingNote.match(it.key()).hasMatch() || it.value() == 1, qPrintable(where(it.key() + " is booked twice")));
    for (auto it = said.done.cbegin(); it != said.done.cend(); ++it) {
        const auto& [kind, customer] = it.value();
        const QString key = it.key();
        // A deletion the writer was killed in may have landed, with every entry of the customer.
        const bool gone = said.deleting.contains(customer) && !balances.contains(customer);
        const QString missing = where(QStringLiteral("the %1 %2 was reported done and is not in the store").arg(kind, key));
        if (kind == QLatin1String("credit") || kind == QLatin1String("payment"))
            QVERIFY2(notes.value(key) == (gone ? 0 : 1), qPrintable(missing));
        else if (kind == QLatin1String("collect"))
            QVERIFY2(entries.contains(key) != gone, qPrintable(missing));
        else if (kind == QLatin1String("sale"))
            QVERIFY2(bills.contains(key) && entries.contains("credit_" + key) != gone, qPrintable(missing));
        else if (kind == QLatin1String("cashsale"))
            QVERIFY2(bills.contains(key) && pointEntries.contains("reward_" + key), qPrintable(missing));
        else if (kind == QLatin1String("void"))
            QVERIFY2(pointEntries.contains("reversal_reward_" + key) || pointEntries.contains("reversal_collection_" + key),
                     qPrintable(missing));
    }
    for (auto it = said.refused.cbegin(); it != said.refused.cend(); ++it)
        QVERIFY2(it.value() == QLatin1String("void") || (!bills.contains(it.key()) && !entries.contains(it.key())),
                 qPrintable(where(QStringLiteral("the refused %1 %2 is booked").arg(it.value(), it.key()))));
    for (const QString& customer : std::as_const(said.deleted))
        QVERIFY2(!balances.contains(customer), qPrintable(where(customer + " was deleted and is in the store")));

    // The cache as the drainer read it once the store confirmed it.
    QMap<QString, qint64> cachedBalances;
    QMap<QString, qint64> cachedPoints;
    for (const QString& line : std::as_const(drainer.lines)) {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.value(0) == QLatin1String("balance"))
            cachedBalances.insert(words.value(1), words.value(2).toLongLong());
        else if (words.value(0) == QLatin1String("points"))
            cachedPoints.insert(words.value(1), words.value(2).toLongLong());
    }
    QCOMPARE(cachedBalances, balances);
    QCOMPARE(cachedPoints, points);
}

QTEST_GUILESS_MAIN(LedgerCrashTest)
#include "tst_ledger_crash.moc"
