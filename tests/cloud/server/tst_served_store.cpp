/*
 * Drives one served store in three ways: single HTTP posts of hand-built CBOR (post), a raw
 * WebSocket (channel and nextFrame), and NetworkStoreLink as a client uses it. Effects are read
 * from the answer or from the server's own store, past the wire. The tests share one fixture, one
 * token for ownerA and one link, and Qt Test runs the slots in the order they are declared, so
 * documents carry over: products/p1 starts at 40, is 45 after transformsApplyOnTheServer and 50
 * after the test that follows it. Tests that count products therefore compare with a count taken
 * just before.
 */
#include "network_store_link.h"

#include "store/document_codec.h"
#include "store/document_store_thread.h"
#include "store/store_wire.h"

#include "core/data/db/field_transform.h"
#include "core/data/db/database_error.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/served_store_fixture.h"

#include <QCborArray>
#include <QDeadlineTimer>
#include <QNetworkRequest>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWebSocket>

namespace {

// The uid that m_token is made for. The paths below spell the same word out as users/ownerA, so
// the two have to change together.
const QString owner = QStringLiteral("ownerA");

// The empty first field is the commit's id, which
// aCommitCutOffBeforeItsAnswerLandsOnceWhenSentAgain fills in to send a commit twice.
// Preconditions are left empty too, and a test that needs one appends it to the result.
CommitRequest singleWrite(WriteOperation write)
{
    return {QString(), {std::move(write)}, {}};
}

// Bytes that are no map come out as an empty map, so a wrong body shows up as missing keys in the
// comparisons that follow.
QCborMap cborOf(const QByteArray& bytes)
{
    return QCborValue::fromCbor(bytes).toMap();
}

}  // namespace

// The served store of record on the wire: what it answers, what it refuses, and that a
// refusal changes nothing.
class TestServedStore : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    std::unique_ptr<ServedStoreFixture> m_served;
    QString m_token;
    // Built on the fixture's HTTP client, and so declared after m_served to be destroyed before
    // it.
    std::unique_ptr<NetworkStoreLink> m_link;

    // The body goes out exactly as given, so it may be malformed. An error status comes back as an
    // ordinary response for the test to judge, and without a token the header is left out
    // altogether.
    HttpResponse post(const QString& operation, const QByteArray& body, bool withToken = true)
    {
        HttpRequest request{QUrl(m_served->cloud().origin() + "/v1/store/" + operation),
                            {{"Content-Type", "application/cbor"}}, body};
        if (withToken)
            request.headers.append({"Authorization", "Bearer " + m_token.toLatin1()});
        return awaitTask(m_served->http().post(request));
    }

    std::unique_ptr<QWebSocket> channel(const QByteArray& authorization)
    {
        auto socket = std::make_unique<QWebSocket>();
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/store/listen").arg(m_served->cloud().port())));
        // The token travels once, with the opening handshake. Frames sent later on the socket
        // carry none, so a test chooses its caller here.
        if (!authorization.isEmpty())
            request.setRawHeader("Authorization", authorization);
        // The spy has to exist before open, or it could miss the signal. Null is returned when no
        // connection is made within 10 seconds, so callers check the pointer first.
        QSignalSpy connected(socket.get(), &QWebSocket::connected);
        socket->open(request);
        if (!connected.wait(10000))
            return nullptr;
        return socket;
    }

    // The next frame the server sends.
    static QCborMap nextFrame(QWebSocket& socket, QSignalSpy& frames)
    {
        // Frames already caught are used up before waiting, because wait only returns for a new
        // signal and several frames can arrive during one wait. Each call removes the frame it
        // returns, so repeated calls walk through them in order. After 10 seconds of silence the
        // result is an empty map. The spy must be made before the request is sent.
        if (frames.isEmpty() && !frames.wait(10000))
            return {};
        return cborOf(frames.takeFirst().at(0).toByteArray());
    }

    QList<StoredDocument> ownDocuments()
    {
        QuerySpec spec;
        spec.path = "users/ownerA/products";
        // Reads past the wire, so a refusal that still wrote something would be seen here whatever
        // the answer said.
        return awaitTask(m_served->cloud().store()->runQuery(spec));
    }

private slots:
    void initTestCase()
    {
        m_served = std::make_unique<ServedStoreFixture>(m_clock);
        m_token = m_served->idTokenFor(owner, "a@quelmo.test");
        // The link asks a callback for its token instead of holding one. The lambda owns this
        // copy, so it does not depend on the test object.
        const QString token = m_token;
        m_link = std::make_unique<NetworkStoreLink>(
            m_served->origin(), m_served->http(), [token]() -> QCoro::Task<std::optional<QString>> { co_return token; },
            m_clock);
        // transformsApplyOnTheServer counts on this 40.
        m_served->put({{"users/ownerA", {{"shopName", "Annapurna"}}}, {"users/ownerA/products/p1", {{"price", qint64(40)}}}});
    }

    void valuesKeepTheirKinds()
    {
        // Each value would show one kind of loss: 3.0 could turn into the integer 3, the bytes
        // begin with a zero and need their length given, and the time ends in 456 microseconds,
        // which rounding to milliseconds would drop.
        const QVariantMap data{{"count", qint64(3)}, {"price", 3.0}, {"raw", QByteArray("\x00\x01", 2)},
                               {"when", QVariant::fromValue(Timestamp::fromMicroseconds(1767225600123456))},
                               {"nested", QVariantMap{{"list", QVariantList{qint64(1), 1.5, "x"}}}}};
        awaitTask(m_link->commit(singleWrite(WriteOperation::set("users/ownerA/products/kinds", data, {}))));
        const std::optional<StoredDocument> back = awaitTask(m_link->getDocument("users/ownerA/products/kinds"));
        QVERIFY(back);
        // The kind is checked apart from the value, because QVariant compares numbers across
        // types: an integer 3 and a double 3.0 count as equal in the comparison of the whole map
        // below.
        QCOMPARE(back->data.value("count").typeId(), QMetaType::LongLong);
        QCOMPARE(back->data.value("price").typeId(), QMetaType::Double);
        QCOMPARE(back->data.value("raw").toByteArray(), QByteArray("\x00\x01", 2));
        QCOMPARE(back->data.value("when").value<Timestamp>().microsecondsSinceEpoch(), qint64(1767225600123456));
        QCOMPARE(back->data, data);
    }

    void aCommitIsAnsweredWhileTheThreadThatMadeTheCloudIsBusy()
    {
        // The cloud was made on this thread, as the program makes it on its GUI thread: while a
        // slow frame holds this thread, another machine's commit is still answered.
        const CommitRequest request =
            singleWrite(WriteOperation::set("users/ownerA/products/busy", {{"price", qint64(7)}}, {}));
        // Put together on this thread, so that the other one needs nothing from the fixture, only
        // this finished request.
        const HttpRequest commit{QUrl(m_served->cloud().origin() + "/v1/store/commit"),
                                 {{"Content-Type", "application/cbor"}, {"Authorization", "Bearer " + m_token.toLatin1()}},
                                 StoreWire::commitMessage(request)};
        QSemaphore answered;
        int status = 0;
        // The HTTP client is made inside the thread because Qt's network objects belong to the
        // thread that creates them. status is written before the semaphore is released and read
        // here only after the thread has finished, so it needs no lock.
        const std::unique_ptr<QThread> otherMachine(QThread::create([&] {
            NetworkHttpClient client;
            status = awaitTask(client.post(commit)).status;
            answered.release();
        }));
        otherMachine->start();
        // No event of this thread runs meanwhile.
        const bool inTime = answered.tryAcquire(1, 5000);
        // A late answer may need this thread: let it through before judging.
        QTRY_VERIFY_WITH_TIMEOUT(otherMachine->isFinished(), 20000);
        // Judged only now: a failed check leaves the function at once, which would destroy the
        // QThread and the locals it refers to while it was still running.
        QVERIFY(inTime);
        QCOMPARE(status, 200);
        QCOMPARE(awaitTask(m_served->cloud().store()->getDocument("users/ownerA/products/busy"))->data.value("price"),
                 QVariant(qint64(7)));
    }

    void transformsApplyOnTheServer()
    {
        // Only the 5 is sent. The store adds it to the 40 it holds, which gives 45 without the
        // client having read the price.
        const QVariantMap increment{{"price", QVariant::fromValue(FieldTransform{FieldTransform::Kind::Increment, qint64(5)})}};
        awaitTask(m_link->commit(singleWrite(WriteOperation::update("users/ownerA/products/p1", increment))));
        QCOMPARE(awaitTask(m_link->getDocument("users/ownerA/products/p1"))->data.value("price"), QVariant(qint64(45)));
    }

    void aTransactionLosesARaceWithAborted()
    {
        const std::optional<StoredDocument> read = awaitTask(m_link->getDocument("users/ownerA/products/p1"));
        awaitTask(m_link->commit(singleWrite(WriteOperation::update("users/ownerA/products/p1", {{"price", qint64(50)}}))));
        CommitRequest stale = singleWrite(WriteOperation::update("users/ownerA/products/p1", {{"price", qint64(1)}}));
        // The version is the one read before the write of 50 went in. That write moved the
        // document on, so the precondition no longer holds when the stale commit arrives.
        stale.preconditions.append({read->path, read->version});
        const std::optional<DatabaseError> error = errorOf([&] { return m_link->commit(stale); });
        QVERIFY(error);
        QCOMPARE(error->kind(), DatabaseError::Kind::Aborted);
        // 50 and not 1: the aborted commit left the other one's value alone.
        QCOMPARE(awaitTask(m_link->getDocument("users/ownerA/products/p1"))->data.value("price"), QVariant(qint64(50)));
    }

    void aCommitAnswersWithWhatItChanged()
    {
        // A whole set sent as its document comes back without it; a merge with a server time
        // comes back as the store made it. The link's listeners hear both before the answer.
        const QVariantMap bill{{"total", qint64(250)}};
        const QByteArray document = DocumentCodec::encode(bill);
        const QVariantMap stamp{{"paidAt", QVariant::fromValue(FieldTransform{FieldTransform::Kind::ServerTimestamp, {}})}};
        // The fourth field runs parallel to the writes. Entry 0 holds the whole document already
        // encoded, so the first write's own data can be empty. The empty entry 1 leaves the second
        // write to its own data, which is needed because a server time is no plain value.
        CommitRequest request{QString(),
                              {WriteOperation::set("users/ownerA/bills/answered", {}, {}),
                               WriteOperation::set("users/ownerA/bills/stamped", stamp, {true})},
                              {},
                              {document, QByteArray()}};
        QList<StoreChange> heard;
        const quint64 listener = m_link->addChangeListener([&heard](const QList<StoreChange>& changes) { heard += changes; });
        const CommitResult result = awaitTask(m_link->commit(request));
        // Removed before the list it appends to goes out of scope, as m_link lives on into the
        // next tests.
        m_link->removeChangeListener(listener);
        QCOMPARE(result.changes.size(), 2);
        QCOMPARE(heard.size(), 2);
        QCOMPARE(result.changes.at(0).path, QStringLiteral("users/ownerA/bills/answered"));
        QCOMPARE(result.changes.at(0).version, result.sequence);
        // The caller gets the full document although the answer on the wire leaves it out, as the
        // second half of this test shows: the link puts back the bytes it sent.
        QCOMPARE(result.changes.at(0).data, std::optional<QByteArray>(document));
        // The stamped time is the commit's own, not one taken separately while writing.
        QCOMPARE(DocumentCodec::decode(*result.changes.at(1).data, "stamped").value("paidAt").value<Timestamp>(),
                 result.commitTime);
        QCOMPARE(awaitTask(m_served->cloud().store()->getDocument("users/ownerA/bills/answered"))->data, bill);

        // The same kind of write by hand, to see the bare answer that the link otherwise
        // completes: asSent takes the place of data.
        const QCborMap write{{QStringLiteral("kind"), QStringLiteral("set")},
                             {QStringLiteral("path"), QStringLiteral("users/ownerA/bills/raw")},
                             {QStringLiteral("data"), document},
                             {QStringLiteral("document"), true}};
        const HttpResponse response =
            post("commit", QCborMap{{QStringLiteral("commit"), QCborMap{{QStringLiteral("writes"), QCborArray{write}}}}}
                               .toCborValue()
                               .toCbor());
        QCOMPARE(response.status, 200);
        const QCborMap change = cborOf(response.body)
                                    .value(QStringLiteral("result")).toMap()
                                    .value(QStringLiteral("changes")).toArray().at(0).toMap();
        QVERIFY(change.value(QStringLiteral("asSent")).isTrue());
        QVERIFY(!change.contains(QStringLiteral("data")));
    }

    void queriesKeepOrderLimitAndCursor()
    {
        m_served->put({{"users/ownerA/tables/t1", {{"n", qint64(1)}}}, {"users/ownerA/tables/t2", {{"n", qint64(2)}}},
                       {"users/ownerA/tables/t3", {{"n", qint64(3)}}}});
        QuerySpec spec;
        spec.path = "users/ownerA/tables";
        // The true asks for descending order, so the rows come as 3, 2, 1 and the limit of 2 cuts
        // after t2.
        spec.orderings.append({FieldPath("n"), true});
        spec.limit = 2;
        const QList<StoredDocument> first = awaitTask(m_link->runQuery(spec));
        QCOMPARE(first.size(), 2);
        QCOMPARE(first.at(0).path, QStringLiteral("users/ownerA/tables/t3"));
        // The cursor is the last row of the first page, built by hand with no database behind its
        // reference. Its data has to be there, since n = 2 is what tells the query where to go on.
        // Only t1 is left after it.
        spec.startAfter = std::make_shared<const DocumentSnapshot>(DocumentReference(nullptr, first.at(1).path), first.at(1).data);
        const QList<StoredDocument> next = awaitTask(m_link->runQuery(spec));
        QCOMPARE(next.size(), 1);
        QCOMPARE(next.at(0).path, QStringLiteral("users/ownerA/tables/t1"));
        // Cursor and limit are dropped so that the count sees the whole table. Of 1, 2 and 3, two
        // are greater than 1.
        spec.startAfter.reset();
        spec.limit.reset();
        spec.filters.append({FieldPath("n"), FilterOperator::IsGreaterThan, qint64(1)});
        QCOMPARE(awaitTask(m_link->count(spec)), qint64(2));
    }

    void badCalls_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // Written as raw CBOR because a client may refuse bad input before it sends it, as the
        // link does with a commit over the message limit, and then the server's own check would
        // not be reached.
        const auto commitOf = [](const QString& path, const QByteArray& data) {
            const QCborMap write{{QStringLiteral("kind"), QStringLiteral("set")}, {QStringLiteral("path"), path},
                                 {QStringLiteral("data"), data}};
            return QCborMap{{QStringLiteral("commit"), QCborMap{{QStringLiteral("writes"), QCborArray{write}}}}}
                .toCborValue()
                .toCbor();
        };
        const QByteArray small = DocumentCodec::encode({{"a", qint64(1)}});
        // With document set to true, data is the finished document and not write data, which is
        // why it may neither hold a transform nor go with an update.
        const auto documentOf = [](const QString& kind, const QByteArray& data) {
            const QCborMap write{{QStringLiteral("kind"), kind}, {QStringLiteral("path"), QStringLiteral("users/ownerA/products/x")},
                                 {QStringLiteral("data"), data}, {QStringLiteral("document"), true}};
            return QCborMap{{QStringLiteral("commit"), QCborMap{{QStringLiteral("writes"), QCborArray{write}}}}}
                .toCborValue()
                .toCbor();
        };
        // encodeWriteData is the form that can carry a transform. Sent as a document it has to be
        // refused, or the tagged value would be stored as it stands.
        const QByteArray transform = DocumentCodec::encodeWriteData(
            {{"n", QVariant::fromValue(FieldTransform{FieldTransform::Kind::Increment, qint64(1)})}});
        QTest::newRow("a document that holds a transform") << "commit" << documentOf("set", transform) << 400
                                                           << "invalid-argument" << "unknown tagged value";
        QTest::newRow("a document sent for an update") << "commit" << documentOf("update", small) << 400
                                                       << "invalid-argument" << "only a whole set sends its document";
        QTest::newRow("not CBOR") << "commit" << QByteArray("{\"json\": true}") << 400 << "invalid-argument"
                                  << "Malformed request";
        QTest::newRow("bytes after the message")
            << "get" << QCborMap{{QStringLiteral("path"), QStringLiteral("users/ownerA")}}.toCborValue().toCbor() + "x" << 400
            << "invalid-argument" << "bytes after the message";
        QTest::newRow("unknown operation") << "frobnicate" << QCborMap().toCborValue().toCbor() << 501 << "unimplemented"
                                           << "Unknown store operation: frobnicate";
        // The blob alone is 1024 * 1024 = 1048576 bytes, the limit itself. The field's name and
        // the lengths around it take the document over.
        QTest::newRow("document over 1 MiB")
            << "commit" << commitOf("users/ownerA/products/big", DocumentCodec::encode({{"blob", QByteArray(1024 * 1024, 'x')}}))
            << 400 << "invalid-argument" << "over the limit of 1048576 bytes";
        QTest::newRow("empty segment") << "commit" << commitOf("users/ownerA//products/x", small) << 400
                                       << "invalid-argument" << "Invalid document path";
        // Two segments and 40 times two more make 82. The number is even, as a document's path
        // needs, so only the depth is wrong.
        QString deep = "users/ownerA";
        for (int i = 0; i < 40; ++i)
            deep += "/c/d";
        QTest::newRow("too deep") << "commit" << commitOf(deep, small) << 400 << "invalid-argument" << "deeper than 64";
        // Three segments name a collection: documents sit at an even number of them.
        QTest::newRow("a collection for a document") << "commit" << commitOf("users/ownerA/products", small) << 400
                                                     << "invalid-argument" << "Invalid document path";
        // An empty expected message is contained in any text, so this row checks only the status
        // and the code.
        QTest::newRow("write data not a document")
            << "commit" << commitOf("users/ownerA/products/x", QByteArray("\xff\xfe", 2)) << 400 << "invalid-argument" << "";
        const QCborMap badLimit{{QStringLiteral("query"),
                                 QCborMap{{QStringLiteral("path"), QStringLiteral("users/ownerA/products")},
                                          {QStringLiteral("limit"), 0}}}};
        QTest::newRow("a limit the store cannot serve") << "query" << badLimit.toCborValue().toCbor() << 400
                                                        << "invalid-argument" << "limit must be positive";
        const QCborMap badOperator{
            {QStringLiteral("query"),
             QCborMap{{QStringLiteral("path"), QStringLiteral("users/ownerA/products")},
                      {QStringLiteral("filters"),
                       QCborArray{QCborMap{{QStringLiteral("field"), QCborArray{QStringLiteral("a")}},
                                           {QStringLiteral("op"), 99},
                                           {QStringLiteral("value"), small}}}}}}};
        QTest::newRow("an unknown filter") << "query" << badOperator.toCborValue().toCbor() << 400 << "invalid-argument"
                                           << "unknown filter operator 99";
        // The filter compares v with a text while the only document there, put by badCalls, holds
        // the number 1. Without that document there would be nothing to compare it with.
        const QCborMap mixed{
            {QStringLiteral("query"),
             QCborMap{{QStringLiteral("path"), QStringLiteral("users/ownerA/mixed")},
                      {QStringLiteral("filters"),
                       QCborArray{QCborMap{{QStringLiteral("field"), QCborArray{QStringLiteral("v")}},
                                           {QStringLiteral("op"), int(FilterOperator::IsLessThan)},
                                           {QStringLiteral("value"), DocumentCodec::encode({{"v", "text"}})}}}}}}};
        QTest::newRow("values without an order") << "query" << mixed.toCborValue().toCbor() << 400 << "invalid-argument" << "";
    }

    void badCalls()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, message);
        m_served->put({{"users/ownerA/mixed/m1", {{"v", qint64(1)}}}});
        // Taken after the put and just before the call, so a difference can only come from the
        // call under test.
        const QList<StoredDocument> before = ownDocuments();
        const HttpResponse response = post(operation, body);
        const QCborMap error = cborOf(response.body).value(QStringLiteral("error")).toMap();
        // Fails with the body as its text, so a wrong status shows the server's reason too.
        QVERIFY2(response.status == status, response.body.constData());
        QCOMPARE(error.value(QStringLiteral("code")).toString(), code);
        QVERIFY2(error.value(QStringLiteral("message")).toString().contains(message),
                 qPrintable(error.value(QStringLiteral("message")).toString()));
        QCOMPARE(ownDocuments().size(), before.size());
    }

    // A commit is read straight from its bytes: any form of CBOR a writer may choose reads as
    // the same commit, and what is not CBOR is refused as a tree refuses it.
    void commitsReadInEveryFormOfCbor_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        // The first byte of a CBOR item has the major type in its top three bits. An argument
        // under 24 fits into the other five: head(3, 4) is 0x64. From 24 on, this writes 25 there
        // and the argument in two bytes, high byte first: head(2, 30) is 0x59 0x00 0x1e. That is
        // longer than needed but valid, and it reaches up to 65535.
        const auto head = [](int major, qsizetype argument) {
            QByteArray out;
            if (argument < 24) {
                out += char((major << 5) | argument);
            } else {
                out += char((major << 5) | 25);
                out += char(argument >> 8);
                out += char(argument & 0xff);
            }
            return out;
        };
        const auto text = [&](const QByteArray& utf8) { return head(3, utf8.size()) + utf8; };
        // A string of unknown length, in two chunks.
        const auto chunked = [&](int major, const QByteArray& bytes) {
            // 31 in the low bits opens a string whose length is not given, and 0xff closes it.
            // Between them come two ordinary strings of the same major type: nine bytes are split
            // into four and five.
            const qsizetype half = bytes.size() / 2;
            return QByteArray(1, char((major << 5) | 31)) + head(major, half) + bytes.left(half) +
                   head(major, bytes.size() - half) + bytes.mid(half) + QByteArray(1, char(0xff));
        };
        const QByteArray document = DocumentCodec::encode({{"price", qint64(9)}});
        const QByteArray end(1, char(0xff));
        const QByteArray yes(1, char(0xf5));
        // Serves both as the integer 0 and as a stray byte after a message. It is built from a
        // count and a character because a literal "\0" would be read as an empty string.
        const QByteArray zero(1, '\0');

        // Each accepted row writes to a path of its own, so finding the document proves that this
        // very row was applied.
        const QByteArray unknownLengths = "products/unknownLengths";
        // 0xbf opens a map and 0x9f a list of unknown length. The four ends close, from the inside
        // out, the write, the list of writes, the commit and the message.
        QTest::newRow("maps and lists of unknown length")
            << QByteArray("\xbf") + text("commit") + "\xbf" + text("writes") + "\x9f" + "\xbf" + text("kind") +
                   text("set") + text("path") + text("users/ownerA/" + unknownLengths) + text("data") +
                   head(2, document.size()) + document + text("document") + yes + end + end + end + end
            << QString::fromLatin1("users/ownerA/" + unknownLengths) << 200;

        const QByteArray chunks = "products/chunks";
        // The value of the unknown key is nested, a tagged number and a map holding a list, so a
        // reader has to skip it as a whole to find the next key. The document flag comes before
        // the data it describes, and the preconditions before the writes. Version 0 is accepted
        // for a path that does not exist yet.
        QTest::newRow("keys in another order, a key it does not know, strings in chunks")
            << head(5, 1) + text("commit") + head(5, 3) + text("note") + head(4, 2) + "\xc1\x05" + head(5, 1) +
                   text("x") + head(4, 1) + "\x01" + text("preconditions") + head(4, 1) + head(5, 2) +
                   text("version") + zero + text("path") + text("users/ownerA/" + chunks) + text("writes") +
                   head(4, 1) + head(5, 4) + text("document") + yes + text("data") + chunked(2, document) +
                   text("path") + chunked(3, "users/ownerA/" + chunks) + text("kind") + text("set")
            << QString::fromLatin1("users/ownerA/" + chunks) << 200;

        // commit followed by write is a well-formed message, and each refused row spoils it in one
        // way only.
        const QByteArray write = head(5, 3) + text("kind") + text("set") + text("path") +
                                 text("users/ownerA/products/refused") + text("data") + head(2, document.size()) + document;
        const QByteArray commit = head(5, 1) + text("commit") + head(5, 1) + text("writes") + head(4, 1);
        QTest::newRow("cut short") << commit + write.left(write.size() - 3)
                                   << QStringLiteral("users/ownerA/products/refused") << 400;
        // write.mid(1) drops the one-byte head that announced three pairs, and the new head
        // announces four to make room for the bad key. The lengths still add up, so only the UTF-8
        // is wrong.
        QTest::newRow("a key that is not UTF-8")
            << commit + head(5, 4) + head(3, 2) + "\xff\xfe" + text("x") + write.mid(1)
            << QStringLiteral("users/ownerA/products/refused") << 400;
        QTest::newRow("bytes after the message") << commit + write + zero << QStringLiteral("users/ownerA/products/refused")
                                                 << 400;
    }

    void commitsReadInEveryFormOfCbor()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, path);
        QFETCH(int, status);
        const HttpResponse response = post("commit", body);
        QVERIFY2(response.status == status, response.body.constData());
        const std::optional<StoredDocument> stored = awaitTask(m_served->cloud().store()->getDocument(path));
        if (status != 200) {
            // The refused rows share one path, and none of them may ever have created it.
            QVERIFY(!stored);
            QVERIFY(cborOf(response.body).value(QStringLiteral("error")).toMap().value(QStringLiteral("message")).toString()
                        .startsWith(QStringLiteral("Malformed request")));
            return;
        }
        QVERIFY(stored);
        QCOMPARE(stored->data, (QVariantMap{{"price", qint64(9)}}));
        const QCborMap change = cborOf(response.body)
                                    .value(QStringLiteral("result")).toMap()
                                    .value(QStringLiteral("changes")).toArray().at(0).toMap();
        QCOMPARE(change.value(QStringLiteral("path")).toString(), path);
        // Both accepted rows send their document whole, so the answer only confirms it.
        QVERIFY(change.value(QStringLiteral("asSent")).isTrue());
    }

    void noTokenNoAccess()
    {
        // The body is well formed and names an existing document, so the missing token is the only
        // ground for refusal.
        const QByteArray body = QCborMap{{QStringLiteral("path"), QStringLiteral("users/ownerA/products/p1")}}.toCborValue().toCbor();
        const HttpResponse response = post("get", body, false);
        QCOMPARE(response.status, 403);
        QCOMPARE(cborOf(response.body).value(QStringLiteral("error")).toMap().value(QStringLiteral("code")).toString(),
                 QStringLiteral("permission-denied"));
    }

    void channelRefusesBadFramesAndStaysOpen_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("message");
        // The length is given because the second byte is zero, where a plain C string would end.
        QTest::newRow("not CBOR") << QByteArray("\xff\x00garbage", 9) << "Malformed request";
        QTest::newRow("not a map") << QCborValue(QCborArray{1, 2}).toCbor() << "is not a map";
        QTest::newRow("unknown operation") << QCborMap{{QStringLiteral("op"), QStringLiteral("frobnicate")}}.toCborValue().toCbor()
                                           << "Unknown operation";
        // The expected text includes the quotes around id, so it matches only a message that names
        // the missing key.
        QTest::newRow("listen without a number")
            << QCborMap{{QStringLiteral("op"), QStringLiteral("listen")}}.toCborValue().toCbor() << "\"id\"";
        QTest::newRow("bad target path")
            << QCborMap{{QStringLiteral("op"), QStringLiteral("listen")},
                        {QStringLiteral("id"), 1},
                        {QStringLiteral("target"), QCborMap{{QStringLiteral("document"), QStringLiteral("users//x")}}}}
                   .toCborValue()
                   .toCbor()
            << "Invalid document path";
    }

    void channelRefusesBadFramesAndStaysOpen()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, message);
        const std::unique_ptr<QWebSocket> socket = channel("Bearer " + m_token.toLatin1());
        QVERIFY(socket);
        QSignalSpy frames(socket.get(), &QWebSocket::binaryMessageReceived);
        socket->sendBinaryMessage(frame);
        // The first frame back has to be the error. The listen is sent only after it has been
        // taken, so the two answers cannot be mixed up.
        const QCborMap answer = nextFrame(*socket, frames);
        QCOMPARE(answer.value(QStringLiteral("op")).toString(), QStringLiteral("error"));
        const QString text = answer.value(QStringLiteral("error")).toMap().value(QStringLiteral("message")).toString();
        QVERIFY2(text.contains(message), qPrintable(text));
        // Still open: a listen after it is served.
        const QCborMap listen{{QStringLiteral("op"), QStringLiteral("listen")},
                              {QStringLiteral("id"), 7},
                              {QStringLiteral("target"), QCborMap{{QStringLiteral("document"), QStringLiteral("users/ownerA/products/p1")}}}};
        socket->sendBinaryMessage(listen.toCborValue().toCbor());
        // A listen is answered in this order: first what the document holds, then current, which
        // says that the listener is up to date.
        const QCborMap changes = nextFrame(*socket, frames);
        QCOMPARE(changes.value(QStringLiteral("op")).toString(), QStringLiteral("changes"));
        QCOMPARE(nextFrame(*socket, frames).value(QStringLiteral("op")).toString(), QStringLiteral("current"));
    }

    // Written straight into bytes, a listen's changes frame is the very map a tree of it gives.
    void changesFramesAreWrittenAsTheirMap_data()
    {
        QTest::addColumn<QList<StoreChange>>("changes");
        const QByteArray bill = DocumentCodec::encode({{"total", 12.5}, {"lines", QVariantList{"tea", "dosa"}}});
        QTest::newRow("one written") << QList<StoreChange>{{"users/ownerA/bills/b1", bill, 7}};
        QTest::newRow("one deleted") << QList<StoreChange>{{"users/ownerA/bills/b1", std::nullopt, 8}};
        // The versions need different widths in CBOR: 24 is the first number that no longer fits
        // into the head byte, 30 takes one more byte, and 4000000000 takes four and is too large
        // for a signed 32-bit integer. The accented path is longer in bytes than in characters,
        // and it is the bytes that a text's head counts.
        QTest::newRow("several, the highest version not last")
            << QList<StoreChange>{{"users/ownerA/bills/b1", bill, 30},
                                  {"users/ownerA/bills/b2", std::nullopt, 4000000000},
                                  {"users/ownerA/bills/ñandú", DocumentCodec::encode({}), 24}};
        QTest::newRow("none") << QList<StoreChange>{};
    }

    void changesFramesAreWrittenAsTheirMap()
    {
        QFETCH(QList<StoreChange>, changes);
        QCborArray list;
        qint64 resume = 0;
        for (const StoreChange& change : changes) {
            list.append(StoreWire::change(change));
            // The resume point is the highest version and not the last: 30, 4000000000, 24 gives
            // 4000000000. With no changes it stays 0.
            resume = std::max(resume, change.version);
        }
        // QCborMap writes its keys in the order they were inserted, and the comparison is byte for
        // byte, so the order here is part of what is checked.
        const QCborMap tree{{QStringLiteral("op"), QStringLiteral("changes")}, {QStringLiteral("id"), 4242},
                            {QStringLiteral("changes"), list}, {QStringLiteral("resume"), resume}};
        // Compared as hex so that a failure prints readable bytes.
        QCOMPARE(StoreWire::changesFrame(4242, changes).toHex(), tree.toCborValue().toCbor().toHex());
    }

    void aStaleResumePointEndsTheListen()
    {
        const std::unique_ptr<QWebSocket> socket = channel("Bearer " + m_token.toLatin1());
        QVERIFY(socket);
        QSignalSpy frames(socket.get(), &QWebSocket::binaryMessageReceived);
        // The store cannot go on from 1000000. It answers with ended, not with the error that a
        // malformed frame gets, and failed-precondition tells the client that its resume point is
        // to blame.
        const QCborMap listen{{QStringLiteral("op"), QStringLiteral("listen")},
                              {QStringLiteral("id"), 3},
                              {QStringLiteral("resume"), 1000000},
                              {QStringLiteral("target"), QCborMap{{QStringLiteral("document"), QStringLiteral("users/ownerA/products/p1")}}}};
        socket->sendBinaryMessage(listen.toCborValue().toCbor());
        const QCborMap ended = nextFrame(*socket, frames);
        QCOMPARE(ended.value(QStringLiteral("op")).toString(), QStringLiteral("ended"));
        const QCborMap error = ended.value(QStringLiteral("error")).toMap();
        QCOMPARE(error.value(QStringLiteral("code")).toString(), QStringLiteral("failed-precondition"));
        QVERIFY(error.value(QStringLiteral("message")).toString().contains("stale"));
    }

    void aResumedListenHearsOfDeletions()
    {
        m_served->put({{"users/ownerA/orders/o1", {{"n", qint64(1)}}}, {"users/ownerA/orders/o2", {{"n", qint64(2)}}}});
        QuerySpec orders;
        orders.path = "users/ownerA/orders";
        // A read from 0 takes in everything so far, and its sequence marks the point after which
        // the next call reports.
        const qint64 resume = awaitTask(m_link->changesSince(ListenTarget::ofQuery(orders), 0)).sequence;
        awaitTask(m_link->commit(singleWrite(WriteOperation::remove("users/ownerA/orders/o1"))));
        awaitTask(m_link->commit(singleWrite(WriteOperation::update("users/ownerA/orders/o2", {{"n", qint64(3)}}))));
        const StoreChangesSince since = awaitTask(m_link->changesSince(ListenTarget::ofQuery(orders), resume));
        QCOMPARE(since.changes.size(), 2);
        QStringList seen;
        // A change without data is a deletion. It has to be reported, because a client that
        // already holds o1 could not tell from the remaining documents alone that it is gone. The
        // list is sorted afterwards, so the test does not depend on the order of the changes.
        for (const StoreChange& change : since.changes)
            seen.append(change.path + (change.data ? " written" : " deleted"));
        seen.sort();
        QCOMPARE(seen, QStringList({"users/ownerA/orders/o1 deleted", "users/ownerA/orders/o2 written"}));
    }

    void aFloodIsSlowedNotTheServerStopped()
    {
        const std::unique_ptr<QWebSocket> socket = channel("Bearer " + m_token.toLatin1());
        QVERIFY(socket);
        QSignalSpy frames(socket.get(), &QWebSocket::binaryMessageReceived);
        const QCborMap listen{{QStringLiteral("op"), QStringLiteral("listen")},
                              {QStringLiteral("target"), QCborMap{{QStringLiteral("document"), QStringLiteral("users/ownerA/products/p1")}}}};
        // The listens differ only in their number. Sending does not wait for answers, so they
        // reach the server much faster than it would normally be asked.
        for (int i = 0; i < 3000; ++i) {
            QCborMap numbered = listen;
            numbered.insert(QStringLiteral("id"), i);
            socket->sendBinaryMessage(numbered.toCborValue().toCbor());
        }
        socket->flush();
        bool refused = false;
        // One refusal is enough to end the loop. The frames are not removed, so each round looks
        // through all of them again, and the waits add up to 10 seconds at most.
        for (int round = 0; round < 100 && !refused; ++round) {
            frames.wait(100);
            for (const QList<QVariant>& frame : std::as_const(frames))
                refused = refused || cborOf(frame.at(0).toByteArray()).value(QStringLiteral("error")).toMap()
                                         .value(QStringLiteral("message")).toString().contains("Send more slowly");
        }
        QVERIFY(refused);
        // The server answers everyone else as before.
        QVERIFY(awaitTask(m_link->getDocument("users/ownerA/products/p1")));
    }

    // A commit on the channel: one answer carrying its number, judged as over HTTP, and the
    // channel stays open for the next frame.
    void channelCommitsAreAnsweredOneByOne_data()
    {
        QTest::addColumn<bool>("withToken");
        // A plain CBOR value and not a map, so that a row can also send something that is no
        // commit at all.
        QTest::addColumn<QCborValue>("commit");
        QTest::addColumn<QString>("code");   // empty: applied
        const auto setOf = [](const QString& path, const QByteArray& data) {
            const QCborMap write{{QStringLiteral("kind"), QStringLiteral("set")}, {QStringLiteral("path"), path},
                                 {QStringLiteral("data"), data}};
            return QCborValue(QCborMap{{QStringLiteral("writes"), QCborArray{write}}});
        };
        const QByteArray small = DocumentCodec::encode({{"n", qint64(1)}});
        QTest::newRow("own tree") << true << setOf("users/ownerA/products/onChannel", small) << "";
        QTest::newRow("another owner's tree") << true << setOf("users/ownerB/products/x", small) << "permission-denied";
        QTest::newRow("no token") << false << setOf("users/ownerA/products/anonymous", small) << "permission-denied";
        QTest::newRow("not a commit") << true << QCborValue(QStringLiteral("set it")) << "invalid-argument";
        QTest::newRow("a document over 1 MiB")
            << true << setOf("users/ownerA/products/big", DocumentCodec::encode({{"blob", QByteArray(1024 * 1024, 'x')}}))
            << "invalid-argument";
    }

    void channelCommitsAreAnsweredOneByOne()
    {
        QFETCH(bool, withToken);
        QFETCH(QCborValue, commit);
        QFETCH(QString, code);
        // Counts ownerA's products only. For the row that writes to ownerB's tree it is the error
        // code that shows the refusal.
        const QList<StoredDocument> before = ownDocuments();
        const std::unique_ptr<QWebSocket> socket = channel(withToken ? "Bearer " + m_token.toLatin1() : QByteArray());
        QVERIFY(socket);
        QSignalSpy frames(socket.get(), &QWebSocket::binaryMessageReceived);
        const QCborMap frame{{QStringLiteral("op"), QStringLiteral("commit")}, {QStringLiteral("ref"), 41},
                             {QStringLiteral("commit"), commit}};
        socket->sendBinaryMessage(frame.toCborValue().toCbor());
        const QCborMap answer = nextFrame(*socket, frames);
        QCOMPARE(answer.value(QStringLiteral("op")).toString(), QStringLiteral("commit"));
        // The number sent comes back unchanged, also on a refusal: it is what lets a client match
        // answers to commits on a shared channel.
        QCOMPARE(answer.value(QStringLiteral("ref")).toInteger(), 41);
        if (code.isEmpty()) {
            QVERIFY(answer.value(QStringLiteral("result")).toMap().value(QStringLiteral("sequence")).toInteger() > 0);
            QCOMPARE(ownDocuments().size(), before.size() + 1);
        } else {
            QCOMPARE(answer.value(QStringLiteral("error")).toMap().value(QStringLiteral("code")).toString(), code);
            QCOMPARE(ownDocuments().size(), before.size());
        }
        // Still open: the next commit is answered too.
        const QCborMap next{{QStringLiteral("op"), QStringLiteral("commit")}, {QStringLiteral("ref"), 42},
                            {QStringLiteral("commit"), QCborMap()}};
        socket->sendBinaryMessage(next.toCborValue().toCbor());
        QCOMPARE(nextFrame(*socket, frames).value(QStringLiteral("ref")).toInteger(), 42);
    }

    // The client cannot know whether a commit cut off before its answer landed: it fails as a
    // cut link, and sent again under its id it lands once.
    void aCommitCutOffBeforeItsAnswerLandsOnceWhenSentAgain()
    {
        const QString token = m_token;
        // A link of its own, because this test cuts the channel and the shared m_link should keep
        // its own.
        NetworkStoreLink link(m_served->origin(), m_served->http(),
                              [token]() -> QCoro::Task<std::optional<QString>> { co_return token; }, m_clock);
        // Becomes null by itself if the link deletes the socket, so the check below cannot touch a
        // dead one.
        QPointer<QWebSocket> socket;
        link.setChannelSetUp([&socket](QWebSocket& opened, const QUrl&) { socket = &opened; });
        // Sets the tally to 0 and also opens the channel. The commit under test can then go out on
        // an open socket, which is what abort is to cut.
        awaitTask(link.commit(singleWrite(WriteOperation::set("users/ownerA/products/tally", {{"n", qint64(0)}}, {}))));
        QVERIFY(link.isChannelOpen() && socket);

        // An increment shows each landing: applied twice it would leave 2, where a plain set would
        // look the same both times.
        const QVariantMap once{{"n", QVariant::fromValue(FieldTransform{FieldTransform::Kind::Increment, qint64(1)})}};
        CommitRequest request{QStringLiteral("tally-once"), {WriteOperation::update("users/ownerA/products/tally", once)}, {}};
        // The task is kept and not awaited. A QCoro task runs from the call up to its first wait,
        // so the commit is on its way before abort is called.
        QCoro::Task<CommitResult> cutOff = link.commit(request);
        // Sent at once; the answer cannot come back on a channel that is gone.
        socket->abort();
        // The task can only be moved, and its error comes out when it is awaited here.
        const std::optional<DatabaseError> error = errorOf([&] { return std::move(cutOff); });
        QVERIFY(error);
        QCOMPARE(error->kind(), DatabaseError::Kind::Unavailable);
        QTRY_VERIFY_WITH_TIMEOUT(!link.isChannelOpen(), 10000);

        // Same id, same content, sent two more times. Whether or not the cut one reached the
        // store, the tally has to be 1.
        awaitTask(link.commit(request));
        awaitTask(link.commit(request));
        QCOMPARE(awaitTask(m_served->cloud().store()->getDocument("users/ownerA/products/tally"))->data.value("n"),
                 QVariant(qint64(1)));
    }

    // A commit the channel could not carry is refused before it is sent, as the store would
    // refuse it, and the channel carries the next one.
    void aCommitOverTheMessageLimitIsRefusedWithoutClosingTheChannel()
    {
        CommitRequest huge;
        // 1000 * 1000 bytes stay under the 1048576 allowed for one document, so every write is
        // acceptable by itself and only their sum is too large.
        const QVariantMap blob{{"blob", QByteArray(1000 * 1000, 'x')}};
        // Runs one step past the limit: were it 10000000 bytes, n would go from 0 to 10 and make
        // eleven blobs, 11000000 bytes in all.
        for (int n = 0; n * 1000 * 1000 <= StoreWire::messageLimitBytes; ++n)
            huge.writes.append(WriteOperation::set(QStringLiteral("users/ownerA/products/huge%1").arg(n), blob, {}));
        const std::optional<DatabaseError> error = errorOf([&] { return m_link->commit(huge); });
        QVERIFY(error);
        QCOMPARE(error->kind(), DatabaseError::Kind::Argument);
        QVERIFY2(error->message().contains("over the limit"), qPrintable(error->message()));
        // Looks at the first of the writes: none may land when the commit as a whole is refused.
        QVERIFY(!awaitTask(m_served->cloud().store()->getDocument("users/ownerA/products/huge0")));
        awaitTask(m_link->commit(singleWrite(WriteOperation::set("users/ownerA/products/after", {{"n", qint64(1)}}, {}))));
        QVERIFY(m_link->isChannelOpen());
    }

    // Commits faster than the store lands them: the excess is refused as unavailable (its
    // sender tries again later), every one answered once, the refused ones not applied.
    void aFloodOfCommitsHasEachAnsweredOnce()
    {
        const std::unique_ptr<QWebSocket> socket = channel("Bearer " + m_token.toLatin1());
        QVERIFY(socket);
        QSignalSpy frames(socket.get(), &QWebSocket::binaryMessageReceived);
        constexpr int sent = 3000;
        for (int ref = 0; ref < sent; ++ref) {
            // A path of its own for each commit, so the number of documents at the end equals the
            // number of commits applied.
            const CommitRequest one = singleWrite(WriteOperation::set(
                QStringLiteral("users/ownerA/flood/c%1").arg(ref), {{"n", qint64(ref)}}, {}));
            socket->sendBinaryMessage(StoreWire::commitFrame(ref, one));
        }
        socket->flush();
        QMap<qint64, QString> answers;   // ref → error code, empty when applied
        // The wall's clock, not a count of rounds: a store that syncs each commit answers the
        // flood in a trickle that runs through any number of short rounds.
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && answers.size() < sent) {
            if (frames.isEmpty())
                frames.wait(100);
            while (!frames.isEmpty()) {
                const QCborMap answer = cborOf(frames.takeFirst().at(0).toByteArray());
                QCOMPARE(answer.value(QStringLiteral("op")).toString(), QStringLiteral("commit"));
                const qint64 ref = answer.value(QStringLiteral("ref")).toInteger();
                // Checked before the insert, because the map would silently replace a first answer
                // with a second.
                QVERIFY2(!answers.contains(ref), "answered twice");
                answers.insert(ref, answer.value(QStringLiteral("error")).toMap().value(QStringLiteral("code")).toString());
            }
        }
        QCOMPARE(answers.size(), sent);
        // At least one has to be refused, or the flood was too small to show anything about the
        // excess.
        QVERIFY(answers.values().contains(QStringLiteral("unavailable")));
        QuerySpec flood;
        flood.path = "users/ownerA/flood";
        // Applied commits have an empty code, and Qt treats a null QString as equal to an empty
        // one, so the count finds them. It has to match the documents stored: none missing among
        // the applied, none added by the refused.
        QCOMPARE(awaitTask(m_served->cloud().store()->runQuery(flood)).size(), qsizetype(answers.values().count(QString())));
    }

    // More follows at once than the channel takes frames: the ones the store was too busy to
    // open are asked for again, and every one comes to hold its document.
    void aFloodOfFollowsHasEveryOneOpened()
    {
        const QString token = m_token;
        NetworkStoreLink link(m_served->origin(), m_served->http(),
                              [token]() -> QCoro::Task<std::optional<QString>> { co_return token; }, m_clock);
        QSignalSpy current(&link, &NetworkStoreLink::followCurrent);
        QSignalSpy open(&link, &NetworkStoreLink::channelOpenChanged);
        QList<DatabaseError> ended;
        constexpr int follows = 1500;
        // All follows are made before the event loop runs again, so they are waiting together when
        // the channel opens.
        for (int n = 0; n < follows; ++n)
            link.follow(ListenTarget::ofDocument(QStringLiteral("users/ownerA/products/f%1").arg(n)),
                        [&ended](const DatabaseError& error) { ended.append(error); });
        QVERIFY(open.wait(10000));
        // A set, because the spy's list is read from the start in every round and the same follow
        // must count only once.
        QSet<quint64> opened;
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && opened.size() < follows && ended.isEmpty()) {
            current.wait(50);
            // The link works by m_clock, so a retry it has put off comes due only when the test
            // moves the clock on. Half a second passes in every round.
            m_clock.advance(std::chrono::milliseconds(500));
            for (const QList<QVariant>& signal : std::as_const(current))
                opened.insert(signal.at(0).value<quint64>());
        }
        // Not one follow may end with an error: being too busy is for the link to deal with, not
        // for its caller. Checked first, since an ended follow also stops the loop early.
        QVERIFY2(ended.isEmpty(), ended.isEmpty() ? "" : qPrintable(ended.first().message()));
        QCOMPARE(opened.size(), follows);
    }

    void aWebPageCannotOpenTheChannel()
    {
        // The constructor's argument is sent as the Origin header, which a browser adds by itself
        // to a page's sockets. The other sockets here are opened without one.
        auto socket = std::make_unique<QWebSocket>(QStringLiteral("https://evil.example"));
        QSignalSpy disconnected(socket.get(), &QWebSocket::disconnected);
        QSignalSpy frames(socket.get(), &QWebSocket::binaryMessageReceived);
        socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/store/listen").arg(m_served->cloud().port())));
        // No token is sent, but that is not what closes the socket: the "no token" row above
        // connects and gets an answer. The origin is the difference, and not a single frame may
        // come before the close.
        QVERIFY(disconnected.wait(10000));
        QVERIFY(frames.isEmpty());
    }
};

QTEST_MAIN(TestServedStore)
#include "tst_served_store.moc"
