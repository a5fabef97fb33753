/*
 * Runs queries against an in-memory demo database seeded with bills and compares the ids they
 * return with fixed lists. Qt Test calls init() before each test function and each data row, so a
 * case starts from the same eleven documents whatever an earlier one changed. Writes go through
 * put() and most queries through read(), which runs the query twice and passes on an answer only
 * when both runs agree. The table-driven test covers bounds, ties and limits on unchanging data;
 * the other tests change documents between queries or while a stream is open.
 */
#include "core/data/db/values.h"
#include "core/data/demo/local_demo_database.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"

#include <QTest>

// Queries ordered by a moment read through the moment index when their conditions allow it.
// Each answer must equal the scan's: the same query with a condition on another field that
// every document meets takes the scan.
namespace {

// Minutes count from a fixed base in milliseconds, so at(2) lies 120000 ms after at(0). The factor
// is widened to qint64 before multiplying, which keeps large minutes from overflowing int.
QVariant at(int minute)
{
    return QVariant::fromValue(Timestamp::fromMilliseconds(1767225600000 + qint64(minute) * 60000));
}

// A text missing from the table gives a value-initialised operator, not an error, so an operator
// used in a new row must be listed here first.
FilterOperator operatorOf(const QString& text)
{
    static const QHash<QString, FilterOperator> operators{
        {">", FilterOperator::IsGreaterThan}, {">=", FilterOperator::IsGreaterThanOrEqualTo},
        {"<", FilterOperator::IsLessThan},    {"<=", FilterOperator::IsLessThanOrEqualTo},
        {"==", FilterOperator::IsEqualTo},    {"!=", FilterOperator::IsNotEqualTo},
        {"in", FilterOperator::WhereIn}};
    return operators.value(text);
}

}

using Minutes = QList<int>;

class TestDemoMomentIndex : public QObject
{
    Q_OBJECT
private:
    // Declared before the engine that is created on it: members are destroyed in reverse order, so
    // the clock outlives m_engine and m_db.
    FakeClock m_clock;
    std::shared_ptr<LocalDemoDatabase> m_engine;
    Database m_db;

    CollectionReference bills() const { return m_db.collection("users/s/bills"); }
    // An invalid QVariant leaves createdAt out, while one holding nullptr is valid and stores a
    // null. The set replaces the whole document, so putting an existing id with no moment removes
    // its field. "kind" is written every time because the scan in read() filters on it.
    void put(const QString& id, const QVariant& createdAt)
    {
        QVariantMap data{{"kind", "bill"}};
        if (createdAt.isValid())
            data.insert("createdAt", createdAt);
        awaitTask(bills().doc(id).set(data));
    }
    // The ids the index answers with, checked against the scan's.
    QStringList read(const Query& query)
    {
        const QStringList indexed = idsOf(awaitTask(query.get()));
        const QStringList scanned = idsOf(awaitTask(query.where("kind", FilterOperator::IsEqualTo, "bill").get()));
        if (indexed != scanned)
            qWarning().noquote() << "index" << indexed << "scan" << scanned;
        // The marker matches no expected list and has one entry, so a disagreement fails the
        // caller's QCOMPARE, even one that checks only the size.
        return indexed == scanned ? indexed : QStringList{"(differs from the scan)"};
    }

private slots:
    void init()
    {
        m_engine = LocalDemoDatabase::create(m_clock);
        m_db = Database(m_engine);
        // Ties at minutes 2 and 5, ids out of time order, one without the field, one null.
        const QList<std::pair<QString, int>> bills{{"b7", 0}, {"b3", 2}, {"b1", 2}, {"b9", 3}, {"b2", 4},
                                                   {"b8", 5}, {"b4", 5}, {"b5", 5}, {"b6", 7}};
        for (const auto& [id, minute] : bills)
            put(id, at(minute));
        put("b0", QVariant());
        put("bn", QVariant::fromValue(nullptr));
    }

    // Minutes in the conditions refer to the moments seeded in init().
    void answersAsTheScanDoes_data()
    {
        QTest::addColumn<QStringList>("conditions");   // operator and minute(s), e.g. ">= 2", "in 2 5"
        QTest::addColumn<bool>("descending");
        QTest::addColumn<int>("limit");                 // -1: none
        QTest::addColumn<QStringList>("ids");
        // The null orders first; the document without the field is left out.
        const QStringList all{"bn", "b7", "b1", "b3", "b9", "b2", "b4", "b5", "b8", "b6"};
        QTest::newRow("ascending, ties by id") << QStringList{} << false << -1 << all;
        QTest::newRow("descending, ties still by id")
            << QStringList{} << true << -1 << QStringList{"b6", "b4", "b5", "b8", "b2", "b9", "b1", "b3", "b7", "bn"};
        QTest::newRow("ascending, limited, the null first") << QStringList{} << false << 2 << QStringList{"bn", "b7"};
        // Three bills share minute 5; the limit keeps b4 and b5 and cuts b8, the last by id.
        QTest::newRow("descending, limit inside a tie") << QStringList{} << true << 3 << QStringList{"b6", "b4", "b5"};
        QTest::newRow("range, newest first")
            << QStringList{">= 2", "< 5"} << true << 50 << QStringList{"b2", "b9", "b1", "b3"};
        QTest::newRow("open bounds") << QStringList{"> 2", "<= 5"} << false << -1
                                     << QStringList{"b9", "b2", "b4", "b5", "b8"};
        QTest::newRow("two lower bounds, the later counts") << QStringList{">= 0", "> 4"} << false << -1
                                                             << QStringList{"b4", "b5", "b8", "b6"};
        // "<= 3" is the tighter bound, so b2 at minute 4 drops out. The null bn is absent too: it
        // orders before the moments but meets no range.
        QTest::newRow("two upper bounds, the earlier counts") << QStringList{"< 7", "<= 3"} << true << -1
                                                               << QStringList{"b9", "b1", "b3", "b7"};
        QTest::newRow("bounds between moments") << QStringList{"> 5", "< 7"} << false << -1 << QStringList{};
        QTest::newRow("crossed bounds") << QStringList{"> 5", "< 2"} << false << -1 << QStringList{};
        QTest::newRow("beyond every moment") << QStringList{">= 8"} << true << -1 << QStringList{};
        QTest::newRow("equal") << QStringList{"== 5"} << false << -1 << QStringList{"b4", "b5", "b8"};
        QTest::newRow("not equal, limited") << QStringList{"!= 5"} << true << 2 << QStringList{"b6", "b2"};
        // No bill lies at minute 9, so that value adds nothing. The results follow the descending
        // order, not the order of the list.
        QTest::newRow("in") << QStringList{"in 2 7 9"} << true << -1 << QStringList{"b6", "b1", "b3"};
    }
    void answersAsTheScanDoes()
    {
        QFETCH(QStringList, conditions);
        QFETCH(bool, descending);
        QFETCH(int, limit);
        QFETCH(QStringList, ids);
        Query query = bills();
        for (const QString& condition : conditions) {
            // "in 2 7 9" splits into four parts; taking the first leaves just the minutes.
            // Operators other than "in" use only the first minute.
            QStringList parts = condition.split(' ');
            const FilterOperator op = operatorOf(parts.takeFirst());
            QVariantList moments;
            for (const QString& minute : parts)
                moments.append(at(minute.toInt()));
            query = query.where("createdAt", op, op == FilterOperator::WhereIn ? QVariant(moments) : moments.first());
        }
        query = query.orderBy("createdAt", descending);
        if (limit >= 0)
            query = query.limit(limit);
        QCOMPARE(read(query), ids);
    }

    // Covers a move, a removal, a field gained or lost, and changes between null and a moment, all
    // on one engine so that each step builds on the last.
    void followsEveryChange()
    {
        const Query newest = bills().orderBy("createdAt", true).limit(3);
        QCOMPARE(read(newest), (QStringList{"b6", "b4", "b5"}));
        put("b4", at(9));                                 // moved to the top
        awaitTask(bills().doc("b6").remove());
        put("b0", at(6));                                 // gains the field
        put("b5", QVariant());                            // loses it
        // b4 is now at minute 9, b0 at 6 and b8 at 5; b6 is gone and b5 no longer has the field.
        QCOMPARE(read(newest), (QStringList{"b4", "b0", "b8"}));
        QCOMPARE(read(bills().orderBy("createdAt")),
                 (QStringList{"bn", "b7", "b1", "b3", "b9", "b2", "b8", "b0", "b4"}));
        put("bn", at(1));                                 // null to a moment
        put("b7", QVariant::fromValue(nullptr));          // a moment to null
        QCOMPARE(read(bills().orderBy("createdAt")),
                 (QStringList{"b7", "bn", "b1", "b3", "b9", "b2", "b8", "b0", "b4"}));
    }

    void aValueOfAnotherKindFallsBackToTheScan()
    {
        const Query newest = bills().orderBy("createdAt", true);
        put("bx", QVariant::fromValue(qint64(5)));
        // Called directly instead of through read(), since the error itself is the expected result
        // here.
        const auto error = errorOf([&] { return newest.get(); });
        QVERIFY(error);
        QVERIFY(error->message().startsWith("Cannot compare local field values "));
        awaitTask(bills().doc("bx").remove());
        // Ten of the eleven seeded bills have the field, b0 being the exception. The query works
        // again once the integer value is gone.
        QCOMPARE(read(newest).size(), 10);
    }

    void streamsSeeTheIndexedOrder()
    {
        SnapshotRecorder<QuerySnapshot> recorder(bills().orderBy("createdAt", true).limit(2).snapshots());
        // The first snapshot must arrive before the write, or the two states could not be told
        // apart.
        QVERIFY(recorder.waitForValues(1));
        QCOMPARE(idsOf(recorder.values().at(0)), (QStringList{"b6", "b4"}));
        // Minute 6 falls between b6 at 7 and b4 at 5, so b10 takes second place and the limit of 2
        // pushes b4 out.
        put("b10", at(6));
        QVERIFY(recorder.waitForValues(2));
        QCOMPARE(idsOf(recorder.values().at(1)), (QStringList{"b6", "b10"}));
    }
};

QTEST_GUILESS_MAIN(TestDemoMomentIndex)
#include "tst_demo_moment_index.moc"
