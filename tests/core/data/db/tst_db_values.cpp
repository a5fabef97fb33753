/*
 * Pins the rules for database values held in QVariant: when two are equal, how they are ordered,
 * how they are normalised on copying, how a field is found in nested maps and how values read as
 * text. Most tests are tables of rows run through one Values function, with ts() building the
 * timestamps. Equality and ordering are separate questions: equal() answers for any pair in the
 * tables, while compare() may answer that there is no order. Both are tried with the arguments
 * swapped, so a rule that looked only at the first argument's type would show up.
 */
#include "core/data/db/field_path.h"
#include "core/data/db/timestamp.h"
#include "core/data/db/values.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

namespace {
// Wraps the timestamp in a QVariant as its own type, which keeps it distinct from a plain number
// or a QDateTime.
QVariant ts(qint64 micros)
{
    return QVariant::fromValue(Timestamp::fromMicroseconds(micros));
}
}

class TestDbValues : public QObject
{
    Q_OBJECT
private slots:
    void equality_data()
    {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<bool>("equal");
        // Numbers compare by value across integer and real types, but a text never equals a
        // number, as a later row shows.
        QTest::newRow("int equals real") << QVariant(qint64(2)) << QVariant(2.0) << true;
        QTest::newRow("int vs other real") << QVariant(qint64(2)) << QVariant(2.5) << false;
        QTest::newRow("int types") << QVariant(int(7)) << QVariant(qint64(7)) << true;
        QTest::newRow("texts") << QVariant("a") << QVariant("a") << true;
        QTest::newRow("text vs number") << QVariant("1") << QVariant(qint64(1)) << false;
        // An invalid QVariant and one holding nullptr both count as null.
        QTest::newRow("nulls") << QVariant() << QVariant::fromValue(nullptr) << true;
        QTest::newRow("null vs false") << QVariant() << QVariant(false) << false;
        QTest::newRow("timestamps by instant") << ts(5) << ts(5) << true;
        QTest::newRow("timestamps differ") << ts(5) << ts(6) << false;
        // The number rule also applies inside containers: 1 and 1.0 match as list elements, and as
        // map values further down.
        QTest::newRow("lists pairwise") << QVariant(QVariantList{1, "x"}) << QVariant(QVariantList{1.0, "x"}) << true;
        QTest::newRow("lists of other length") << QVariant(QVariantList{1}) << QVariant(QVariantList{1, 1}) << false;
        QTest::newRow("maps by entries") << QVariant(QVariantMap{{"a", 1}, {"b", QVariantList{2}}})
                                         << QVariant(QVariantMap{{"a", 1.0}, {"b", QVariantList{2}}}) << true;
        QTest::newRow("maps with other entries") << QVariant(QVariantMap{{"a", 1}}) << QVariant(QVariantMap{{"a", 2}})
                                                 << false;
        // NaN is not equal even to itself, so equal() cannot be relied on to find such a value
        // again.
        QTest::newRow("nan") << QVariant(qQNaN()) << QVariant(qQNaN()) << false;
        QTest::newRow("bytes") << QVariant(QByteArray("ab")) << QVariant(QByteArray("ab")) << true;
    }

    void equality()
    {
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(bool, equal);
        QCOMPARE(Values::equal(a, b), equal);
        QCOMPARE(Values::equal(b, a), equal);
    }

    void ordering_data()
    {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<int>("order");   // -1, 0, 1, or 2 for no order
        QTest::newRow("null first") << QVariant() << QVariant(qint64(-5)) << -1;
        QTest::newRow("null first of text") << QVariant() << QVariant("") << -1;
        QTest::newRow("int and real") << QVariant(qint64(1)) << QVariant(1.5) << -1;
        QTest::newRow("int equals real") << QVariant(qint64(3)) << QVariant(3.0) << 0;
        // These differ by one just above 2 to the power 53. As doubles both would become
        // 9007199254740992 and compare as 0, so two integers must be compared as integers.
        QTest::newRow("large ints") << QVariant(qint64(9007199254740993)) << QVariant(qint64(9007199254740992)) << 1;
        // Capital B is code unit 66 and small a is 97, so B comes first. An alphabetical or
        // case-blind order would give the opposite.
        QTest::newRow("texts by code units") << QVariant("B") << QVariant("a") << -1;
        QTest::newRow("text prefix") << QVariant("ab") << QVariant("abc") << -1;
        QTest::newRow("false before true") << QVariant(false) << QVariant(true) << -1;
        QTest::newRow("timestamps") << ts(10) << ts(-10) << 1;
        QTest::newRow("text vs number") << QVariant("1") << QVariant(qint64(1)) << 2;
        // Both stand for the same instant, yet there is no order between the two types. copyMap()
        // turns date-times into timestamps, which then can be compared.
        QTest::newRow("timestamp vs date-time")
            << ts(0) << QVariant(QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc())) << 2;
        // Two such lists are equal for equal(), but compare() still gives no order for lists or
        // maps, not even 0.
        QTest::newRow("two equal lists") << QVariant(QVariantList{1}) << QVariant(QVariantList{1}) << 2;
        QTest::newRow("two maps") << QVariant(QVariantMap{}) << QVariant(QVariantMap{}) << 2;
        QTest::newRow("bool vs number") << QVariant(true) << QVariant(qint64(1)) << 2;
    }

    void ordering()
    {
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(int, order);
        const auto result = Values::compare(a, b);
        // 2 is this table's own mark for "no order", not a result of compare(). It must be missing
        // in both directions.
        if (order == 2) {
            QVERIFY(!result.has_value());
            QVERIFY(!Values::compare(b, a).has_value());
            return;
        }
        QVERIFY(result.has_value());
        // Reduced to its sign, so the test does not depend on how large a result compare() gives.
        const int got = *result < 0 ? -1 : (*result > 0 ? 1 : 0);
        QCOMPARE(got, order);
        const auto reverse = Values::compare(b, a);
        QCOMPARE(*reverse < 0 ? -1 : (*reverse > 0 ? 1 : 0), -order);
    }

    void copyConvertsDateTimesAndIntegers()
    {
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(1500, QTimeZone::utc());
        // Holds types that need converting: a date-time, a 32-bit integer, a float and a
        // QStringList. The second date-time sits in a list inside a map, so the copy has to go
        // down through both.
        const QVariantMap source{{"at", when}, {"n", int(3)}, {"f", 1.5f},
                                 {"nested", QVariantMap{{"list", QVariantList{when, QStringList{"x"}}}}}};
        const QVariantMap copied = Values::copyMap(source);
        QCOMPARE(copied.value("at").metaType(), QMetaType::fromType<Timestamp>());
        // 1500 ms since the epoch is 1500000 microseconds.
        QCOMPARE(copied.value("at").value<Timestamp>().microsecondsSinceEpoch(), Q_INT64_C(1500000));
        // The type is checked directly because equal() treats integers and reals of the same value
        // alike and would not notice a missing conversion.
        QCOMPARE(copied.value("n").metaType(), QMetaType::fromType<qint64>());
        QCOMPARE(copied.value("f").metaType(), QMetaType::fromType<double>());
        const QVariantList list = copied.value("nested").toMap().value("list").toList();
        QCOMPARE(list.at(0).metaType(), QMetaType::fromType<Timestamp>());
        QVERIFY(Values::equal(list.at(1), QVariantList{"x"}));
    }

    void lookupWalksNestedMaps_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("top") << "a" << QVariant(qint64(1));
        QTest::newRow("nested") << "m.x.y" << QVariant("deep");
        QTest::newRow("missing") << "m.z" << QVariant();
        // "a" holds a number, so there is nothing to step into. The lookup gives null, just as for
        // a missing field, instead of failing.
        QTest::newRow("through a non-map") << "a.b" << QVariant();
    }

    void lookupWalksNestedMaps()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const QVariantMap document{{"a", qint64(1)}, {"m", QVariantMap{{"x", QVariantMap{{"y", "deep"}}}}}};
        QVERIFY(Values::equal(Values::lookup(document, FieldPath(field).components()), expected));
    }

    void texts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QVariant() << "null";
        QTest::newRow("int") << QVariant(qint64(5)) << "5";
        // A whole real keeps its ".0", so 5 and 5.0 read differently as text although equal()
        // treats them as the same.
        QTest::newRow("whole real") << QVariant(5.0) << "5.0";
        QTest::newRow("real") << QVariant(0.25) << "0.25";
        QTest::newRow("text") << QVariant("abc") << "abc";
        QTest::newRow("list") << QVariant(QVariantList{1, "a"}) << "[1, a]";
        QTest::newRow("map") << QVariant(QVariantMap{{"k", true}}) << "{k: true}";
        // 1500001 microseconds is 1 second and 500001 microseconds, and the remainder is written
        // in nanoseconds as 500001000.
        QTest::newRow("timestamp") << ts(1500001) << "Timestamp(seconds=1, nanoseconds=500001000)";
    }

    void texts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(Values::toText(value), text);
    }

    void fieldPaths()
    {
        QCOMPARE(FieldPath("a.b").components(), (QStringList{"a", "b"}));
        QCOMPARE(FieldPath(QStringList{"a.b", "c"}).toDotted(), QString("a.b.c"));
        QVERIFY(FieldPath::documentId().isDocumentId());
        // The document id is a marker of its own: a path merely spelled "__name__" is an ordinary
        // field.
        QVERIFY(!FieldPath("__name__").isDocumentId());
    }
};

QTEST_GUILESS_MAIN(TestDbValues)
#include "tst_db_values.moc"
