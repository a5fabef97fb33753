/*
 * Sends commits, reads and queries as named callers over network links to one served store, and
 * judges a row both by the error that comes back and, for writes, by what the store then holds.
 * The slots are data-driven, except the one for commit ids: a _data function lists the rows, and
 * the slot of the same name puts documents in place, acts as a caller and checks the outcome. The
 * fixture, its documents and the links last for the whole run, so what one row writes is still
 * there for the next unless it is put back.
 */
#include "network_store_link.h"

#include "store/document_store_thread.h"

#include "core/data/db/field_transform.h"

#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/served_store_fixture.h"
#include "support/store_rules_requests.h"
#include "support/store_rules_table.h"

#include <QTest>
#include <memory>

using StoreRulesTable::isRefusal;
using StoreRulesTable::oneWrite;

// What a caller with a token of their own tries against the served store, through the network
// link the tills use, past what their rights give: each is refused, and what the rights give
// still goes.
class TestServedStoreAttacks : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    // Declared between the clock and the links because members are destroyed in reverse order: the
    // links go first, then the store they talk to, then the clock that both were given.
    std::unique_ptr<ServedStoreFixture> m_served;
    // One link for each caller name, made on first use and kept, so a caller's later requests go
    // out over the same link.
    QHash<QString, std::shared_ptr<NetworkStoreLink>> m_links;

    // The returned reference outlives later insertions into the hash, since a rehash moves the
    // shared pointers and not the links they own.
    NetworkStoreLink& linkOf(const QString& name)
    {
        // For a name not seen before, operator[] inserts a null pointer. Holding it by reference
        // lets the assignment below fill the hash entry itself.
        auto& link = m_links[name];
        if (!link) {
            const StoreRulesTable::Caller& caller = StoreRulesTable::callerNamed(name);
            link = m_served->linkAs(caller.uid, caller.email, m_clock);
        }
        return *link;
    }

    // Empty when the commit went through, otherwise the error it ended with, so a test can tell a
    // refusal from a success without handling exceptions.
    std::optional<DatabaseError> commitAs(const QString& name, const CommitRequest& request)
    {
        return errorOf([&] { return linkOf(name).commit(request); });
    }

    // Reads from the cloud's own store and not through a caller's link, so the check does not
    // depend on what that caller may read. A missing document gives an empty optional, which lets
    // a before and after comparison cover documents that must not come into being.
    std::optional<QVariantMap> stored(const QString& path)
    {
        const std::optional<StoredDocument> document = awaitTask(m_served->cloud().store()->getDocument(path));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }

    // Gives 0 for a missing document, the same value a precondition carries below for a document
    // expected to be missing.
    qint64 versionOf(const QString& path)
    {
        const std::optional<StoredDocument> document = awaitTask(m_served->cloud().store()->getDocument(path));
        return document ? document->version : 0;
    }

private slots:
    // Qt Test runs this once before the other slots, so the seed is put in place a single time and
    // is not restored between rows.
    void initTestCase()
    {
        m_served = std::make_unique<ServedStoreFixture>(m_clock);
        m_served->put(StoreRulesTable::seed());
    }

    void cashierChangesOnlyABillsPaymentAndStatus_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("its total") << "update" << QVariantMap{{"total", 1.0}} << false;
        QTest::newRow("its lines") << "update" << QVariantMap{{"items", QVariantList{}}} << false;
        QTest::newRow("its number") << "merge" << QVariantMap{{"billNumber", qint64(1)}} << false;
        // The dotted key reaches one field inside gstBreakdown, so a rule that looked only for a
        // key named after the whole map would let it by.
        QTest::newRow("its tax, by a field path") << "update" << QVariantMap{{"gstBreakdown.cgst", 0.0}} << false;
        // A set without merge replaces the document, so a total that is merely left out would be
        // lost. That counts as changing it, though the write never names it.
        QTest::newRow("a whole set leaving its total out") << "set" << QVariantMap{{"status", "paid"}} << false;
        QTest::newRow("its payment and status") << "update"
                                                << QVariantMap{{"paymentMethod", "upi"}, {"status", "paid"}} << true;
        // Allowed because it leaves the total as it was: the 250.0 must equal the value that the
        // test puts in place before each row.
        QTest::newRow("the same bill again") << "set" << QVariantMap{{"total", 250.0}} << true;
    }

    void cashierChangesOnlyABillsPaymentAndStatus()
    {
        QFETCH(QString, kind);
        QFETCH(QVariantMap, data);
        QFETCH(bool, allowed);
        const QString bill = QStringLiteral("users/ownerA/bills/b1");
        // Needed before each row, since the owner's update at the end leaves the total at 300.
        // Without it, the row that sets 250 again would be a real change of the total.
        m_served->put({{bill, {{"total", 250.0}}}});
        const WriteOperation write = kind == "update" ? WriteOperation::update(bill, data)
                                                      : WriteOperation::set(bill, data, kind == "merge" ? SetOptions::merged() : SetOptions{});
        const std::optional<DatabaseError> error = commitAs("cashier", oneWrite(write));
        if (allowed) {
            QVERIFY2(!error, error ? qPrintable(error->message()) : "");
            QCOMPARE(stored(bill)->value("total"), QVariant(250.0));
        } else {
            // This check can fail with no error at all, when the write went through, so the
            // message is read only if there is one.
            QVERIFY2(isRefusal(error), error ? qPrintable(error->message()) : "allowed");
            // Compares the whole document, so a stray field left by a refused write shows up as
            // well as a changed total.
            QCOMPARE(*stored(bill), (QVariantMap{{"total", 250.0}}));
        }
        // The store's owner still changes what they like.
        QVERIFY(!commitAs("owner", oneWrite(WriteOperation::update(bill, {{"total", 300.0}}))));
    }

    void preconditionOnAnotherStoresDocumentRefusedAsARead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("exists");
        QTest::newRow("a document there, at its version") << "users/ownerC/products/p1" << true;
        // The document exists but the precondition will say version 0, so it does not hold.
        // Judging it before the read right would give a different answer from the row above and so
        // reveal that the document is there.
        QTest::newRow("a document there, as missing") << "users/ownerC/products/p1" << false;
        QTest::newRow("a missing document there") << "users/ownerC/products/none" << false;
    }

    void preconditionOnAnotherStoresDocumentRefusedAsARead()
    {
        QFETCH(QString, path);
        QFETCH(bool, exists);
        const QString own = QStringLiteral("users/ownerB/products/own1");
        const qint64 before = versionOf(own);
        // The write itself is on the caller's own product, as the commit at the end shows by going
        // through, so the refusal can only come from the precondition.
        CommitRequest probe = oneWrite(WriteOperation::update(own, {{"name", "Probe"}}));
        probe.preconditions.append({path, exists ? versionOf(path) : 0});
        const std::optional<DatabaseError> error = commitAs("another owner", probe);
        // The same refusal whether it exists or not, and at whatever version: nothing is learnt.
        QVERIFY2(isRefusal(error), error ? qPrintable(error->message()) : "allowed");
        // The text is compared in full, with the path the caller sent as its only varying part, so
        // a version or a hint of existence in it would fail the row.
        QCOMPARE(error->message(), QStringLiteral("permission-denied: the caller may not get ") + path);
        // An unchanged version shows that the permitted write was held back along with the refused
        // precondition.
        QCOMPARE(versionOf(own), before);

        // A precondition on what the caller may read is judged as before.
        CommitRequest mine = oneWrite(WriteOperation::update(own, {{"name", "Mine"}}));
        // The version read at the start is still current because the probe did not land, so this
        // precondition holds.
        mine.preconditions.append({own, before});
        QVERIFY(!commitAs("another owner", mine));
    }

    void ownersFindOnlyTheStoresTheyOwn_data()
    {
        QTest::addColumn<QString>("ownerUid");   // empty: no condition
        QTest::addColumn<int>("found");          // -1: refused
        QTest::newRow("their own") << "ownerB" << 1;
        QTest::newRow("another owner's") << "ownerA" << -1;
        QTest::newRow("every store") << "" << -1;
    }

    void ownersFindOnlyTheStoresTheyOwn()
    {
        QFETCH(QString, ownerUid);
        QFETCH(int, found);
        // The second store of ownerA gives the query for another owner's stores something to
        // match, so its refusal cannot be confused with an empty result. The count of 1 for ownerB
        // covers the seed too: a seeded user document with that ownerUid would raise it.
        m_served->put({{"users/storeB2", {{"shopName", "Second"}, {"ownerUid", "ownerB"}}},
                       {"users/storeA2", {{"shopName", "Other"}, {"ownerUid", "ownerA"}}}});
        QuerySpec owned;
        owned.path = QStringLiteral("users");
        // The row with no condition sends a bare query over the collection. It would take in the
        // caller's own store as well, yet it is refused whole and not trimmed to what they may
        // see.
        if (!ownerUid.isEmpty())
            owned.filters.append({FieldPath("ownerUid"), FilterOperator::IsEqualTo, ownerUid});
        NetworkStoreLink& link = linkOf("another owner");
        const std::optional<DatabaseError> error = errorOf([&] { return link.runQuery(owned); });
        if (found < 0) {
            QVERIFY2(isRefusal(error), error ? qPrintable(error->message()) : "allowed");
            return;
        }
        QVERIFY2(!error, error ? qPrintable(error->message()) : "");
        // Asked a second time because errorOf hands back only the error, not the documents.
        const QList<StoredDocument> documents = awaitTask(link.runQuery(owned));
        // Must come before the look at the first document: a mismatch returns from the slot, so
        // first() is not reached on an empty list.
        QCOMPARE(documents.size(), found);
        QCOMPARE(documents.first().path, QStringLiteral("users/storeB2"));
    }

    // A member with their own attendance only reads and writes the records of their own staff
    // id, clocks in at the server's time and closes only their own open record; a correction
    // needs the staff right and carries its trail.
    void attendanceIsEachMembersOwn_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<bool>("allowed");
        // Comes from the same clock that the fixture is given, which is what makes it the server's
        // time for the clock-in rows.
        const QVariant now = QVariant::fromValue(m_clock.now());
        // An hour is 3600 * 1000 * 1000 = 3,600,000,000 microseconds, more than a 32-bit int can
        // hold, hence the LL on the first factor.
        const QVariant hourOld = QVariant::fromValue(Timestamp::fromMicroseconds(m_clock.now().microsecondsSinceEpoch() - 3600LL * 1000 * 1000));
        const QVariantMap clockIn{{"staffId", "m-staff"}, {"staffName", "Ravi"}, {"date", now}, {"clockIn", now},
                                  {"clockOut", QVariant::fromValue(nullptr)}, {"status", "clockedIn"}, {"clockInSource", "staff"}};
        // The refused variants each differ from an accepted record in one respect, so a refusal
        // points at that field and nothing else.
        QVariantMap forAnother = clockIn;
        forAnother.insert("staffId", "m-cashier");
        QVariantMap anHourOld = clockIn;
        anHourOld.insert("clockIn", hourOld);
        const QVariantMap clockOut{{"clockOut", now}, {"status", "clockedOut"}, {"clockOutSource", "staff"}};
        const QVariantMap trail{{"clockIn", hourOld}, {"editedBy", "Meena"}, {"editNote", "Manually corrected"}, {"editedAt", now}};
        const QVariantMap noTrail{{"clockIn", hourOld}};
        QVariantMap noNote = trail;
        noNote.remove("editNote");
        QTest::newRow("reading one's own record") << "staff" << "get" << "mine" << QVariantMap{} << true;
        QTest::newRow("reading another staff member's record") << "staff" << "get" << "theirs" << QVariantMap{} << false;
        QTest::newRow("asking for one's own records") << "staff" << "query own" << "" << QVariantMap{} << true;
        QTest::newRow("asking for everyone's records") << "staff" << "query all" << "" << QVariantMap{} << false;
        QTest::newRow("clocking in") << "staff" << "set" << "new" << clockIn << true;
        QTest::newRow("clocking in for another") << "staff" << "set" << "new" << forAnother << false;
        QTest::newRow("clocking in with a time an hour old") << "staff" << "set" << "new" << anHourOld << false;
        QTest::newRow("clocking out one's own open record") << "staff" << "update" << "mine" << clockOut << true;
        QTest::newRow("clocking out another's record") << "staff" << "update" << "theirs" << clockOut << false;
        // The closed record belongs to the same staff member as the open one, so it is its state
        // and not its owner that gets this refused.
        QTest::newRow("clocking out a closed record") << "staff" << "update" << "closed" << clockOut << false;
        // Carries the complete trail that passes for the manager below, so what is lacking here is
        // the right and not the data.
        QTest::newRow("correcting one's own record") << "staff" << "update" << "mine" << trail << false;
        QTest::newRow("a manager reading another's record") << "manager" << "get" << "theirs" << QVariantMap{} << true;
        QTest::newRow("a manager correcting without the trail") << "manager" << "update" << "theirs" << noTrail << false;
        QTest::newRow("a manager correcting without a note") << "manager" << "update" << "theirs" << noNote << false;
        QTest::newRow("a manager correcting with the trail") << "manager" << "update" << "theirs" << trail << true;
    }

    void attendanceIsEachMembersOwn()
    {
        QFETCH(QString, caller);
        QFETCH(QString, action);
        QFETCH(QString, record);
        QFETCH(QVariantMap, data);
        QFETCH(bool, allowed);
        const QString base = QStringLiteral("users/ownerA/attendance/");
        const QVariant at = QVariant::fromValue(m_clock.now());
        const auto stamped = [&](const char* staffId, const char* status) {
            return QVariantMap{{"staffId", staffId}, {"date", at}, {"clockIn", at}, {"status", status}};
        };
        // Puts the three records back before each row. Otherwise the row that clocks out "mine"
        // would leave it closed for the rows after it.
        m_served->put({{base + "mine", stamped("m-staff", "clockedIn")},
                       {base + "theirs", stamped("m-cashier", "clockedIn")},
                       {base + "closed", stamped("m-staff", "clockedOut")}});
        // Each clock-in makes a record of its own.
        static int made = 0;
        // The static counter lives across rows, so the clock-ins go to new1, new2 and new3. With
        // one shared path, a later clock-in would meet the record made by the first.
        const QString path = base + record + (record == "new" ? QString::number(++made) : QString());
        // Empty for a new record, so the comparison after a refusal then proves that nothing was
        // created.
        const std::optional<QVariantMap> before = stored(path);
        NetworkStoreLink& link = linkOf(caller);
        std::optional<DatabaseError> error;
        if (action == "get") {
            error = errorOf([&] { return link.getDocument(path); });
        } else if (action.startsWith("query")) {
            QuerySpec spec;
            spec.path = QStringLiteral("users/ownerA/attendance");
            // "query all" leaves the filters empty and so asks for the whole collection, while
            // "query own" narrows it to the staff id that the staff caller clocks in with.
            if (action == "query own")
                spec.filters = {FieldFilter{FieldPath(QStringLiteral("staffId")), FilterOperator::IsEqualTo, QStringLiteral("m-staff")}};
            error = errorOf([&] { return link.runQuery(spec); });
        } else {
            const WriteOperation write = action == "set" ? WriteOperation::set(path, data, {}) : WriteOperation::update(path, data);
            error = commitAs(caller, oneWrite(write));
        }
        if (allowed) {
            QVERIFY2(!error, error ? qPrintable(error->message()) : "");
        } else {
            QVERIFY2(isRefusal(error), error ? qPrintable(error->message()) : "allowed");
            QCOMPARE(stored(path), before);
        }
    }

    // The error counters move only by counting, and a member stamps their activity on their own
    // user document, never on the store's or another user's.
    void countsAndActivityStampsAreTheCallersOwn_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<bool>("merged");
        QTest::addColumn<bool>("allowed");
        // Sends the amount to add and not a result, so the new value is worked out from what is
        // stored.
        const auto increment = [](qint64 by) { return QVariant::fromValue(FieldTransform{FieldTransform::Kind::Increment, by}); };
        const QVariant now = QVariant::fromValue(FieldTransform{FieldTransform::Kind::ServerTimestamp, {}});
        const QVariantMap stamp{{"activity", QVariantMap{{"lastActiveAt", now}, {"appVersion", "1.0+1"}, {"platform", "linux"}}}};
        const QString counts = QStringLiteral("error_logs_meta/counts");
        QTest::newRow("counting an error") << counts
                                           << QVariantMap{{"platform", QVariantMap{{"linux", increment(1)}}},
                                                          {"severity", QVariantMap{{"error", increment(1)}}}}
                                           << true << true;
        QTest::newRow("a whole counts replacement") << counts << QVariantMap{{"severity", QVariantMap{{"error", qint64(0)}}}}
                                                    << false << false;
        // One plain value among increments is enough to refuse the write, and the valid increment
        // beside it must not land either.
        QTest::newRow("a counter set among increments")
            << counts << QVariantMap{{"platform", QVariantMap{{"linux", increment(1)}}}, {"severity", QVariantMap{{"error", qint64(0)}}}}
            << true << false;
        // Still an increment in form, but by -100 it would take the stored 7 down to -93, so the
        // kind of transform alone is not enough to pass.
        QTest::newRow("a counter lowered") << counts << QVariantMap{{"severity", QVariantMap{{"error", increment(-100)}}}} << true
                                           << false;
        // The rows all run as the cashier and the same stamp is used in these three, so only the
        // path decides between them.
        QTest::newRow("a member's own activity stamp") << "users/m-cashier" << stamp << true << true;
        QTest::newRow("an activity stamp on the store's document") << "users/ownerA" << stamp << true << false;
        QTest::newRow("an activity stamp on another user's document") << "users/m-staff" << stamp << true << false;
    }

    void countsAndActivityStampsAreTheCallersOwn()
    {
        QFETCH(QString, path);
        QFETCH(QVariantMap, data);
        QFETCH(bool, merged);
        QFETCH(bool, allowed);
        // Restores the error count to 7 for each row, so the result does not depend on how many
        // rows counted before.
        m_served->put({{"error_logs_meta/counts", {{"severity", QVariantMap{{"error", qint64(7)}}}}}});
        const std::optional<QVariantMap> before = stored(path);
        const std::optional<DatabaseError> error =
            commitAs("cashier", oneWrite(WriteOperation::set(path, data, merged ? SetOptions::merged() : SetOptions{})));
        if (allowed) {
            QVERIFY2(!error, error ? qPrintable(error->message()) : "");
        } else {
            QVERIFY2(isRefusal(error), error ? qPrintable(error->message()) : "allowed");
            QCOMPARE(stored(path), before);
        }
        // The one allowed row on this path adds 1 to 7 and gives 8, and a refused one leaves 7.
        // The other paths hold no such counter and are skipped.
        if (path == QLatin1String("error_logs_meta/counts"))
            QCOMPARE(stored(path)->value("severity").toMap().value("error").toLongLong(), allowed ? 8 : 7);
    }

    void commitIdsAreEachCallersOwn()
    {
        const QString id = QStringLiteral("checkout-7");
        // The same id is used for all three commits below, and the last part, the preconditions,
        // is left empty so that none of them can fail on a version.
        const CommitRequest theirs{id, {WriteOperation::set("users/ownerA/products/own1", {{"name", "A"}}, {})}, {}};
        QVERIFY(!commitAs("owner", theirs));

        // Another account's earlier commit under the same id is not this one's.
        const CommitRequest mine{id, {WriteOperation::set("users/ownerB/products/own1", {{"name", "B1"}}, {})}, {}};
        // Awaited directly and not through commitAs, because the test needs the result's
        // alreadyApplied and sequence, which commitAs drops.
        const CommitResult landed = awaitTask(linkOf("another owner").commit(mine));
        QVERIFY(!landed.alreadyApplied);
        QCOMPARE(stored("users/ownerB/products/own1")->value("name"), QVariant("B1"));

        // The same caller's repeat is answered as it landed, and changes nothing.
        const CommitRequest again{id, {WriteOperation::set("users/ownerB/products/own1", {{"name", "B2"}}, {})}, {}};
        const CommitResult repeat = awaitTask(linkOf("another owner").commit(again));
        QVERIFY(repeat.alreadyApplied);
        QCOMPARE(repeat.sequence, landed.sequence);
        QCOMPARE(stored("users/ownerB/products/own1")->value("name"), QVariant("B1"));
    }
};

// Supplies a main with a core application and no GUI, which is enough for an event loop. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestServedStoreAttacks)
#include "tst_served_store_attacks.moc"
