/*
 * Checks the reader that pulls typed values out of a document map, covering defaults, conversions
 * and error texts. Most single-value cases go through one helper, which builds a one-key document,
 * picks a read by name and hands back the value and the error as variants and text. That lets two
 * tables drive many kinds of read, one for successes and one for failures. The later slots use the
 * reader directly, for nested records, for the rule that the first error sticks, and for the check
 * that a document is a map.
 */
#include "domain/records/document_reader.h"
#include "support/fake_clock.h"

#include <QTest>

#include <limits>

namespace {
// Has an enumerator for unrecognised text that differs from the default used for a missing key, so
// the tests can tell the two cases apart.
enum class Shade { light, dark, unknown };

struct Line
{
    QString name;
    qint64 quantity = 0;
};

// Works on the reader for one list element. Its default quantity of 1 differs from the 0 in the
// struct, which shows that a missing key took the reader's default. Values inside braces are
// evaluated left to right, so name is read before quantity.
Line readLine(DocumentReader& r)
{
    return Line{r.text("name"), r.integer("quantity", 1)};
}
}

// Gives the reader the texts for Shade, listed in the order of the enumerators. The specialisation
// has to come before the first use of enumeration with this type.
template <>
struct EnumTraits<Shade>
{
    static constexpr const char* typeName = "Shade";
    static constexpr std::array names{"light", "dark", "unknown"};
    // Used for text that matches no name. A missing key gets the default passed to the read
    // instead.
    static constexpr Shade fallback = Shade::unknown;
};

// Reads one key of a one-key document with the named read and reports the value or the error.
static QVariant readOne(const QString& read, const QVariant& stored, QString* error)
{
    // The 42 microseconds make a timestamp taken from the clock easy to recognise in the "missing
    // is now" row.
    FakeClock clock(Timestamp::fromMicroseconds(42));
    QVariantMap data;
    // An invalid variant means the key is left out altogether. A variant holding nullptr is valid,
    // so it is inserted and tests a stored null.
    if (stored.isValid())
        data.insert("k", stored);
    DocumentReader r(data, clock);
    QVariant out;
    if (read == "text")
        out = r.text("k", "dflt");
    else if (read == "real")
        out = r.real("k", -1);
    else if (read == "integer")
        out = r.integer("k", 7);
    else if (read == "truncated")
        out = r.truncatedInteger("k", 7);
    else if (read == "boolean")
        out = r.boolean("k", true);
    else if (read == "timestamp")
        out = r.timestamp("k").microsecondsSinceEpoch();
    else if (read == "millis") {
        // An empty optional becomes an invalid variant, which keeps a missing value distinct from
        // a time of zero.
        const auto t = r.optionalMilliseconds("k");
        out = t ? QVariant(t->microsecondsSinceEpoch()) : QVariant();
    } else if (read == "textList")
        out = r.textList("k");
    else if (read == "days") {
        // The list is rebuilt as a QVariantList so that it can be compared with the expected
        // column. A missing list gives an invalid variant, not an empty list.
        const auto days = r.optionalTruncatedIntegerList("k");
        QVariantList l;
        for (qint64 d : days.value_or(QList<qint64>()))
            l.append(d);
        out = days ? QVariant(l) : QVariant();
    } else if (read == "enum")
        out = enumName(r.enumeration("k", Shade::dark));
    *error = r.error();
    return out;
}

class TestDocumentReader : public QObject
{
    Q_OBJECT
private slots:
    void reads_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("expected");
        const QVariant none;
        // A null that is really stored, in contrast to the invalid variant above, which stands for
        // a missing key.
        const QVariant null = QVariant::fromValue(nullptr);

        QTest::newRow("text") << "text" << QVariant("abc") << QVariant("abc");
        QTest::newRow("text missing") << "text" << none << QVariant("dflt");
        // A stored null gives the default, just as a missing key does.
        QTest::newRow("text null") << "text" << null << QVariant("dflt");
        QTest::newRow("real") << "real" << QVariant(2.5) << QVariant(2.5);
        QTest::newRow("real from integer") << "real" << QVariant(qint64(3)) << QVariant(3.0);
        QTest::newRow("real missing") << "real" << none << QVariant(-1.0);
        // 1 shifted by 40 is 1,099,511,627,776, which would be lost if the value passed through a
        // 32-bit int.
        QTest::newRow("integer") << "integer" << QVariant(qint64(1) << 40) << QVariant(qint64(1) << 40);
        QTest::newRow("integer from int") << "integer" << QVariant(5) << QVariant(qint64(5));
        QTest::newRow("integer missing") << "integer" << none << QVariant(qint64(7));
        QTest::newRow("truncated real") << "truncated" << QVariant(12.9) << QVariant(qint64(12));
        // Cut toward zero, -12.9 gives -12; rounding down would give -13.
        QTest::newRow("truncated negative") << "truncated" << QVariant(-12.9) << QVariant(qint64(-12));
        QTest::newRow("truncated integer") << "truncated" << QVariant(qint64(4)) << QVariant(qint64(4));
        QTest::newRow("boolean") << "boolean" << QVariant(false) << QVariant(false);
        QTest::newRow("boolean missing") << "boolean" << none << QVariant(true);
        QTest::newRow("timestamp") << "timestamp" << QVariant::fromValue(Timestamp::fromMicroseconds(9))
                                   << QVariant(qint64(9));
        // A QDateTime is accepted too, and its 3 milliseconds become 3000 microseconds.
        QTest::newRow("timestamp from date-time") << "timestamp" << QVariant(QDateTime::fromMSecsSinceEpoch(3))
                                                  << QVariant(qint64(3000));
        QTest::newRow("timestamp missing is now") << "timestamp" << none << QVariant(qint64(42));
        // The stored number counts milliseconds while Timestamp counts microseconds, so 1500
        // becomes 1,500,000.
        QTest::newRow("millis") << "millis" << QVariant(qint64(1500)) << QVariant(qint64(1500000));
        QTest::newRow("text list") << "textList" << QVariant(QVariantList{"a", "b"})
                                   << QVariant(QStringList{"a", "b"});
        QTest::newRow("text list missing") << "textList" << none << QVariant(QStringList());
        // Elements may mix integers and reals; 3.9 is cut to 3.
        QTest::newRow("days truncated") << "days" << QVariant(QVariantList{qint64(1), 3.9})
                                        << QVariant(QVariantList{qint64(1), qint64(3)});
        QTest::newRow("enum exact") << "enum" << QVariant("light") << QVariant("light");
        QTest::newRow("enum missing") << "enum" << none << QVariant("dark");
        // Matching respects case, so "Light" gives the fallback unknown, not light and not the
        // default dark.
        QTest::newRow("enum case differs") << "enum" << QVariant("Light") << QVariant("unknown");
    }

    void reads()
    {
        QFETCH(QString, read);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        QString error;
        const QVariant got = readOne(read, stored, &error);
        // Checked before the value, so a failing row shows the reader's message instead of a
        // puzzling default.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(got, expected);
    }

    void wrongKindFails_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("number as text") << "text" << QVariant(qint64(1))
                                        << "Type error in \"k\": expected text, found an integer";
        QTest::newRow("text as real") << "real" << QVariant("1.5")
                                      << "Type error in \"k\": expected a number, found text";
        // Even a whole real number is refused by the integer read; truncatedInteger is the read
        // that accepts reals.
        QTest::newRow("real as integer") << "integer" << QVariant(2.0)
                                         << "Type error in \"k\": expected an integer, found a real number";
        // The largest unsigned 64-bit value is about twice what qint64 can hold, so it must be
        // refused and not wrapped to a negative number.
        QTest::newRow("huge unsigned") << "integer" << QVariant(std::numeric_limits<qulonglong>::max())
                                       << "Type error in \"k\": integer out of range";
        QTest::newRow("text as truncated") << "truncated" << QVariant("12")
                                           << "Type error in \"k\": expected a number, found text";
        // Converting NaN or 1e300 to a 64-bit integer is undefined in C++, so the range has to be
        // checked before the cast.
        QTest::newRow("nan truncated") << "truncated" << QVariant(std::nan(""))
                                       << "Type error in \"k\": number is not a finite value in range";
        QTest::newRow("huge truncated") << "truncated" << QVariant(1e300)
                                        << "Type error in \"k\": number is not a finite value in range";
        QTest::newRow("integer as boolean") << "boolean" << QVariant(qint64(1))
                                            << "Type error in \"k\": expected a boolean, found an integer";
        QTest::newRow("text as timestamp") << "timestamp" << QVariant("2026-01-01T00:00:00Z")
                                           << "Type error in \"k\": expected a timestamp, found text";
        QTest::newRow("timestamp as millis") << "millis" << QVariant::fromValue(Timestamp())
                                             << "Type error in \"k\": expected an integer, found a timestamp";
        // Turning milliseconds into microseconds multiplies by 1000, which would overflow for the
        // largest qint64.
        QTest::newRow("millis overflow") << "millis" << QVariant(std::numeric_limits<qint64>::max())
                                         << "Type error in \"k\": milliseconds out of range";
        QTest::newRow("map as list") << "textList" << QVariant(QVariantMap())
                                     << "Type error in \"k\": expected a list, found a map";
        QTest::newRow("number in text list") << "textList" << QVariant(QVariantList{"a", 2.5})
                                             << "Type error in \"k[1]\": expected text, found a real number";
        // Inside a list a null is an error, although a null stored directly under a key gives the
        // default.
        QTest::newRow("null in text list") << "textList" << QVariant(QVariantList{QVariant()})
                                           << "Type error in \"k[0]\": expected text, found null";
        QTest::newRow("text in days") << "days" << QVariant(QVariantList{"Mon"})
                                      << "Type error in \"k[0]\": expected a number, found text";
        QTest::newRow("enum not text") << "enum" << QVariant(qint64(0))
                                       << "Type error in \"k\": expected text, found an integer";
        QTest::newRow("bytes as text") << "text" << QVariant(QByteArray("x"))
                                       << "Type error in \"k\": expected text, found bytes";
    }

    void wrongKindFails()
    {
        QFETCH(QString, read);
        QFETCH(QVariant, stored);
        QFETCH(QString, message);
        QString error;
        // The returned value is ignored here, because after an error it is merely a default.
        readOne(read, stored, &error);
        QCOMPARE(error, message);
    }

    // An error in a nested record is reported with its full path, made of the list, the position
    // and the key. One bad element empties the whole result, even though element 0 was readable.
    void nestedRecordsNameTheElement()
    {
        const QVariantMap data{{"items", QVariantList{QVariantMap{{"name", "a"}},
                                                      QVariantMap{{"quantity", 2.5}}}}};
        DocumentReader r(data);
        const QList<Line> lines = r.records("items", readLine);
        QCOMPARE(r.error(), QString("Type error in \"items[1].quantity\": expected an integer, found a real number"));
        QVERIFY(lines.isEmpty());
        // finish wraps a finished value, here 0, but an earlier error turns it into a failure with
        // the same message. Calling it is how a caller learns that the values read are not usable.
        QVERIFY(!r.finish(0).ok());
        QCOMPARE(r.finish(0).error(), r.error());
    }

    void nestedRecordsRead()
    {
        const QVariantMap data{{"items", QVariantList{QVariantMap{{"name", "a"}},
                                                      QVariantMap{{"quantity", qint64(3)}}}}};
        DocumentReader r(data);
        const QList<Line> lines = r.records("items", readLine);
        QVERIFY(r.ok());
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].quantity, 1);
        QCOMPARE(lines[1].quantity, 3);
        // optionalRecords reports a missing list as no value, so a caller can tell it from a list
        // that is present but empty.
        QVERIFY(!r.optionalRecords("missing", readLine).has_value());
    }

    void elementThatIsNotAMapFails()
    {
        // The empty map at position 0 is valid because its fields have defaults, so the error must
        // name position 1.
        DocumentReader r(QVariantMap{{"items", QVariantList{QVariantMap(), "x"}}});
        r.records("items", readLine);
        QCOMPARE(r.error(), QString("Type error in \"items[1]\": expected a map, found text"));
    }

    // After the first error, later reads return their defaults without looking at the data: c
    // holds 5, yet 9 comes back. The wrong kind under b does not replace the message about a, so
    // the error names the first problem in reading order.
    void firstErrorWinsAndLaterReadsGiveDefaults()
    {
        DocumentReader r(QVariantMap{{"a", "x"}, {"b", 1.5}, {"c", qint64(5)}});
        QCOMPARE(r.integer("a", 0), 0);
        QCOMPARE(r.integer("c", 9), 9);
        r.integer("b", 0);
        QCOMPARE(r.error(), QString("Type error in \"a\": expected an integer, found text"));
    }

    // requireMap reports failure through an empty optional and fills in the error text. An invalid
    // variant is described as null. For the valid map, the returned optional is what gets checked,
    // since the same error variable was already filled by the first call.
    void dataMustBeAMap()
    {
        QString error;
        QVERIFY(!DocumentReader::requireMap(QVariant(), &error).has_value());
        QCOMPARE(error, QString("Type error: document data must be a map, found null"));
        QVERIFY(DocumentReader::requireMap(QVariantMap{{"a", 1}}, &error).has_value());
    }
};

// Runs the slots under a QCoreApplication, without needing a display.
QTEST_GUILESS_MAIN(TestDocumentReader)
#include "tst_document_reader.moc"
