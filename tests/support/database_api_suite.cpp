/*
 * Holds a database engine to one set of expectations about the document API: paths, values,
 * writes, queries, streams and transactions. The engine hands over the database, the wording of
 * its errors and whether it repeats unchanged query results. A slot ending in _data fills a QtTest
 * table, and the slot of the same name without the ending runs once for each row. Tests write and
 * read through awaitTask, compare contents as text, and catch failures with errorOf. They share
 * m_db, which init() replaces, so a test must not count on documents from another.
 */
#include "support/database_api_suite.h"

#include "core/data/db/app_field_value.h"
#include "core/data/db/timestamp.h"
#include "core/data/db/values.h"
#include "support/database_test_support.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

namespace {

// Holds a way to build a query rather than a query: QtTest fills the table before init() runs for
// a row, so the row's database does not exist yet. The test passes in the collection once it does.
struct QueryCase
{
    std::function<Query(const Query&)> build;
};

// Small counts such as ts(50) and ts(200) are enough where only the order matters.
QVariant ts(qint64 micros)
{
    return QVariant::fromValue(Timestamp::fromMicroseconds(micros));
}

// Strict comparison text: 5 and 5.0 differ, as do a list and a map.
QString text(const QVariant& value)
{
    return Values::toText(value);
}

}  // namespace

// Lets QtTest keep a QueryCase in a table column. The macro specialises a Qt template, so it
// stands at global scope, outside the unnamed namespace, and before queries_data() uses the type.
Q_DECLARE_METATYPE(QueryCase)

DatabaseApiSuite::DatabaseApiSuite(DatabaseSuiteEngine engine) : m_engine(std::move(engine)) {}

// QtTest runs this before each test and each table row. Rows reuse paths such as docs/d1, and a
// row like "merge creates a missing document" would fail if an earlier row's document were still
// there.
void DatabaseApiSuite::init()
{
    m_db = m_engine.create();
}

// Taking the wording from the engine lets one test serve engines that phrase the same refusal
// differently. The args are the parts that vary, such as a path or the two values that cannot be
// compared.
QString DatabaseApiSuite::message(SuiteMessage key, const QStringList& args) const
{
    return m_engine.message(key, args);
}

// Writes the documents in one batch and waits for its commit, so a test's first read or stream
// already finds them all.
void DatabaseApiSuite::seed(const QList<std::pair<QString, QVariantMap>>& documents)
{
    WriteBatch batch = m_db.batch();
    for (const auto& [path, data] : documents)
        batch.set(m_db.doc(path), data);
    awaitTask(batch.commit());
}

// "reported" is the path the error must name. For a child it is the joined path, not the id alone:
// "a/b" under users is reported as "users/a/b", and an empty id as "users/". A document needs an
// even number of segments and a collection an odd one, none of them empty.
void DatabaseApiSuite::invalidPaths_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reported");
    QTest::newRow("document of one segment") << "doc" << "users" << "users";
    QTest::newRow("document with doubled slash") << "doc" << "users//u1" << "users//u1";
    QTest::newRow("document with leading slash") << "doc" << "/users/u1" << "/users/u1";
    QTest::newRow("document with trailing slash") << "doc" << "users/u1/" << "users/u1/";
    QTest::newRow("collection of two segments") << "collection" << "users/u1" << "users/u1";
    QTest::newRow("collection with leading slash") << "collection" << "/users" << "/users";
    QTest::newRow("collection with trailing slash") << "collection" << "users/" << "users/";
    QTest::newRow("collection with doubled slash") << "collection" << "users//bills" << "users//bills";
    QTest::newRow("child id with slash") << "child" << "a/b" << "users/a/b";
    QTest::newRow("empty child id") << "child" << "" << "users/";
    QTest::newRow("sub-collection of a document") << "subcollection" << "" << "users/u1/";
}

void DatabaseApiSuite::invalidPaths()
{
    QFETCH(QString, kind);
    QFETCH(QString, path);
    QFETCH(QString, reported);
    std::optional<DatabaseError> error;
    SuiteMessage expected = SuiteMessage::InvalidDocumentPath;
    if (kind == QLatin1String("doc")) {
        error = errorOf([&] { m_db.doc(path); });
    } else if (kind == QLatin1String("collection")) {
        error = errorOf([&] { m_db.collection(path); });
        expected = SuiteMessage::InvalidCollectionPath;
    } else if (kind == QLatin1String("child")) {
        // The child id is refused as a document path, so the expected message stays the one set
        // above.
        error = errorOf([&] { m_db.collection("users").doc(path); });
    } else {
        error = errorOf([&] { m_db.doc("users/u1").collection(path); });
        expected = SuiteMessage::InvalidCollectionPath;
    }
    QVERIFY(error);
    QCOMPARE(error->kind(), DatabaseError::Kind::Argument);
    QCOMPARE(error->message(), message(expected, {reported}));
}

void DatabaseApiSuite::references()
{
    const DocumentReference document = m_db.doc("users/u1");
    QCOMPARE(document.id(), QString("u1"));
    QCOMPARE(document.parent().path(), QString("users"));
    QCOMPARE(document.parent().id(), QString("users"));
    // A top-level collection has no document above it, which is an empty optional and not an
    // error.
    QVERIFY(!document.parent().parent().has_value());
    QVERIFY(document.database() == m_db);
    const CollectionReference bills = document.collection("bills");
    QCOMPARE(bills.path(), QString("users/u1/bills"));
    QCOMPARE(bills.parent()->path(), QString("users/u1"));
    QVERIFY(bills.doc("b1") == m_db.doc("users/u1/bills/b1"));

    // doc() without an id makes up a new one at each call and writes nothing, so two calls must
    // differ.
    const QString first = bills.doc().id();
    const QString second = bills.doc().id();
    QVERIFY(!first.isEmpty());
    QVERIFY(first != second);

    const DocumentReference added = awaitTask(bills.add({{"total", 5}}));
    QCOMPARE(added.parent().path(), bills.path());
    const DocumentSnapshot snapshot = awaitTask(added.get());
    QVERIFY(snapshot.exists());
    QCOMPARE(text(snapshot.get("total")), QString("5"));
}

// Writes one document with each kind of value and checks both content and stored type, since a
// number that changes from real to integer would still compare equal as a QVariant number.
void DatabaseApiSuite::valuesRoundTrip()
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1234, QTimeZone::utc());
    // The "at" value ends in 456 microseconds, so an engine that keeps only milliseconds fails.
    // "small" goes in as an int where "int" is a qint64, and "stamp" is filled in by the write
    // itself.
    const QVariantMap data{
        {"int", qint64(2)}, {"real", 2.0}, {"small", int(7)}, {"text", "₹ धन"}, {"bytes", QByteArray("\x01\x02", 2)},
        {"yes", true}, {"none", QVariant()}, {"at", ts(1797304564123456)}, {"when", when},
        {"list", QVariantList{1, 1.5, "x", QVariantList{true}}}, {"map", QVariantMap{{"inner", QVariantMap{{"n", 1}}}}},
        {"stamp", AppFieldValue::serverTimestamp(m_db)}};
    const DocumentReference reference = m_db.doc("values/v1");
    awaitTask(reference.set(data));
    const QVariantMap stored = *awaitTask(reference.get()).data();

    QCOMPARE(stored.value("int").metaType(), QMetaType::fromType<qint64>());
    QCOMPARE(stored.value("real").metaType(), QMetaType::fromType<double>());
    QCOMPARE(text(stored.value("real")), QString("2.0"));
    QCOMPARE(text(stored.value("small")), QString("7"));
    QCOMPARE(stored.value("text").toString(), QString("₹ धन"));
    QCOMPARE(stored.value("bytes").toByteArray(), QByteArray("\x01\x02", 2));
    QCOMPARE(stored.value("yes"), QVariant(true));
    // A null field is stored as null; its key must not vanish, as a missing field behaves
    // differently in queries.
    QVERIFY(stored.contains("none"));
    QVERIFY(Values::isNull(stored.value("none")));
    QCOMPARE(stored.value("at").value<Timestamp>().microsecondsSinceEpoch(), Q_INT64_C(1797304564123456));
    // A QDateTime goes in and a Timestamp comes out, so readers of a stored time meet one type
    // only.
    QCOMPARE(stored.value("when").metaType(), QMetaType::fromType<Timestamp>());
    QCOMPARE(stored.value("when").value<Timestamp>().millisecondsSinceEpoch(), Q_INT64_C(1234));
    QCOMPARE(text(stored.value("list")), QString("[1, 1.5, x, [true]]"));
    QCOMPARE(text(stored.value("map")), QString("{inner: {n: 1}}"));
    QCOMPARE(stored.value("stamp").metaType(), QMetaType::fromType<Timestamp>());
}

// Each row is a starting document, one operation and the whole document expected after it.
// QVariantMap sorts its keys, so "{a: {x: 1, y: 2}}" does not depend on which of x and y was
// written first.
void DatabaseApiSuite::writes_data()
{
    QTest::addColumn<QVariant>("initial");   // a map, or null for no document
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("expected");
    const QVariantMap ay2{{"a", QVariantMap{{"y", 2}}}};
    QTest::newRow("set replaces the document") << QVariant(QVariantMap{{"a", QVariantMap{{"y", 2}}}, {"b", 1}}) << "set"
                                               << QVariantMap{{"a", QVariantMap{{"x", 1}}}} << "{a: {x: 1}}";
    QTest::newRow("merge joins nested maps") << QVariant(ay2) << "merge" << QVariantMap{{"a", QVariantMap{{"x", 1}}}}
                                             << "{a: {x: 1, y: 2}}";
    // Merging goes down into maps only as far as they have entries: an empty map is a value of its
    // own and takes the place of {y: 2}.
    QTest::newRow("merge of an empty map replaces") << QVariant(ay2) << "merge" << QVariantMap{{"a", QVariantMap{}}}
                                                    << "{a: {}}";
    QTest::newRow("merge keeps other fields") << QVariant(QVariantMap{{"a", 1}, {"b", 2}}) << "merge"
                                              << QVariantMap{{"b", 3}} << "{a: 1, b: 3}";
    QTest::newRow("merge creates a missing document") << QVariant() << "merge" << QVariantMap{{"a", 1}} << "{a: 1}";
    // Dots split a key in update but not in set: here "a.b" is one field name, while "a.x" in the
    // update rows below means x inside a.
    QTest::newRow("set keeps a dotted key whole") << QVariant() << "set" << QVariantMap{{"a.b", 1}} << "{a.b: 1}";
    QTest::newRow("update replaces a nested map") << QVariant(ay2) << "update"
                                                  << QVariantMap{{"a", QVariantMap{{"x", 1}}}} << "{a: {x: 1}}";
    QTest::newRow("update of a dotted key") << QVariant(ay2) << "update" << QVariantMap{{"a.x", 1}}
                                            << "{a: {x: 1, y: 2}}";
    // The 5 in the way cannot hold a field x, so it gives way to a new map.
    QTest::newRow("update through a non-map") << QVariant(QVariantMap{{"a", 5}}) << "update"
                                              << QVariantMap{{"a.x", 1}} << "{a: {x: 1}}";
    QTest::newRow("update by field path") << QVariant(ay2) << "updatePaths" << QVariantMap{{"a.x", 1}}
                                          << "{a: {x: 1, y: 2}}";
    QTest::newRow("update keeps other fields") << QVariant(QVariantMap{{"a", 1}, {"b", 2}}) << "update"
                                               << QVariantMap{{"b", 3}} << "{a: 1, b: 3}";
}

void DatabaseApiSuite::writes()
{
    QFETCH(QVariant, initial);
    QFETCH(QString, operation);
    QFETCH(QVariantMap, data);
    QFETCH(QString, expected);
    const DocumentReference reference = m_db.doc("docs/d1");
    // A null initial leaves the document out altogether, which is what the rows for a missing
    // document need.
    if (!Values::isNull(initial))
        awaitTask(reference.set(initial.toMap()));
    if (operation == QLatin1String("set")) {
        awaitTask(reference.set(data));
    } else if (operation == QLatin1String("merge")) {
        awaitTask(reference.set(data, SetOptions::merged()));
    } else if (operation == QLatin1String("update")) {
        awaitTask(reference.update(data));
    } else {
        FieldUpdates updates;
        // The keys are split into components by hand: "a.x" becomes the path of a and x, which
        // must act like the dotted key in update.
        for (auto it = data.constBegin(); it != data.constEnd(); ++it)
            updates.append({FieldPath(it.key().split('.')), it.value()});
        awaitTask(reference.updateFields(updates));
    }
    QCOMPARE(text(*awaitTask(reference.get()).data()), expected);
}

// Rows name the transform and give its operand as plain values, because building the real one
// takes m_db, which is not ready while the table is filled. The second field, other, must come
// through each transform unchanged.
void DatabaseApiSuite::transforms_data()
{
    QTest::addColumn<QVariant>("initial");   // the field's value before; null for none
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QVariant>("operand");
    QTest::addColumn<QString>("expected");   // the document after
    const QVariant none;
    const QVariantMap k1{{"k", 1}};
    QTest::newRow("increment of a missing field") << none << "increment" << QVariant(5) << "{f: 5, other: 1}";
    // A field that is not a number counts as absent, so the result is the operand 5 itself.
    QTest::newRow("increment of a text") << QVariant("x") << "increment" << QVariant(5) << "{f: 5, other: 1}";
    QTest::newRow("increment of an integer") << QVariant(3) << "increment" << QVariant(2) << "{f: 5, other: 1}";
    QTest::newRow("increment by a real") << QVariant(3) << "increment" << QVariant(0.5) << "{f: 3.5, other: 1}";
    QTest::newRow("negative increment") << QVariant(3) << "increment" << QVariant(-5) << "{f: -2, other: 1}";
    // The stored elements keep their order and only new ones go to the end: [2, 3] with [1, 2]
    // gives [2, 3, 1], as 2 is already there.
    QTest::newRow("union appends missing elements") << QVariant(QVariantList{2, 3}) << "union"
                                                    << QVariant(QVariantList{1, 2}) << "{f: [2, 3, 1], other: 1}";
    QTest::newRow("union on a missing field") << none << "union" << QVariant(QVariantList{1, 2})
                                              << "{f: [1, 2], other: 1}";
    QTest::newRow("union skips repeats within itself") << QVariant(QVariantList{}) << "union"
                                                       << QVariant(QVariantList{4, 4}) << "{f: [4], other: 1}";
    QTest::newRow("union skips an equal map") << QVariant(QVariantList{k1}) << "union" << QVariant(QVariantList{k1})
                                              << "{f: [{k: 1}], other: 1}";
    QTest::newRow("union appends another map") << QVariant(QVariantList{k1}) << "union"
                                               << QVariant(QVariantList{QVariantMap{{"k", 2}}})
                                               << "{f: [{k: 1}, {k: 2}], other: 1}";
    // Equality here is numeric, unlike in the comparison text: 1.0 finds the stored 1 and is not
    // added, so the list stays [1] rather than becoming [1, 1.0].
    QTest::newRow("union treats 1 and 1.0 as equal") << QVariant(QVariantList{1}) << "union"
                                                     << QVariant(QVariantList{1.0}) << "{f: [1], other: 1}";
    QTest::newRow("remove drops every equal element") << QVariant(QVariantList{2, 3, 2}) << "remove"
                                                      << QVariant(QVariantList{2}) << "{f: [3], other: 1}";
    QTest::newRow("remove matches maps by content") << QVariant(QVariantList{k1, 5}) << "remove"
                                                    << QVariant(QVariantList{k1}) << "{f: [5], other: 1}";
    // A value that is not a list is treated as an empty one, so removing from it leaves [] and not
    // the old text.
    QTest::newRow("remove on a non-list") << QVariant("x") << "remove" << QVariant(QVariantList{1})
                                          << "{f: [], other: 1}";
    QTest::newRow("delete removes the field") << QVariant(3) << "delete" << none << "{other: 1}";
}

void DatabaseApiSuite::transforms()
{
    QFETCH(QVariant, initial);
    QFETCH(QString, transform);
    QFETCH(QVariant, operand);
    QFETCH(QString, expected);
    const DocumentReference reference = m_db.doc("docs/t1");
    QVariantMap start{{"other", 1}};
    // Without an initial value the field f is left out rather than stored as null, so the row
    // tests a missing field.
    if (!Values::isNull(initial))
        start.insert("f", initial);
    awaitTask(reference.set(start));

    QVariant value;
    if (transform == QLatin1String("increment"))
        value = AppFieldValue::increment(m_db, operand);
    else if (transform == QLatin1String("union"))
        value = AppFieldValue::arrayUnion(m_db, operand.toList());
    else if (transform == QLatin1String("remove"))
        value = AppFieldValue::arrayRemove(m_db, operand.toList());
    else
        value = AppFieldValue::deleteField(m_db);
    awaitTask(reference.update({{"f", value}}));
    QCOMPARE(text(*awaitTask(reference.get()).data()), expected);

    // The same transform inside a nested map of a merge resolves against the stored map.
    const DocumentReference nested = m_db.doc("docs/t2");
    // The starting document now sits one level down, under m. The merge names only m.f, so m.other
    // must survive, and the same expected text fits the inner map.
    awaitTask(nested.set({{"m", start}}));
    awaitTask(nested.set({{"m", QVariantMap{{"f", value}}}}, SetOptions::merged()));
    QCOMPARE(text(awaitTask(nested.get()).get("m")), expected);
}

void DatabaseApiSuite::updateOfMissingDocumentFails()
{
    const DocumentReference reference = m_db.doc("docs/missing");
    const auto error = errorOf([&] { return reference.update({{"a", 1}}); });
    QVERIFY(error);
    QCOMPARE(error->message(), message(SuiteMessage::MissingDocument, {"docs/missing"}));
    // A failed update must not leave a document behind.
    QVERIFY(!awaitTask(reference.get()).exists());
}

// The failing rows set docs/other before the write that fails, so finding docs/other afterwards
// would show that part of the batch was kept.
void DatabaseApiSuite::batchAppliesAllOrNothing_data()
{
    QTest::addColumn<QVariantList>("operations");   // maps of "op", "path", "data"
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("failure");            // path of the missing document
    const auto op = [](const char* kind, const char* path, QVariantMap data = {}) {
        return QVariant(QVariantMap{{"op", kind}, {"path", path}, {"data", data}});
    };
    // Writes in a batch see the ones before them: the document does not exist until the set, yet
    // the update after it succeeds and gives {a: 1, b: 2}.
    QTest::newRow("set then update of the same document")
        << QVariantList{op("set", "docs/new", {{"a", 1}}), op("update", "docs/new", {{"b", 2}})} << true << "";
    // The same order rule the other way: docs/kept exists before the batch, but its delete comes
    // first, so the update finds nothing.
    QTest::newRow("delete then update fails")
        << QVariantList{op("set", "docs/other", {{"a", 1}}), op("delete", "docs/kept"), op("update", "docs/kept", {{"b", 2}})}
        << false << "docs/kept";
    QTest::newRow("update of a missing document fails the earlier writes too")
        << QVariantList{op("set", "docs/other", {{"a", 1}}), op("update", "docs/nowhere", {{"b", 2}})} << false
        << "docs/nowhere";
}

void DatabaseApiSuite::batchAppliesAllOrNothing()
{
    QFETCH(QVariantList, operations);
    QFETCH(bool, succeeds);
    QFETCH(QString, failure);
    // docs/kept exists at the start of each row, giving the failing batches something they could
    // wrongly delete.
    seed({{"docs/kept", {{"v", 1}}}});
    WriteBatch batch = m_db.batch();
    for (const QVariant& entry : operations) {
        const QVariantMap operation = entry.toMap();
        const DocumentReference reference = m_db.doc(operation.value("path").toString());
        const QString kind = operation.value("op").toString();
        if (kind == QLatin1String("set"))
            batch.set(reference, operation.value("data").toMap());
        else if (kind == QLatin1String("update"))
            batch.update(reference, operation.value("data").toMap());
        else
            batch.remove(reference);
    }
    const auto error = errorOf([&] { return batch.commit(); });
    if (succeeds) {
        QVERIFY(!error);
        QCOMPARE(text(*awaitTask(m_db.doc("docs/new").get()).data()), QString("{a: 1, b: 2}"));
        return;
    }
    QVERIFY(error);
    QCOMPARE(error->message(), message(SuiteMessage::MissingDocument, {failure}));
    QVERIFY(!awaitTask(m_db.doc("docs/other").get()).exists());
    // The old {v: 1} shows that the delete in the failed batch was undone with the rest.
    QCOMPARE(text(*awaitTask(m_db.doc("docs/kept").get()).data()), QString("{v: 1}"));
}

// A batch is used up by its commit: committing again and adding another write are both refused.
void DatabaseApiSuite::batchRefusals()
{
    WriteBatch batch = m_db.batch();
    batch.set(m_db.doc("docs/a"), {{"v", 1}});
    awaitTask(batch.commit());
    QCOMPARE(errorOf([&] { return batch.commit(); })->message(), message(SuiteMessage::BatchCommitted));
    QCOMPARE(errorOf([&] { batch.set(m_db.doc("docs/b"), {}); })->message(), message(SuiteMessage::BatchCommitted));

    // A second database of the same engine has the same kind of references but is another store.
    // The refusal must come as the write is added, not at the commit.
    const Database other = m_engine.create();
    WriteBatch fresh = m_db.batch();
    const auto mixed = errorOf([&] { fresh.set(other.doc("docs/c"), {{"v", 1}}); });
    QVERIFY(mixed);
    QCOMPARE(mixed->kind(), DatabaseError::Kind::State);
    QCOMPARE(mixed->message(), message(SuiteMessage::MixedReferences));
    QCOMPARE(errorOf([&] { fresh.remove(other.doc("docs/c")); })->message(), message(SuiteMessage::MixedReferences));
}

// The rows are answered from the documents that queries() seeds, b1 to b5, each lacking some
// fields. b4 has no createdAt and b5 has no total, which is why those ids drop out of rows on
// these fields.
void DatabaseApiSuite::queries_data()
{
    QTest::addColumn<QueryCase>("query");
    QTest::addColumn<QStringList>("expected");
    const auto row = [](const char* name, std::function<Query(const Query&)> build, QStringList expected) {
        QTest::newRow(name) << QueryCase{std::move(build)} << expected;
    };
    row("no ordering gives ids ascending", [](const Query& q) { return q; }, {"b1", "b2", "b3", "b4", "b5"});
    // b2 and b3 share the time 200. The direction applies to the field only, so the tie still goes
    // by ascending id, b2 before b3.
    row("descending with ties by ascending id", [](const Query& q) { return q.orderBy("createdAt", true); },
        {"b2", "b3", "b1", "b5"});
    row("ascending drops documents without the field", [](const Query& q) { return q.orderBy("createdAt"); },
        {"b5", "b1", "b2", "b3"});
    row("equal text", [](const Query& q) { return q.where("status", FilterOperator::IsEqualTo, "paid"); },
        {"b1", "b5"});
    // b1 has the total 10 and is excluded; b5 has none, and a missing field does not count as
    // different.
    row("not equal skips missing fields",
        [](const Query& q) { return q.where("total", FilterOperator::IsNotEqualTo, 10); }, {"b2", "b3", "b4"});
    row("greater than over integers and reals",
        [](const Query& q) { return q.where("total", FilterOperator::IsGreaterThan, 2); }, {"b1", "b2", "b4"});
    row("less than or equal", [](const Query& q) { return q.where("total", FilterOperator::IsLessThanOrEqualTo, 10); },
        {"b1", "b3"});
    row("an integer equals a real", [](const Query& q) { return q.where("total", FilterOperator::IsEqualTo, 2.0); },
        {"b3"});
    row("in a list of texts",
        [](const Query& q) { return q.where("status", FilterOperator::WhereIn, QVariantList{"a", "b"}); },
        {"b3", "b4"});
    // The operand lists candidates for the whole field. b1 holds the list [a], which is not equal
    // to the text a, so nothing matches.
    row("in does not match a list field",
        [](const Query& q) { return q.where("tags", FilterOperator::WhereIn, QVariantList{"a"}); }, {});
    row("equal list", [](const Query& q) { return q.where("tags", FilterOperator::IsEqualTo, QVariantList{"a"}); },
        {"b1"});
    // Numbers inside maps compare by value as well: b1 has k as 1 and b5 as 1.0, and both match.
    row("equal map by content",
        [](const Query& q) { return q.where("meta", FilterOperator::IsEqualTo, QVariantMap{{"k", 1}}); },
        {"b1", "b5"});
    row("in with a map by content",
        [](const Query& q) { return q.where("meta", FilterOperator::WhereIn, QVariantList{QVariantMap{{"k", 1}}}); },
        {"b1", "b5"});
    row("dotted nested field", [](const Query& q) { return q.where("nested.x.y", FilterOperator::IsEqualTo, 3); },
        {"b2"});
    row("field path components",
        [](const Query& q) { return q.where(FieldPath(QStringList{"nested", "x", "y"}), FilterOperator::IsEqualTo, 3); },
        {"b2"});
    // Comparing with null does not search for null fields; the condition is dropped and the whole
    // collection comes back.
    row("a null operand adds no condition",
        [](const Query& q) { return q.where("status", FilterOperator::IsEqualTo, QVariant()); },
        {"b1", "b2", "b3", "b4", "b5"});
    row("two conditions", [](const Query& q) {
        // b1 and b5 are paid, with times 100 and 50; only b1 lies above 60.
        return q.where("status", FilterOperator::IsEqualTo, "paid").where("createdAt", FilterOperator::IsGreaterThan, ts(60));
    }, {"b1"});
    row("timestamp range", [](const Query& q) {
        // The lower end is included and the upper is not, so b1 at 100 stays while b2 and b3 at
        // 200 go.
        return q.where("createdAt", FilterOperator::IsGreaterThanOrEqualTo, ts(100))
            .where("createdAt", FilterOperator::IsLessThan, ts(200));
    }, {"b1"});
    // By status the order is a, open, paid, and the two paid ones then go by later time, b1 at 100
    // before b5 at 50. b4 has a status but no createdAt, and lacking either ordering field leaves
    // it out.
    row("two orderings", [](const Query& q) { return q.orderBy("status").orderBy("createdAt", true); },
        {"b3", "b2", "b1", "b5"});
    row("document id descending", [](const Query& q) { return q.orderBy(FieldPath::documentId(), true); },
        {"b5", "b4", "b3", "b2", "b1"});
    row("document id condition",
        [](const Query& q) { return q.where(FieldPath::documentId(), FilterOperator::IsEqualTo, "b2"); }, {"b2"});
    row("limit", [](const Query& q) { return q.orderBy("createdAt").limit(2); }, {"b5", "b1"});
    row("descending with limit", [](const Query& q) { return q.orderBy("createdAt", true).limit(2); }, {"b2", "b3"});
    row("limit without ordering", [](const Query& q) { return q.limit(3); }, {"b1", "b2", "b3"});
}

void DatabaseApiSuite::queries()
{
    QFETCH(QueryCase, query);
    QFETCH(QStringList, expected);
    // The last two documents match many rows by content but lie elsewhere, one in a sub-collection
    // of b1 and one in another user's bills. Neither may turn up in a result.
    seed({
        {"users/s1/bills/b1", {{"createdAt", ts(100)}, {"total", 10}, {"status", "paid"}, {"tags", QVariantList{"a"}},
                               {"meta", QVariantMap{{"k", 1}}}}},
        {"users/s1/bills/b2", {{"createdAt", ts(200)}, {"total", 25.5}, {"status", "open"},
                               {"nested", QVariantMap{{"x", QVariantMap{{"y", 3}}}}}}},
        {"users/s1/bills/b3", {{"createdAt", ts(200)}, {"total", 2}, {"status", "a"}}},
        {"users/s1/bills/b4", {{"total", 40}, {"status", "b"}}},
        {"users/s1/bills/b5", {{"createdAt", ts(50)}, {"status", "paid"}, {"meta", QVariantMap{{"k", 1.0}}}}},
        {"users/s1/bills/b1/items/i1", {{"createdAt", ts(1)}, {"total", 1}, {"status", "paid"}}},
        {"users/s2/bills/x1", {{"createdAt", ts(300)}, {"total", 1}, {"status", "paid"}}},
    });
    const QuerySnapshot result = awaitTask(query.build(m_db.collection("users/s1/bills")).get());
    QCOMPARE(idsOf(result), expected);
    // The count is a separate request from the fetch, so each row also checks that both apply the
    // same conditions, orderings and limit.
    const qint64 counted = awaitTask(query.build(m_db.collection("users/s1/bills")).count().get()).count;
    QCOMPARE(counted, qint64(expected.size()));
}

// Texts and numbers have no order between them, so a range or an ordering that meets both fails
// instead of skipping one kind.
void DatabaseApiSuite::rangeOverMixedKindsFails()
{
    seed({{"mixed/m1", {{"v", "text"}}}, {"mixed/m2", {{"v", 5}}}});
    const CollectionReference mixed = m_db.collection("mixed");
    const auto error = errorOf([&] { return mixed.where("v", FilterOperator::IsGreaterThan, 1).get(); });
    QVERIFY(error);
    QCOMPARE(error->kind(), DatabaseError::Kind::Argument);
    // The message names the stored value first and the operand second.
    QCOMPARE(error->message(), message(SuiteMessage::Incomparable, {"text", "1"}));
    QVERIFY(errorOf([&] { return mixed.orderBy("v").get(); }));
    // Equality needs no order: the text is simply not equal to 5, so the same mixed field can be
    // searched this way.
    QCOMPARE(idsOf(awaitTask(mixed.where("v", FilterOperator::IsEqualTo, 5).get())), QStringList{"m2"});
}

void DatabaseApiSuite::nullOrderedFieldsAreKeptFirst()
{
    // Only a missing field leaves a document out of an ordering; a null one orders first.
    seed({{"tabs/n1", {{"createdAt", QVariant()}}},
          {"tabs/n2", {{"createdAt", ts(100)}}},
          {"tabs/n3", {{"other", 1}}},
          {"tabs/n4", {{"createdAt", ts(50)}}},
          {"tabs/n5", {{"createdAt", QVariant()}}}});
    const CollectionReference tabs = m_db.collection("tabs");
    // n1 and n5 tie on null and go by id, then come 50 and 100. n3 has no createdAt and is left
    // out.
    QCOMPARE(idsOf(awaitTask(tabs.orderBy("createdAt").get())), (QStringList{"n1", "n5", "n4", "n2"}));
    // Descending puts the nulls last, yet n1 still precedes n5 because ties keep ascending ids.
    QCOMPARE(idsOf(awaitTask(tabs.orderBy("createdAt", true).get())), (QStringList{"n2", "n4", "n1", "n5"}));
    QCOMPARE(idsOf(awaitTask(tabs.orderBy("createdAt").limit(1).get())), QStringList{"n1"});
    QCOMPARE(idsOf(awaitTask(tabs.orderBy("createdAt", true).limit(2).get())), (QStringList{"n2", "n4"}));
    // The count includes the two nulls and leaves out n3, just as the fetched result does.
    QCOMPARE(awaitTask(tabs.orderBy("createdAt").count().get()).count, qint64(4));
    // A range on the field holds no null.
    QCOMPARE(idsOf(awaitTask(tabs.where("createdAt", FilterOperator::IsGreaterThanOrEqualTo, ts(0))
                                 .orderBy("createdAt", true)
                                 .get())),
             (QStringList{"n2", "n4"}));
}

void DatabaseApiSuite::limitMustBePositive()
{
    for (const int n : {0, -1}) {
        // limit() itself must refuse, before any query is run. The text is the same for each
        // engine, so it is not asked of message().
        const auto error = errorOf([&] { m_db.collection("docs").limit(n); });
        QVERIFY(error);
        QCOMPARE(error->kind(), DatabaseError::Kind::Argument);
        QCOMPARE(error->message(), QString("Limit must be positive."));
    }
}

void DatabaseApiSuite::cursorAndLimitPage()
{
    QList<std::pair<QString, QVariantMap>> documents;
    // Ids are padded to two digits, d00 to d09, so their text order is also the order of n.
    for (int i = 0; i < 10; ++i)
        documents.append({QStringLiteral("pages/d%1").arg(i, 2, 10, QLatin1Char('0')), {{"n", i}}});
    seed(documents);
    const CollectionReference pages = m_db.collection("pages");
    // The snapshot, not just the id, marks the place: it keeps n = 3 for the comparisons below.
    const DocumentSnapshot cursor = awaitTask(m_db.doc("pages/d03").get());
    QCOMPARE(idsOf(awaitTask(pages.orderBy("n").startAfterDocument(cursor).limit(3).get())),
             (QStringList{"d04", "d05", "d06"}));
    // "After" follows the direction of the ordering, so descending from 3 goes on with 2, 1 and 0.
    QCOMPARE(idsOf(awaitTask(pages.orderBy("n", true).startAfterDocument(cursor).get())),
             (QStringList{"d02", "d01", "d00"}));
    // The cursor need not be in the result any more.
    awaitTask(m_db.doc("pages/d03").remove());
    // d03 is gone by now, but the values in the old snapshot still give its place, and the page
    // starts at d04.
    QCOMPARE(idsOf(awaitTask(pages.orderBy("n").startAfterDocument(cursor).limit(1).get())), QStringList{"d04"});
}

// 121 documents are stored and 120 match, so a count that ignored the condition would be one too
// high.
void DatabaseApiSuite::countFollowsLimit()
{
    QList<std::pair<QString, QVariantMap>> documents;
    for (int i = 0; i < 120; ++i)
        documents.append({QStringLiteral("many/m%1").arg(i), {{"open", true}}});
    documents.append({"many/closed", {{"open", false}}});
    seed(documents);
    const Query open = m_db.collection("many").where("open", FilterOperator::IsEqualTo, true);
    QCOMPARE(awaitTask(open.count().get()).count, qint64(120));
    // The limit caps the count too: 50 of the 120 matches.
    QCOMPARE(awaitTask(open.limit(50).count().get()).count, qint64(50));
}

// A group gathers the collections of one exact name at any depth. items is found at the top level
// and below two users' bills, while other and items_old are not it, even though the latter starts
// with the same letters.
void DatabaseApiSuite::groupQueries()
{
    seed({
        {"users/s1/bills/b1/items/i1", {{"n", 1}}},
        {"users/s2/bills/b9/items/i2", {{"n", 2}}},
        {"items/i3", {{"n", 3}}},
        {"users/s1/other/i4", {{"n", 4}}},
        {"users/s1/items_old/i5", {{"n", 5}}},
    });
    QCOMPARE(idsOf(awaitTask(m_db.collectionGroup("items").get())), (QStringList{"i1", "i2", "i3"}));
    QCOMPARE(idsOf(awaitTask(m_db.collectionGroup("items").orderBy("n", true).limit(2).get())),
             (QStringList{"i3", "i2"}));
    // Of the three group members only i2 and i3 have n above 1.
    QCOMPARE(awaitTask(m_db.collectionGroup("items").where("n", FilterOperator::IsGreaterThan, 1).count().get()).count,
             qint64(2));
    // A group id is one segment, so an empty one and one with a slash are refused as the query is
    // made.
    for (const QString& id : {QString(), QString("a/b")}) {
        const auto error = errorOf([&] { m_db.collectionGroup(id); });
        QVERIFY(error);
        QCOMPARE(error->kind(), DatabaseError::Kind::Argument);
        QCOMPARE(error->message(), message(SuiteMessage::InvalidGroupId));
    }
}

// Reading a missing document succeeds and gives a snapshot that says so; the error comes only on
// asking that snapshot for a field.
void DatabaseApiSuite::missingDocumentSnapshot()
{
    const DocumentSnapshot snapshot = awaitTask(m_db.doc("docs/none").get());
    QVERIFY(!snapshot.exists());
    QVERIFY(!snapshot.data().has_value());
    QCOMPARE(snapshot.id(), QString("none"));
    const auto error = errorOf([&] { snapshot.get("a"); });
    QVERIFY(error);
    QCOMPARE(error->kind(), DatabaseError::Kind::State);
    QCOMPARE(error->message(), message(SuiteMessage::MissingDocumentRead, {"docs/none"}));

    awaitTask(m_db.doc("docs/some").set({{"a", QVariantMap{{"b", 1}}}}));
    const DocumentSnapshot some = awaitTask(m_db.doc("docs/some").get());
    // On a document that exists, a field that does not is null and no error. The next line reads
    // a.b as b inside a.
    QVERIFY(Values::isNull(some.get("missing")));
    QCOMPARE(text(some["a.b"]), QString("1"));
}

void DatabaseApiSuite::documentStream()
{
    const DocumentReference watched = m_db.doc("docs/w");
    // Subscribing gives a first value at once, even for a document that does not exist; later
    // values come from changes.
    SnapshotRecorder<DocumentSnapshot> recorder(watched.snapshots());
    QVERIFY(recorder.waitForValues(1));
    QVERIFY(!recorder.values().at(0).exists());

    awaitTask(watched.set({{"v", 1}}));
    QVERIFY(recorder.waitForValues(2));
    QCOMPARE(text(recorder.values().at(1).get("v")), QString("1"));

    // A neighbour's write must stay silent. The remove after it should bring the third value, so a
    // fourth would come from here.
    awaitTask(m_db.doc("docs/other").set({{"v", 2}}));
    awaitTask(watched.remove());
    QVERIFY(recorder.waitForValues(3));
    // Waiting for three values does not rule out more, so the events settle before the size is
    // checked. The other stream tests do the same.
    settleEvents(m_db);
    QCOMPARE(recorder.values().size(), 3);
    QVERIFY(!recorder.values().at(2).exists());
}

void DatabaseApiSuite::queryStreamReemitsForItsCollectionOnly()
{
    seed({{"orders/o1", {{"status", "open"}}}});
    SnapshotRecorder<QuerySnapshot> recorder(
        m_db.collection("orders").where("status", FilterOperator::IsEqualTo, "open").snapshots());
    QVERIFY(recorder.waitForValues(1));
    QCOMPARE(idsOf(recorder.values().at(0)), QStringList{"o1"});

    // A document of the same collection that does not match leaves the result as it was: the
    // engine emits it again or stays silent, as its rule says.
    awaitTask(m_db.doc("orders/o2").set({{"status", "closed"}}));
    // Counts the first value plus, for an engine that repeats unchanged results, the one after o2
    // was written.
    const qsizetype afterRepeat = m_engine.reemitsUnchangedResults ? 2 : 1;
    QVERIFY(recorder.waitForValues(afterRepeat));
    settleEvents(m_db);
    QCOMPARE(recorder.values().size(), afterRepeat);
    QCOMPARE(idsOf(recorder.values().last()), QStringList{"o1"});

    // The write to tables is in another collection and the one to lines is below o1, not in
    // orders. Only o3 may add a value, which is why the count grows by one after three writes.
    awaitTask(m_db.doc("tables/t1").set({{"status", "open"}}));
    awaitTask(m_db.doc("orders/o1/lines/l1").set({{"status", "open"}}));
    awaitTask(m_db.doc("orders/o3").set({{"status", "open"}}));
    QVERIFY(recorder.waitForValues(afterRepeat + 1));
    settleEvents(m_db);
    QCOMPARE(recorder.values().size(), afterRepeat + 1);
    QCOMPARE(idsOf(recorder.values().last()), (QStringList{"o1", "o3"}));
    QVERIFY(recorder.errors().isEmpty());
}

void DatabaseApiSuite::streamPauseResumeAndCancel()
{
    SnapshotRecorder<QuerySnapshot> recorder(m_db.collection("queue").snapshots());
    QVERIFY(recorder.waitForValues(1));
    recorder.subscription().pause();
    QVERIFY(recorder.subscription().isPaused());
    // Both writes happen while the stream is paused, so the recorder must still hold just its
    // first value.
    awaitTask(m_db.doc("queue/a").set({{"v", 1}}));
    awaitTask(m_db.doc("queue/b").set({{"v", 2}}));
    settleEvents(m_db);
    QCOMPARE(recorder.values().size(), 1);

    recorder.subscription().resume();
    // Resuming hands over what was held back, one value for each write in order: first a alone,
    // then a and b. Joining them into a single latest value would fail here.
    QVERIFY(recorder.waitForValues(3));
    QCOMPARE(idsOf(recorder.values().at(1)), QStringList{"a"});
    QCOMPARE(idsOf(recorder.values().at(2)), (QStringList{"a", "b"}));

    recorder.subscription().cancel();
    QVERIFY(!recorder.subscription().isActive());
    // After the cancel a further write must add nothing, so the recorder stays at three values.
    awaitTask(m_db.doc("queue/c").set({{"v", 3}}));
    settleEvents(m_db);
    QCOMPARE(recorder.values().size(), 3);
}

void DatabaseApiSuite::streamErrorKeepsStreamOpen()
{
    seed({{"readings/r1", {{"v", 1}}}});
    SnapshotRecorder<QuerySnapshot> recorder(
        m_db.collection("readings").where("v", FilterOperator::IsGreaterThan, 0).snapshots());
    QVERIFY(recorder.waitForValues(1));
    // A text meets the condition v > 0, so the query cannot be answered. The stream reports this
    // as an error instead of a value.
    awaitTask(m_db.doc("readings/r2").set({{"v", "text"}}));
    QVERIFY(recorder.waitForErrors(1));
    QCOMPARE(recorder.errors().at(0), message(SuiteMessage::Incomparable, {"text", "0"}));
    // Once r2 holds a number the query works again, and the same subscription must deliver it: an
    // error does not end the stream.
    awaitTask(m_db.doc("readings/r2").set({{"v", 2}}));
    QVERIFY(recorder.waitForValues(2));
    QCOMPARE(idsOf(recorder.values().at(1)), (QStringList{"r1", "r2"}));
    QVERIFY(!recorder.isDone());
}

// The handler reads 1000, writes 1001 to the counter and, beside it, to counters/log, and returns
// it. The value must come out of runTransaction, and both documents must show the commit.
void DatabaseApiSuite::transactionReadModifyWrite()
{
    const DocumentReference counter = m_db.doc("counters/billing");
    awaitTask(counter.set({{"n", 1000}}));
    const qint64 next = awaitTask(m_db.runTransaction<qint64>([counter](Transaction& transaction) -> QCoro::Task<qint64> {
        // The read comes before the writes, as a transaction refuses reads after its first write.
        const DocumentSnapshot snapshot = co_await transaction.get(counter);
        const qint64 value = snapshot.get("n").toLongLong() + 1;
        transaction.update(counter, {{"n", value}});
        transaction.set(counter.parent().doc("log"), {{"last", value}});
        co_return value;
    }));
    QCOMPARE(next, qint64(1001));
    QCOMPARE(text(awaitTask(counter.get()).get("n")), QString("1001"));
    QCOMPARE(text(awaitTask(m_db.doc("counters/log").get()).get("last")), QString("1001"));
}

void DatabaseApiSuite::transactionRefusals()
{
    const DocumentReference target = m_db.doc("docs/tx");
    const auto readAfterWrite = errorOf([&] {
        return m_db.runTransaction([target](Transaction& transaction) -> QCoro::Task<> {
            transaction.set(target, {{"v", 1}});
            co_await transaction.get(target);
        });
    });
    QVERIFY(readAfterWrite);
    QCOMPARE(readAfterWrite->kind(), DatabaseError::Kind::State);
    QCOMPARE(readAfterWrite->message(), message(SuiteMessage::ReadAfterWrite));
    // The set came before the refused read, so a missing document shows that the failed
    // transaction dropped it.
    QVERIFY(!awaitTask(target.get()).exists());

    // Another database's references are refused in a transaction just as in a batch, here already
    // on a read.
    const Database other = m_engine.create();
    const auto mixed = errorOf([&] {
        return m_db.runTransaction([other](Transaction& transaction) -> QCoro::Task<> {
            co_await transaction.get(other.doc("docs/x"));
        });
    });
    QVERIFY(mixed);
    QCOMPARE(mixed->message(), message(SuiteMessage::MixedReferences));

    // Keeps a copy of the transaction beyond its handler. Once runTransaction has finished, that
    // copy must refuse writes, or they would have no commit to belong to.
    std::optional<Transaction> kept;
    awaitTask(m_db.runTransaction([&kept](Transaction& transaction) -> QCoro::Task<> {
        kept.emplace(transaction);
        co_return;
    }));
    const auto finished = errorOf([&] { kept->set(target, {{"v", 2}}); });
    QVERIFY(finished);
    QCOMPARE(finished->message(), message(SuiteMessage::TransactionFinished));
    QVERIFY(!awaitTask(target.get()).exists());
}

void DatabaseApiSuite::transactionHandlerFailureAppliesNothing()
{
    const DocumentReference target = m_db.doc("docs/failing");
    const auto error = errorOf([&] {
        return m_db.runTransaction([target](Transaction& transaction) -> QCoro::Task<> {
            transaction.set(target, {{"v", 1}});
            throw DatabaseError::state("handler gave up");
            // Never reached, but needed: it is what makes the lambda a coroutine, and without it
            // the throw would happen in a plain function instead of in the task.
            co_return;
        });
    });
    QVERIFY(error);
    QCOMPARE(error->message(), QString("handler gave up"));
    QVERIFY(!awaitTask(target.get()).exists());

    // A transaction whose commit fails applies none of its writes either.
    const auto commitError = errorOf([&] {
        return m_db.runTransaction([this, target](Transaction& transaction) -> QCoro::Task<> {
            // This set is valid by itself and comes first; the update of a missing document after
            // it makes the commit fail, and the set must go with it.
            transaction.set(target, {{"v", 1}});
            transaction.update(m_db.doc("docs/absent"), {{"v", 2}});
            co_return;
        });
    });
    QVERIFY(commitError);
    QCOMPARE(commitError->message(), message(SuiteMessage::MissingDocument, {"docs/absent"}));
    QVERIFY(!awaitTask(target.get()).exists());
}

void DatabaseApiSuite::waitForPendingWritesAfterFailure()
{
    // Both tasks are kept and not awaited. A QCoro task starts running when it is called, so the
    // two writes are pending together.
    QCoro::Task<> failing = m_db.doc("docs/absent").update({{"v", 1}});
    QCoro::Task<> succeeding = m_db.doc("docs/present").set({{"v", 1}});
    // Must return normally even though one of the writes fails; the failure belongs to that
    // write's own task.
    awaitTask(m_db.waitForPendingWrites());
    QVERIFY(failing.isReady());
    QVERIFY(succeeding.isReady());
    // A QCoro task can be moved but not copied, so it is moved into the check, which finds the
    // error still waiting in it.
    QVERIFY(errorOf([&] { return std::move(failing); }));
    QVERIFY(awaitTask(m_db.doc("docs/present").get()).exists());
}
