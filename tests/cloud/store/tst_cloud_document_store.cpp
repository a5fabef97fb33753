/*
 * Exercises the cloud document store on a real SQLite file: commits go in through the store, and
 * reads, queries, change listeners and at times a second raw connection show what became of them.
 * Small builders make requests and values, and await turns the store's coroutine answers into
 * plain returns or exceptions. Each test starts on a new file made by init, but the clock is one
 * object for the whole run, so an advance made in one test still holds in the next. Some tests
 * replace the store midway, so that what they read must have come from the file.
 */
#include "store/cloud_document_store.h"
#include "store/document_codec.h"
#include "store/sqlite_connection.h"

#include "core/data/db/field_transform.h"
#include "core/data/db/database_error.h"
#include "core/data/db/timestamp.h"
#include "core/data/db/values.h"
#include "support/fake_clock.h"

#include <QCborValue>
#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The result goes out through pointers because the coroutine's own task is dropped by await. Both
// targets must outlive the coroutine, and exactly one of them is set when it ends.
template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T>* value, std::exception_ptr* error)
{
    try {
        value->emplace(co_await task);
    } catch (...) {
        *error = std::current_exception();
    }
}

// The embedded store answers before its task returns, so a test reads the result at once.
template <typename T>
T await(QCoro::Task<T> task)
{
    // T may be a type without a default constructor, so the result is built in place inside the
    // optional. An empty optional with no error means the coroutine is still suspended.
    std::optional<T> value;
    std::exception_ptr error;
    capture(std::move(task), &value, &error);
    // The exception is thrown again in the caller's frame, so a test can catch DatabaseError
    // around await as if the store were an ordinary function.
    if (error)
        std::rethrow_exception(error);
    // Returning here would leave a suspended coroutine with pointers into this finished frame, so
    // the run is ended instead.
    if (!value)
        qFatal("The store did not answer at once");
    return std::move(*value);
}

// Wraps a field transform as a field value, so it can stand in a document's data beside plain
// values. Delete and ServerTimestamp need no operand and leave it an invalid QVariant.
QVariant cloud(FieldTransform::Kind kind, QVariant operand = {})
{
    return QVariant::fromValue(FieldTransform{kind, std::move(operand)});
}

// A bare literal such as 5 would make a QVariant of int. The qint64 parameter fixes the type,
// which matters where whole variants are compared.
QVariant integer(qint64 value)
{
    return QVariant::fromValue(value);
}

// Builds a commit without preconditions. With the default empty id a commit is applied each time
// it is sent; only a named one is recognised when repeated.
CommitRequest writes(QList<WriteOperation> operations, QString id = {})
{
    return {std::move(id), std::move(operations), {}};
}

// Names only the collection; a test adds its filters, orderings and limit to the returned spec.
QuerySpec collection(const QString& path)
{
    QuerySpec spec;
    spec.path = path;
    return spec;
}

// Keeps the order of the query's answer, so a comparison with a list of paths checks sorting as
// well as membership.
QStringList pathsOf(const QList<StoredDocument>& documents)
{
    QStringList paths;
    for (const StoredDocument& document : documents)
        paths.append(document.path);
    return paths;
}

}  // namespace

class TestCloudDocumentStore : public QObject
{
    Q_OBJECT

private:
    QString filePath() const { return m_dir.filePath(QStringLiteral("store.sqlite")); }

    // Nothing sets the clock back between tests. The "server time" row further down expects the
    // moment the clock starts with, so tests that advance the clock have to stay after it in this
    // class.
    FakeClock m_clock;
    QTemporaryDir m_dir;
    // Members are destroyed in reverse order, so the store goes before the directory that holds
    // its file and before the clock it was built with.
    std::unique_ptr<CloudDocumentStore> m_store;

private slots:
    // Qt Test calls this before every test function and again before every data row, so rows of
    // one test do not see each other's documents.
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The path is the same for every test. Removing the file has to come before the store is
        // built, or the store would open what an earlier run of init left.
        QFile::remove(filePath());
        m_store = std::make_unique<CloudDocumentStore>(filePath(), m_clock);
    }

    // The store is closed first, since its SQLite connection holds the file open. The write-ahead
    // log and shared-memory files beside it are removed too, so that a log of the old database
    // cannot meet a new one.
    void cleanup()
    {
        m_store.reset();
        QFile::remove(filePath());
        QFile::remove(filePath() + QStringLiteral("-wal"));
        QFile::remove(filePath() + QStringLiteral("-shm"));
    }

    // A till drops a write from its queue once the store acknowledged it: the store answers
    // only what a power cut cannot take back.
    void commitsAreOnTheDiskBeforeTheirAnswer()
    {
        // SQLite reports 0 for OFF, 1 for NORMAL and 2 for FULL. With a write-ahead log, NORMAL
        // does not sync the log at each commit, so the latest commits could be lost with the
        // power.
        QCOMPARE(m_store->synchronousSetting(), qint64(2));   // FULL
    }

    void givenDocumentIsStoredAsGiven()
    {
        // The client hands over a whole set already encoded; the write's own data is left empty.
        const QByteArray given = DocumentCodec::encode({{"total", integer(1512)}, {"status", "paid"}});
        // The listener appends to this list by reference, so the list is declared first and the
        // listener is removed before the later checks run.
        QList<StoreChange> seen;
        const quint64 id = m_store->addChangeListener([&seen](const QList<StoreChange>& changes) { seen += changes; });
        // The last list runs parallel to the operations. The bytes at index 0 stand for bills/b1,
        // whose data is empty; the empty entry at index 1 leaves bills/b2 to be encoded from its
        // own data, {"n": 2}.
        CommitRequest request{{},
                              {WriteOperation::set("bills/b1", {}, {}), WriteOperation::set("bills/b2", {{"n", 2}}, {})},
                              {},
                              {given, QByteArray()}};
        await(m_store->commit(request));
        m_store->removeChangeListener(id);
        const auto first = await(m_store->getDocument(QStringLiteral("bills/b1")));
        QVERIFY(first);
        QCOMPARE(first->data.value("total").toLongLong(), 1512);
        QCOMPARE(first->data.value("status").toString(), QString("paid"));
        QCOMPARE(await(m_store->getDocument(QStringLiteral("bills/b2")))->data.value("n").toInt(), 2);
        QCOMPARE(seen.size(), 2);
        // The listener has to get the very bytes that were handed in. A change without data falls
        // back to an empty array, which differs from them and fails here.
        QCOMPARE(seen.at(0).data.value_or(QByteArray()), given);
        // A connection of its own reads the row past the store and the codec. Decoding and
        // encoding again could give an equal document in other bytes, and this comparison would
        // show it.
        SqliteConnection file(filePath());
        const auto stored = file.prepare("SELECT data FROM documents WHERE path = 'bills/b1'");
        QVERIFY(stored->step());
        QCOMPARE(stored->blob(0), given);
    }

    void valuesSurviveReopeningExactly_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("kind");
        QTest::newRow("integer") << integer(5) << int(Values::Kind::Integer);
        // This is 2^53 + 1, the first positive integer a double cannot hold. Passing through a
        // double would turn it into 9007199254740992.
        QTest::newRow("large integer") << integer(9007199254740993) << int(Values::Kind::Integer);
        // A real with a whole value must not come back as an integer, which is why each row names
        // its kind.
        QTest::newRow("integral real") << QVariant(5.0) << int(Values::Kind::Real);
        QTest::newRow("real") << QVariant(0.1) << int(Values::Kind::Real);
        QTest::newRow("null") << QVariant() << int(Values::Kind::Null);
        QTest::newRow("bool") << QVariant(true) << int(Values::Kind::Boolean);
        QTest::newRow("text") << QVariant(QStringLiteral("₹ पनीर")) << int(Values::Kind::Text);
        // The length is given because the first byte is zero; without it the array would end there
        // and be empty.
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\xff", 2)) << int(Values::Kind::Bytes);
        // The last three digits, 456, are microseconds, which a time kept in milliseconds would
        // lose.
        QTest::newRow("timestamp") << QVariant::fromValue(Timestamp::fromMicroseconds(1797304564123456))
                                   << int(Values::Kind::Timestamp);
        QTest::newRow("nested") << QVariant(QVariantMap{{"a", QVariantList{integer(1), 2.0, QVariantMap{{"b", "c"}}}}})
                                << int(Values::Kind::Map);
    }

    void valuesSurviveReopeningExactly()
    {
        QFETCH(QVariant, value);
        QFETCH(int, kind);
        await(m_store->commit(writes({WriteOperation::set("bills/b1", {{"v", value}}, {})})));
        // The new store is built before the assignment destroys the old one, so both have the file
        // open for a moment. The read after it can only be answered from what the commit left in
        // the file.
        m_store = std::make_unique<CloudDocumentStore>(filePath(), m_clock);
        const auto document = await(m_store->getDocument(QStringLiteral("bills/b1")));
        QVERIFY(document);
        const QVariant stored = document->data.value("v");
        // The kind is compared apart from the value, so that 5.0 returning as the integer 5 fails
        // whatever Values::equal makes of the two.
        QCOMPARE(int(Values::kindOf(stored)), kind);
        QVERIFY(Values::equal(stored, value));
        // The same check one level down: element 1 of the list is 2.0 and must still be a real
        // inside a map and a list.
        if (kind == int(Values::Kind::Map))
            QCOMPARE(int(Values::kindOf(stored.toMap().value("a").toList().at(1))), int(Values::Kind::Real));
    }

    // The codec writes CBOR itself; its bytes must be the form Qt's own CBOR writer gives, so
    // that rows written before and after compare equal, and must read back as written.
    void encodingIsQtsCborForm_data()
    {
        QTest::addColumn<QVariant>("value");
        // CBOR keeps values up to 23 in the head byte itself; 24 is the first to need a byte after
        // it and 255 the last to fit in one.
        QTest::newRow("small integers") << QVariant(QVariantList{integer(0), integer(23), integer(24), integer(255)});
        QTest::newRow("wide integers")
            << QVariant(QVariantList{integer(256), integer(65535), integer(65536), integer(4294967295),
                                     integer(4294967296), integer(std::numeric_limits<qint64>::max())});
        QTest::newRow("negative integers")
            << QVariant(QVariantList{integer(-1), integer(-24), integer(-25), integer(-65537),
                                     integer(std::numeric_limits<qint64>::min())});
        QTest::newRow("other integer types") << QVariant(QVariantList{QVariant(int(-7)), QVariant(uint(300)),
                                                                      QVariant(qulonglong(1) << 40)});
        // Negative zero must keep its sign, and the float 1.5f has to be written as the double Qt
        // would write.
        QTest::newRow("reals") << QVariant(QVariantList{0.1, -0.0, 1e300, 5.0, QVariant(1.5f),
                                                        std::numeric_limits<double>::infinity()});
        QTest::newRow("texts") << QVariant(QVariantList{QString(), QStringLiteral("₹ पनीर"), QString(300, QLatin1Char('x'))});
        // 70000 is beyond 65535, so the length of the last array takes four bytes.
        QTest::newRow("bytes") << QVariant(QVariantList{QByteArray(), QByteArray("\x00\xff", 2), QByteArray(70000, 'b')});
        QTest::newRow("null and bools") << QVariant(QVariantList{QVariant(), QVariant(true), QVariant(false)});
        QTest::newRow("time") << QVariant(QVariantList{QVariant::fromValue(Timestamp::fromMicroseconds(1797304564123456)),
                                                       QVariant::fromValue(Timestamp::fromMicroseconds(-5))});
        QTest::newRow("nesting") << QVariant(QVariantMap{{"", QVariantMap{}}, {"b", QVariantList{}},
                                                         {"c", QStringList{"x", "y"}},
                                                         {"d", QVariantMap{{"e", QVariantList{integer(1), QVariantMap{{"f", "g"}}}}}}});
    }

    void encodingIsQtsCborForm()
    {
        QFETCH(QVariant, value);
        // The second field follows the tested value directly. Were the value's length written
        // wrong, the reader would look for "w" at the wrong place.
        const QVariantMap document{{"v", value}, {"w", integer(1)}};
        const QByteArray bytes = DocumentCodec::encode(document);
        // Qt parses the bytes and writes them again in its own form. Equal bytes mean that the
        // codec chose the same widths and lengths, not merely something that reads alike.
        QCOMPARE(QCborValue::fromCbor(bytes).toCbor(), bytes);
        // Data without transforms has one form, whichever of the two encoders wrote it.
        QCOMPARE(DocumentCodec::encodeWriteData(document), bytes);
        QVERIFY(Values::equal(DocumentCodec::decode(bytes, QStringLiteral("a/1")), document));
    }

    // Transforms have to outlast the way to bytes and back unresolved, since they can only be
    // worked out against the stored document at commit time.
    void writeDataKeepsTransforms()
    {
        const QVariantMap data{{"at", cloud(FieldTransform::Kind::ServerTimestamp)},
                               {"n", cloud(FieldTransform::Kind::Increment, integer(-2))},
                               {"tags", cloud(FieldTransform::Kind::ArrayUnion, QVariantList{"a", 1.5})}};
        const QByteArray bytes = DocumentCodec::encodeWriteData(data);
        QCOMPARE(QCborValue::fromCbor(bytes).toCbor(), bytes);
        const QVariantMap decoded = DocumentCodec::decodeWriteData(bytes, QStringLiteral("a/1"));
        QCOMPARE(decoded.keys(), data.keys());
        for (const QString& key : data.keys())
            QCOMPARE(decoded.value(key).value<FieldTransform>(), data.value(key).value<FieldTransform>());
        // The plain encoder is for finished documents, so the same data that the write encoder
        // took is refused there as a bad argument.
        bool refused = false;
        try {
            DocumentCodec::encode(data);
        } catch (const DatabaseError& error) {
            refused = error.kind() == DatabaseError::Kind::Argument;
        }
        QVERIFY(refused);
    }

    void transformsResolveAgainstStoredValues_data()
    {
        // An invalid "before" stands for a field the document does not have.
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("write");
        QTest::addColumn<QVariant>("after");
        QTest::newRow("integer increment") << integer(2) << cloud(FieldTransform::Kind::Increment, integer(3))
                                           << integer(5);
        // An integer and a real add up to a real: 2 + 0.5 = 2.5.
        QTest::newRow("real increment") << integer(2) << cloud(FieldTransform::Kind::Increment, 0.5) << QVariant(2.5);
        // A missing field counts as zero, and the result stays an integer: 0 + (-1) = -1.
        QTest::newRow("increment of missing") << QVariant() << cloud(FieldTransform::Kind::Increment, integer(-1))
                                              << integer(-1);
        // 2 is already in the list and is not added again; 3 goes to the end.
        QTest::newRow("union") << QVariant(QVariantList{integer(1), integer(2)})
                               << cloud(FieldTransform::Kind::ArrayUnion, QVariantList{integer(2), integer(3)})
                               << QVariant(QVariantList{integer(1), integer(2), integer(3)});
        // Both occurrences of 1 go, not just the first.
        QTest::newRow("remove") << QVariant(QVariantList{integer(1), integer(2), integer(1)})
                                << cloud(FieldTransform::Kind::ArrayRemove, QVariantList{integer(1)})
                                << QVariant(QVariantList{integer(2)});
        QTest::newRow("server time") << QVariant()
                                     << cloud(FieldTransform::Kind::ServerTimestamp)
                                     << QVariant::fromValue(Timestamp::fromMilliseconds(1767225600000));
    }

    void transformsResolveAgainstStoredValues()
    {
        QFETCH(QVariant, before);
        QFETCH(QVariant, write);
        QFETCH(QVariant, after);
        // The extra field shows that the update touches only the field it names.
        QVariantMap initial{{"other", "kept"}};
        if (before.isValid())
            initial.insert("v", before);
        await(m_store->commit(writes({WriteOperation::set("bills/b1", initial, {})})));
        // The transform is sent in a commit of its own, so it has to be resolved against the value
        // read back from the store.
        await(m_store->commit(writes({WriteOperation::update("bills/b1", {{"v", write}})})));
        const auto document = await(m_store->getDocument(QStringLiteral("bills/b1")));
        QVERIFY(document);
        // Checked before the value so that 2 + 3 giving 5.0 in place of 5 is noticed.
        QCOMPARE(int(Values::kindOf(document->data.value("v"))), int(Values::kindOf(after)));
        QVERIFY2(Values::equal(document->data.value("v"), after), qPrintable(Values::toText(document->data.value("v"))));
        QCOMPARE(document->data.value("other"), QVariant("kept"));
    }

    void deleteFieldAndMergeAndDelete()
    {
        await(m_store->commit(writes({WriteOperation::set("a/1", {{"x", integer(1)}, {"m", QVariantMap{{"p", 1}}}}, {})})));
        // With the merge option the nested map is merged as well: {"p": 1} and {"q": 2} leave two
        // entries in "m", where a plain set would leave only "q". The Delete transform removes "x"
        // in the same write.
        await(m_store->commit(writes({WriteOperation::set(
            "a/1", {{"x", cloud(FieldTransform::Kind::Delete)}, {"m", QVariantMap{{"q", 2}}}}, SetOptions::merged())})));
        auto document = await(m_store->getDocument(QStringLiteral("a/1")));
        QVERIFY(document);
        QVERIFY(!document->data.contains("x"));
        QCOMPARE(document->data.value("m").toMap().size(), 2);
        await(m_store->commit(writes({WriteOperation::remove("a/1")})));
        QVERIFY(!await(m_store->getDocument(QStringLiteral("a/1"))));
    }

    void commitIsAllOrNothing()
    {
        await(m_store->commit(writes({WriteOperation::set("a/1", {{"n", integer(1)}}, {})})));
        bool failed = false;
        try {
            // The first operation could succeed alone. The second updates a document that does not
            // exist, so the whole commit fails and "n" has to stay 1 although a write of 2 came
            // before the failure.
            await(m_store->commit(writes({WriteOperation::set("a/1", {{"n", integer(2)}}, {}),
                                          WriteOperation::update("a/missing", {{"n", integer(3)}})})));
        } catch (const DatabaseError& error) {
            failed = true;
            QCOMPARE(error.kind(), DatabaseError::Kind::NotFound);
            // The message names the path, so a caller with many operations can tell which one
            // failed.
            QVERIFY(error.message().contains("a/missing"));
        }
        QVERIFY(failed);
        QCOMPARE(await(m_store->getDocument(QStringLiteral("a/1")))->data.value("n"), integer(1));
        QVERIFY(!await(m_store->getDocument(QStringLiteral("a/missing"))));
    }

    void serverTimeIsOnePerCommit()
    {
        // Two documents ask for the server time in one commit; both must get the commit's own
        // time, not one reading of the clock each.
        const CommitResult result = await(m_store->commit(writes(
            {WriteOperation::set("a/1", {{"t", cloud(FieldTransform::Kind::ServerTimestamp)}}, {}),
             WriteOperation::set("a/2", {{"t", cloud(FieldTransform::Kind::ServerTimestamp)}}, {})})));
        QCOMPARE(result.commitTime, m_clock.now());
        for (const char* path : {"a/1", "a/2"}) {
            const auto document = await(m_store->getDocument(QString::fromLatin1(path)));
            QCOMPARE(document->data.value("t").value<Timestamp>(), m_clock.now());
            QCOMPARE(document->updateTime, m_clock.now());
            // A document's version is the sequence of the commit that last wrote it, which is the
            // number that preconditions name.
            QCOMPARE(document->version, result.sequence);
        }
    }

    void repeatedCommitIdAppliesOnce()
    {
        await(m_store->commit(writes({WriteOperation::set("a/1", {{"n", integer(0)}}, {})})));
        // An increment shows a double application where a set would hide it: applied twice, "n"
        // would be 2.
        const CommitRequest increment =
            writes({WriteOperation::update("a/1", {{"n", cloud(FieldTransform::Kind::Increment, integer(1))}})},
                   QStringLiteral("m-1"));
        const CommitResult first = await(m_store->commit(increment));
        // The clock is moved and the store reopened between the two sends. The second answer must
        // therefore repeat the recorded time and sequence from the file and not make new ones.
        m_clock.advanceMicroseconds(1000);
        m_store = std::make_unique<CloudDocumentStore>(filePath(), m_clock);
        const CommitResult again = await(m_store->commit(increment));
        QVERIFY(!first.alreadyApplied);
        QVERIFY(again.alreadyApplied);
        QCOMPARE(again.sequence, first.sequence);
        QCOMPARE(again.commitTime, first.commitTime);
        QCOMPARE(await(m_store->getDocument(QStringLiteral("a/1")))->data.value("n"), integer(1));
    }

    void commitIdsArePrunedAfterTheRetention()
    {
        await(m_store->commit(writes({WriteOperation::set("a/1", {{"n", integer(0)}}, {})})));
        const auto increment = [](const QString& id) {
            return writes({WriteOperation::update("a/1", {{"n", cloud(FieldTransform::Kind::Increment, integer(1))}})},
                          id);
        };
        const CommitResult old = await(m_store->commit(increment(QStringLiteral("old"))));
        // The cast comes first because one day is already 86400000000 microseconds, more than a
        // 32-bit int holds. After this advance "old" is exactly as old as the retention.
        m_clock.advanceMicroseconds(qint64(CloudDocumentStore::commitIdRetentionDays) * 86400 * 1000000);
        await(m_store->commit(increment(QStringLiteral("recent"))));
        // One millisecond more puts "old" past the retention, while "recent" is just a millisecond
        // old when the store is opened again.
        m_clock.advanceMicroseconds(1000);
        m_store = std::make_unique<CloudDocumentStore>(filePath(), m_clock);

        QVERIFY(await(m_store->commit(increment(QStringLiteral("recent")))).alreadyApplied);
        const CommitResult repeat = await(m_store->commit(increment(QStringLiteral("old"))));
        QVERIFY(!repeat.alreadyApplied);
        QVERIFY(repeat.sequence > old.sequence);
        // The count runs 0, then 1 for "old", 2 for "recent", still 2 for the repeated "recent",
        // and 3 for "old", whose id was forgotten and which therefore applies a second time.
        QCOMPARE(await(m_store->getDocument(QStringLiteral("a/1")))->data.value("n"), integer(3));
    }

    void preconditionsGuardTransactions()
    {
        await(m_store->commit(writes({WriteOperation::set("a/1", {{"n", integer(1)}}, {})})));
        // This is the version a transaction would have read. The next commit writes the document
        // again and so makes it out of date.
        const qint64 readVersion = await(m_store->getDocument(QStringLiteral("a/1")))->version;
        await(m_store->commit(writes({WriteOperation::set("a/1", {{"n", integer(2)}}, {})})));

        // The third member maps a path to the version it must still have. Since a/1 has moved on,
        // the commit aborts and the value 10 is not written.
        CommitRequest stale{{}, {WriteOperation::set("a/1", {{"n", integer(10)}}, {})}, {{"a/1", readVersion}}};
        bool aborted = false;
        try {
            await(m_store->commit(stale));
        } catch (const DatabaseError& error) {
            aborted = error.kind() == DatabaseError::Kind::Aborted;
        }
        QVERIFY(aborted);
        QCOMPARE(await(m_store->getDocument(QStringLiteral("a/1")))->data.value("n"), integer(2));

        const qint64 current = await(m_store->getDocument(QStringLiteral("a/1")))->version;
        // Version 0 demands that the document does not exist yet, which holds for a/2. Both
        // conditions are met, so both writes are applied.
        CommitRequest fresh{{},
                            {WriteOperation::set("a/1", {{"n", integer(3)}}, {}),
                             WriteOperation::set("a/2", {{"n", integer(1)}}, {})},
                            {{"a/1", current}, {"a/2", 0}}};
        await(m_store->commit(fresh));
        QCOMPARE(await(m_store->getDocument(QStringLiteral("a/1")))->data.value("n"), integer(3));
    }

    void queriesFollowTheSharedRules()
    {
        await(m_store->commit(writes({
            WriteOperation::set("shops/s1/bills/b1", {{"total", integer(30)}}, {}),
            WriteOperation::set("shops/s1/bills/b2", {{"total", 10.5}}, {}),
            WriteOperation::set("shops/s1/bills/b3", {{"total", integer(20)}}, {}),
            WriteOperation::set("shops/s1/bills/b4", {{"other", integer(1)}}, {}),
            WriteOperation::set("shops/s2/bills/b1", {{"total", integer(5)}}, {}),
            WriteOperation::set("shops/s1/bills/b1/lines/l1", {{"total", integer(1)}}, {}),
        })));
        // Of the documents directly in this collection, 30, 20 and 10.5 pass the filter and come
        // out in descending order. b4 has no "total", and the line below b1 belongs to a
        // collection of its own.
        QuerySpec spec = collection(QStringLiteral("shops/s1/bills"));
        spec.filters.append({FieldPath(QStringLiteral("total")), FilterOperator::IsGreaterThan, integer(10)});
        spec.orderings.append({FieldPath(QStringLiteral("total")), true});
        QCOMPARE(pathsOf(await(m_store->runQuery(spec))),
                 (QStringList{"shops/s1/bills/b1", "shops/s1/bills/b3", "shops/s1/bills/b2"}));
        // Three documents match, but the count respects the limit and gives 2.
        spec.limit = 2;
        QCOMPARE(await(m_store->count(spec)), 2);

        QuerySpec group = collection(QStringLiteral("bills"));
        // A group query takes each collection named "bills" under whatever parent: 5 from s2, then
        // 10.5, 20 and 30 from s1. b4 lacks the field ordered by and is left out.
        group.group = true;
        group.orderings.append({FieldPath(QStringLiteral("total")), false});
        QCOMPARE(pathsOf(await(m_store->runQuery(group))),
                 (QStringList{"shops/s2/bills/b1", "shops/s1/bills/b2", "shops/s1/bills/b3", "shops/s1/bills/b1"}));
        // Without a filter or an ordering b4 is counted too, and l1 in the collection below is
        // not.
        QCOMPARE(await(m_store->count(collection(QStringLiteral("shops/s1/bills")))), 4);
    }

    void listenersSeeWhatACommitChanged()
    {
        QList<StoreChange> seen;
        const quint64 id = m_store->addChangeListener([&seen](const QList<StoreChange>& changes) { seen += changes; });
        // Two writes to one path are reported as one change with the final value, and removing a
        // document that never existed is no change, so three operations give one entry.
        await(m_store->commit(writes({WriteOperation::set("a/1", {{"n", integer(1)}}, {}),
                                      WriteOperation::set("a/1", {{"n", integer(2)}}, {}),
                                      WriteOperation::remove("a/never")})));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.at(0).path, QStringLiteral("a/1"));
        QCOMPARE(DocumentCodec::decode(*seen.at(0).data, seen.at(0).path).value("n"), integer(2));
        await(m_store->commit(writes({WriteOperation::remove("a/1")})));
        QCOMPARE(seen.size(), 2);
        // A removal is reported by its path with no data.
        QVERIFY(!seen.at(1).data);
        // A failed commit must tell listeners nothing. The error itself is of no interest here,
        // only that the list has not grown.
        try {
            await(m_store->commit(writes({WriteOperation::update("a/missing", {{"n", integer(1)}})})));
        } catch (const DatabaseError&) {
        }
        QCOMPARE(seen.size(), 2);
        m_store->removeChangeListener(id);
        await(m_store->commit(writes({WriteOperation::set("a/2", {}, {})})));
        QCOMPARE(seen.size(), 2);
    }

    void malformedDocumentFailsOnlyItsRead()
    {
        await(m_store->commit(writes({WriteOperation::set("a/good", {{"n", integer(1)}}, {}),
                                      WriteOperation::set("a/bad", {{"n", integer(2)}}, {}),
                                      WriteOperation::set("b/other", {{"n", integer(3)}}, {})})));
        {
            SqliteConnection raw(filePath());
            // The two bytes open a map of one field and promise a name of one byte that never
            // comes. Writing them past the store is the way to get a row the codec itself would
            // not write.
            auto corrupt = raw.prepare("UPDATE documents SET data = ?1 WHERE path = ?2");
            corrupt->bind(1, QByteArray("\xa1\x61", 2)).bind(2, QStringLiteral("a/bad")).run();
        }
        QString message;
        try {
            await(m_store->getDocument(QStringLiteral("a/bad")));
        } catch (const DatabaseError& error) {
            message = error.message();
        }
        QVERIFY2(message.startsWith("Stored document a/bad is malformed"), qPrintable(message));
        QCOMPARE(await(m_store->getDocument(QStringLiteral("a/good")))->data.value("n"), integer(1));
        // Counting in another collection must not stumble over the malformed row.
        QCOMPARE(await(m_store->count(collection(QStringLiteral("b")))), 1);
        // A query that has to return the malformed document fails as a whole and names the path,
        // so it does not quietly come back one document short.
        bool queryFailed = false;
        try {
            await(m_store->runQuery(collection(QStringLiteral("a"))));
        } catch (const DatabaseError& error) {
            queryFailed = error.message().contains("a/bad");
        }
        QVERIFY(queryFailed);
        // Writing the document again mends it.
        await(m_store->commit(writes({WriteOperation::set("a/bad", {{"n", integer(4)}}, {})})));
        QCOMPARE(await(m_store->count(collection(QStringLiteral("a")))), 2);
    }

    // An ordered query goes through a field index; a malformed row is mended as above, leaving no
    // entry of its old value behind.
    void malformedIndexedDocumentIsMended()
    {
        await(m_store->commit(writes({WriteOperation::set("a/good", {{"n", integer(1)}}, {}),
                                      WriteOperation::set("a/bad", {{"n", integer(2)}}, {})})));
        QuerySpec byNumber = collection(QStringLiteral("a"));
        byNumber.orderings.append(FieldOrdering{FieldPath({QStringLiteral("n")}), false});
        byNumber.limit = 10;
        // This first run sorts by 1 and 2 and shows that a/bad was found under its old value
        // before its row is damaged.
        QCOMPARE(pathsOf(await(m_store->runQuery(byNumber))), (QStringList{"a/good", "a/bad"}));
        {
            SqliteConnection raw(filePath());
            auto corrupt = raw.prepare("UPDATE documents SET data = ?1 WHERE path = ?2");
            corrupt->bind(1, QByteArray("\xa1\x61", 2)).bind(2, QStringLiteral("a/bad")).run();
        }
        // The old value can no longer be read from the row, yet its index entry has to go. An
        // entry left at 2 would list a/bad again or in its old place after a/good.
        await(m_store->commit(writes({WriteOperation::set("a/bad", {{"n", integer(0)}}, {})})));
        QCOMPARE(pathsOf(await(m_store->runQuery(byNumber))), (QStringList{"a/bad", "a/good"}));
    }

    void unstorableValueIsRefused()
    {
        bool refused = false;
        try {
            // QPoint has no stored form. The commit is refused as a bad argument and leaves no
            // document behind.
            await(m_store->commit(writes({WriteOperation::set("a/1", {{"v", QVariant::fromValue(QPoint(1, 2))}}, {})})));
        } catch (const DatabaseError& error) {
            refused = error.kind() == DatabaseError::Kind::Argument;
        }
        QVERIFY(refused);
        QVERIFY(!await(m_store->getDocument(QStringLiteral("a/1"))));
    }
};

QTEST_GUILESS_MAIN(TestCloudDocumentStore)
#include "tst_cloud_document_store.moc"
