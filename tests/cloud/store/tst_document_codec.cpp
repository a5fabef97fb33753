/*
 * Checks the codec between document values and CBOR bytes from both sides: what it writes is
 * compared with Qt's own CBOR classes and with fixed bytes, and what it reads includes forms it
 * would not write itself. Inputs are built with Qt's stream writer or spelled out in hex where the
 * writer could not make them. Whole reads, reads of a single field and the check without values
 * are run on much the same inputs, so that they agree on what a document is. Refusals are
 * recognised by the error's kind and the start of its message, which names the document.
 */
#include "store/document_codec.h"

#include "core/data/db/field_transform.h"
#include "core/data/db/database_error.h"
#include "core/data/db/timestamp.h"
#include "core/data/db/values.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QTest>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace {

using Write = std::function<void(QCborStreamWriter&)>;

// A stored document as another CBOR writer may have written it.
QByteArray written(const Write& write)
{
    // The stream writer appends straight to this array. Nothing is validated, so the callback has
    // to close each container it opens.
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    write(writer);
    return bytes;
}

// Fixes the type as qint64, the one the reader gives for integers, because the tests compare types
// as well as values.
QVariant integerValue(qint64 value)
{
    return QVariant::fromValue(value);
}

QVariant real(double value)
{
    return QVariant::fromValue(value);
}

QVariant moment(qint64 micros)
{
    return QVariant::fromValue(Timestamp::fromMicroseconds(micros));
}

// In the hex rows this tag appears as da00015f91: da announces a four-byte tag number, and 0x15f91
// is 90001. The transform tag there, 0x15f92, is the next number.
constexpr QCborTag timestampTag{90001};

// One field "v" holding what `value` writes.
QByteArray oneField(const Write& value)
{
    // Gives the bytes a1 61 76 followed by the value: a map of one, a text of one byte, "v". The
    // hex rows start with the same three bytes.
    return written([&](QCborStreamWriter& w) {
        w.startMap(1);
        w.append(QLatin1StringView("v"));
        value(w);
        w.endMap();
    });
}

// `value` inside `levels` lists, in a document's field "v": the document is level 0.
QVariantMap nested(int levels, const QVariant& value)
{
    // The loop adds levels - 1 lists, since the field's value is itself level 1. With 3 levels and
    // the value 7 the document is {"v": [[7]]}.
    QVariant inside = value;
    for (int level = 1; level < levels; ++level)
        inside = QVariantList{inside};
    return {{"v", inside}};
}

// The same as stored bytes another writer gives, without building values.
QByteArray nestedBytes(int levels)
{
    // Each 0x81 opens a list of one element, and 01 is the integer inside. As above there are
    // levels - 1 lists, so 514 gives 513 of them. Being a flat array, it can be made far deeper
    // than values could be built.
    return QByteArray::fromHex("a16176") + QByteArray(levels - 1, char(0x81)) + QByteArray::fromHex("01");
}

// The reason a read of the whole document (or, with `names`, of that field) gives for refusing it.
QString malformedReason(const QByteArray& bytes, const QStringList& names = {})
{
    // Gives an empty string when the read succeeds and marks an error of another kind with a
    // prefix. Both fail a test that looks for the malformed message, so neither can pass as the
    // expected refusal.
    try {
        if (names.isEmpty())
            DocumentCodec::decode(bytes, QStringLiteral("bills/b1"));
        else
            DocumentCodec::field(bytes, names, QStringLiteral("bills/b1"));
    } catch (const DatabaseError& error) {
        if (error.kind() == DatabaseError::Kind::Internal && error.message().startsWith("Stored document bills/b1 is malformed: "))
            return error.message();
        return QStringLiteral("another error: ") + error.message();
    }
    return {};
}

}  // namespace

// Stored documents read straight into values: every form a CBOR writer may give reads as the
// tree it stands for, a field can be read alone, and what is not a document is refused.
class TestDocumentCodec : public QObject
{
    Q_OBJECT
private slots:
    void readsWhatOtherWritersWrite_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVariant>("expected");
        // Each row gives only the value; the document around it with its field "v" is the same
        // everywhere.
        const auto row = [](const char* name, const Write& value, const QVariant& expected) {
            QTest::newRow(name) << oneField(value) << expected;
        };
        row("small integer", [](auto& w) { w.append(qint64(7)); }, integerValue(7));
        row("negative integer", [](auto& w) { w.append(qint64(-1000000)); }, integerValue(-1000000));
        row("largest integer", [](auto& w) { w.append(std::numeric_limits<qint64>::max()); },
            integerValue(std::numeric_limits<qint64>::max()));
        row("smallest integer", [](auto& w) { w.append(std::numeric_limits<qint64>::min()); },
            integerValue(std::numeric_limits<qint64>::min()));
        // 2^63 is one more than the largest qint64. It becomes a real, which holds this power of
        // two exactly.
        row("unsigned beyond a qint64 is a real", [](auto& w) { w.append(quint64(1) << 63); }, real(9223372036854775808.0));
        // The argument is the magnitude, so this is -(2^63 + 2). Doubles of this size are 2048
        // apart, so both the read value and the expected literal round to -2^63.
        row("negative beyond a qint64 is a real",
            [](auto& w) { w.append(QCborNegativeInteger((quint64(1) << 63) + 2)); }, real(-9223372036854775810.0));
        // A magnitude of 0 stands for -2^64, which does not fit the 64-bit argument. It is the
        // lowest integer CBOR can write.
        row("negative beyond every integer is a real",
            [](auto& w) { w.append(QCborNegativeInteger(0)); }, real(-18446744073709551616.0));
        row("half-precision real", [](auto& w) { w.append(qfloat16(1.5f)); }, real(1.5));
        // The smallest half-precision number is subnormal, 2^-24. Widening it needs more than
        // moving exponent bits, unlike 1.5 in the row before.
        row("half-precision smallest real", [](auto& w) { w.append(std::numeric_limits<qfloat16>::denorm_min()); },
            real(5.9604644775390625e-08));
        row("single-precision infinity", [](auto& w) { w.append(std::numeric_limits<float>::infinity()); },
            real(std::numeric_limits<double>::infinity()));
        row("single-precision real", [](auto& w) { w.append(0.25f); }, real(0.25));
        row("double real", [](auto& w) { w.append(240.5); }, real(240.5));
        row("text", [](auto& w) { w.append(QStringLiteral("पनीर ₹240")); }, QStringLiteral("पनीर ₹240"));
        // A UTF-8 decoder that takes a leading U+FEFF for a byte order mark would drop it; in a
        // stored text it is a character like the others.
        row("text starting with U+FEFF", [](auto& w) { w.append(QStringLiteral("\uFEFFAsha")); }, QStringLiteral("\uFEFFAsha"));
        row("bytes", [](auto& w) { w.appendByteString("\x01\x02", 2); }, QByteArray("\x01\x02", 2));
        row("null", [](auto& w) { w.appendNull(); }, QVariant());
        row("true", [](auto& w) { w.append(true); }, true);
        row("moment", [](auto& w) {
            w.append(timestampTag);
            w.append(qint64(1767225600000001));
        }, moment(1767225600000001));
        // Without a count the writer marks the list as open-ended and closes it with a break byte,
        // so the reader cannot know the size in advance.
        row("list of unknown length", [](auto& w) {
            w.startArray();
            w.append(qint64(1));
            w.append(QLatin1StringView("two"));
            w.endArray();
        }, QVariantList{integerValue(1), QStringLiteral("two")});
        // The keys arrive as "b", "a", not in the sorted order of a QVariantMap, and the value of
        // "a" is a map of stated length inside one of unknown length.
        row("map of unknown length", [](auto& w) {
            w.startMap();
            w.append(QLatin1StringView("b"));
            w.append(2.0);
            w.append(QLatin1StringView("a"));
            w.startMap(1);
            w.append(QLatin1StringView("x"));
            w.appendNull();
            w.endMap();
            w.endMap();
        }, QVariantMap{{"a", QVariantMap{{"x", QVariant()}}}, {"b", real(2.0)}});
        // CBOR bytes can repeat a key. The second value replaces the first, so the result is 2.
        row("the later of two equal keys", [](auto& w) {
            w.startMap(2);
            w.append(QLatin1StringView("k"));
            w.append(qint64(1));
            w.append(QLatin1StringView("k"));
            w.append(qint64(2));
            w.endMap();
        }, QVariantMap{{"k", integerValue(2)}});
        // {"v": (_ "Paneer", " Tikka")}
        QTest::newRow("text in chunks") << QByteArray::fromHex("a16176" "7f" "6650616e656572" "662054696b6b61" "ff")
                                        << QVariant(QStringLiteral("Paneer Tikka"));
        // {"v": (_ "₹", "240")}: each chunk whole UTF-8 of its own.
        QTest::newRow("text of several scripts in chunks") << QByteArray::fromHex("a16176" "7f" "63e282b9" "63323430" "ff")
                                                           << QVariant(QStringLiteral("₹240"));
        // The chunks hold two bytes, none and one. An empty chunk in the middle adds nothing and
        // must not end the value.
        QTest::newRow("bytes in chunks") << QByteArray::fromHex("a16176" "5f" "420102" "40" "4103" "ff")
                                         << QVariant(QByteArray("\x01\x02\x03", 3));
        // A text opened and closed without a chunk is an empty text, not a null.
        QTest::newRow("empty text in chunks") << QByteArray::fromHex("a16176" "7f" "ff") << QVariant(QString());
        // Every length here takes more bytes than it needs, for example b90001 for a map of one
        // and 1b with eight bytes for the integer 7. The last value, f90000, is a half-precision
        // zero and stays a real.
        QTest::newRow("lengths in longer forms than needed")
            << QByteArray::fromHex("b90001" "7a00000001" "76" "9b0000000000000002" "1b0000000000000007" "f90000")
            << QVariant(QVariantList{integerValue(7), real(0.0)});
        // The name itself is chunked: 7f opens it, 6176 is the chunk "v" and ff closes it. A
        // reader that expects names in one piece would refuse it.
        QTest::newRow("a field name in chunks") << QByteArray::fromHex("a1" "7f" "6176" "ff" "01") << integerValue(1);
    }

    void readsWhatOtherWritersWrite()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QVariant, expected);
        const QVariantMap decoded = DocumentCodec::decode(bytes, QStringLiteral("bills/b1"));
        QCOMPARE(decoded.keys(), QStringList{"v"});
        // Comparing the type as well catches a number that arrives with the right value but as the
        // wrong kind, such as a half-precision 1.5 left in a type of its own.
        QCOMPARE(decoded.value("v").metaType(), expected.metaType());
        QVERIFY(Values::equal(decoded.value("v"), expected));
        // Reading the field alone must give the same as reading the whole document and taking the
        // field from it.
        QVERIFY(Values::equal(DocumentCodec::field(bytes, {"v"}, QStringLiteral("bills/b1")), expected));
    }

    void storedFormIsUnchanged()
    {
        // The fields are given in the sorted order a QVariantMap keeps, and that is also their
        // order in the bytes. The expected hex can be read along it: a5 opens a map of five, and
        // 1903e9 is the integer 1001.
        const QVariantMap document{{"billNumber", integerValue(1001)},
                                   {"createdAt", moment(1767225600000000)},
                                   {"items", QVariantList{QVariantMap{{"name", "Paneer Tikka"}, {"price", real(240.0)}}}},
                                   {"notes", ""},
                                   {"total", real(1512.0)}};
        const QByteArray bytes = DocumentCodec::encode(document);
        // As the files written so far hold it.
        QCOMPARE(bytes.toHex(), QByteArray("a56a62696c6c4e756d6265721903e969637265617465644174da00015f911b0006474846204000"
                                           "656974656d7381a2646e616d656c50616e6565722054696b6b61657072696365fb406e000000000000"
                                           "656e6f7465736065746f74616cfb4097a00000000000"));
        QVERIFY(Values::equal(DocumentCodec::decode(bytes, QStringLiteral("bills/b1")), document));
    }

    void fieldIsWhatTheDocumentHolds_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("top level") << QStringList{"total"};
        QTest::newRow("nested") << QStringList{"customer", "phone"};
        QTest::newRow("deeper") << QStringList{"customer", "address", "city"};
        QTest::newRow("missing") << QStringList{"discount"};
        QTest::newRow("missing below") << QStringList{"customer", "email"};
        // A path that goes on below a number or a list leads nowhere; neither case is an error.
        QTest::newRow("below a value that is not a map") << QStringList{"total", "value"};
        QTest::newRow("below a list") << QStringList{"items", "name"};
        QTest::newRow("a whole map") << QStringList{"customer"};
        QTest::newRow("none") << QStringList{};
    }

    void fieldIsWhatTheDocumentHolds()
    {
        QFETCH(QStringList, names);
        const QVariantMap document{
            {"total", real(1512.0)},
            {"items", QVariantList{QVariantMap{{"name", "Paneer Tikka"}}}},
            {"customer", QVariantMap{{"phone", "9876543210"}, {"address", QVariantMap{{"city", "Pune"}}}}},
            {"createdAt", moment(5)}};
        const QByteArray bytes = DocumentCodec::encode(document);
        // The expected value comes from looking the names up in the original values, so the reader
        // is held to the same answers for missing fields and for an empty path too.
        const QVariant expected = Values::lookup(document, names);
        const QVariant found = DocumentCodec::field(bytes, names, QStringLiteral("bills/b1"));
        QCOMPARE(found.metaType(), expected.metaType());
        QVERIFY(Values::equal(found, expected));
    }

    void refusesWhatIsNotADocument_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        // The text announces twelve bytes but only nine are left after the cut.
        QTest::newRow("cut short") << DocumentCodec::encode({{"name", "Paneer Tikka"}}).chopped(3);
        // A well-formed list of three integers, but a document has to be a map.
        QTest::newRow("not a map") << QByteArray::fromHex("83010203");
        QTest::newRow("a key that is not text") << QByteArray::fromHex("a10102");
        QTest::newRow("an unknown tag") << QByteArray::fromHex("a16176" "c074323032362d30312d30315430303a30303a30305a");
        // The tag is the right one, but f93e00 is the real 1.5, and a moment is a whole number of
        // microseconds.
        QTest::newRow("a moment that is not a whole number") << QByteArray::fromHex("a16176" "da00015f91" "f93e00");
        // c3 opens a character of two bytes, and 28 cannot be its second.
        QTest::newRow("text that is not UTF-8") << QByteArray::fromHex("a16176" "62c328");
        QTest::newRow("undefined") << QByteArray::fromHex("a16176" "f7");
        // Tag 0x15f92 marks a field transform. It belongs in write data only and is refused in a
        // stored document.
        QTest::newRow("a transform in a stored document") << QByteArray::fromHex("a16176" "da00015f92" "820100");
        // 1b promises eight bytes and three follow.
        QTest::newRow("cut short in a number") << QByteArray::fromHex("a16176" "1b000000");
        QTest::newRow("cut short in a real") << QByteArray::fromHex("a16176" "fb4097a0");
        QTest::newRow("cut short in text in chunks") << QByteArray::fromHex("a16176" "7f" "6150");
        // The list claims 2^63 - 1 elements with one byte left. The claim has to be refused before
        // room is made for it.
        QTest::newRow("a list longer than the document") << QByteArray::fromHex("a16176" "9b7fffffffffffffff" "01");
        // A map of 2^64 - 1 pairs: doubling that count to get the number of items would overflow.
        QTest::newRow("a map longer than the document") << QByteArray::fromHex("a16176" "bbffffffffffffffff" "6161" "01");
        // The chunks e282 and b961 would join to a whole rupee sign and an "a". Each chunk has to
        // be whole UTF-8 by itself, so the joined text must not be what is checked.
        QTest::newRow("a character split between chunks") << QByteArray::fromHex("a16176" "7f" "62e282" "62b961" "ff");
        // Chunks must have a stated length; one opened with 7f inside another would nest without
        // end.
        QTest::newRow("a chunk of unknown length in a chunk") << QByteArray::fromHex("a16176" "7f" "7f6161ff" "ff");
        QTest::newRow("a chunk of another kind") << QByteArray::fromHex("a16176" "5f" "6161" "ff");
        // The key "a" has been read when the break comes, so the map would end with a name and no
        // value.
        QTest::newRow("a break in place of a value") << QByteArray::fromHex("bf" "6161" "ff");
        // The list states two elements and holds one empty byte string; a break cannot close a
        // list of stated length.
        QTest::newRow("a break in place of a list element") << QByteArray::fromHex("a16176" "82" "40" "ff");
        // The low five bits of 1c are 28, one of the lengths CBOR keeps reserved.
        QTest::newRow("a reserved length") << QByteArray::fromHex("a16176" "1c");
        QTest::newRow("an integer of unknown length") << QByteArray::fromHex("a16176" "1f");
        // f8 is the two-byte form of a simple value and may only carry numbers from 32 up; 0x14 is
        // 20, which already has a one-byte form as false.
        QTest::newRow("a simple value in two bytes") << QByteArray::fromHex("a16176" "f814");
        // 2^63 as a plain integer would become a real, but a moment has no such way out and is
        // refused.
        QTest::newRow("a moment beyond a qint64") << QByteArray::fromHex("a16176" "da00015f91" "1b8000000000000000");
        QTest::newRow("a moment before every qint64") << QByteArray::fromHex("a16176" "da00015f91" "3bffffffffffffffff");
        QTest::newRow("a moment in a moment") << QByteArray::fromHex("a16176" "da00015f91" "da00015f91" "01");
        QTest::newRow("nested deeper than 512 levels") << nestedBytes(514);
        // Without a limit on depth a recursive reader would run out of stack here and crash, not
        // report an error.
        QTest::newRow("nested far deeper") << nestedBytes(200000);
    }

    void refusesWhatIsNotADocument()
    {
        QFETCH(QByteArray, bytes);
        const QString reason = malformedReason(bytes);
        // An empty reason, meaning the read went through, fails this test too.
        QVERIFY2(reason.startsWith("Stored document bills/b1 is malformed: "), qPrintable(reason));
    }

    // The served store checks the shape of a document a client sends without making its
    // values: it takes exactly what a read takes.
    void checkTakesWhatAReadTakes_data()
    {
        // The rows mix bytes that are taken with bytes that are refused, and no row says which it
        // is: the read decides, and the check has to agree.
        QTest::addColumn<QByteArray>("bytes");
        const auto row = [](const char* name, const Write& value) { QTest::newRow(name) << oneField(value); };
        row("integers", [](auto& w) {
            w.startArray();
            w.append(std::numeric_limits<qint64>::min());
            w.append(quint64(std::numeric_limits<quint64>::max()));
            w.append(QCborNegativeInteger(std::numeric_limits<quint64>::max()));
            w.endArray();
        });
        row("reals of three sizes", [](auto& w) {
            w.startArray(3);
            w.append(qfloat16(1.5f));
            w.append(0.25f);
            w.append(240.5);
            w.endArray();
        });
        row("texts and bytes", [](auto& w) {
            w.startMap(2);
            w.append(QStringLiteral("पनीर"));
            w.append(QStringLiteral("₹240"));
            w.append(QLatin1StringView("raw"));
            w.appendByteString("\xff\x00", 2);
            w.endMap();
        });
        row("null, true and false", [](auto& w) {
            w.startArray();
            w.appendNull();
            w.append(true);
            w.append(false);
            w.endArray();
        });
        row("moments", [](auto& w) {
            w.startArray(2);
            w.append(timestampTag);
            w.append(std::numeric_limits<qint64>::max());
            w.append(timestampTag);
            w.append(std::numeric_limits<qint64>::min());
            w.endArray();
        });
        // An integer beyond a qint64 is fine as a number but not under the timestamp tag, so the
        // check has to look at the tagged value and not just step over it.
        row("a moment beyond a qint64", [](auto& w) {
            w.append(timestampTag);
            w.append(quint64(1) << 63);
        });
        row("a moment that is a text", [](auto& w) {
            w.append(timestampTag);
            w.append(QLatin1StringView("2026-01-01"));
        });
        row("another tag", [](auto& w) {
            w.append(QCborKnownTags::Base64);
            w.append(QByteArray("x"));
        });
        row("undefined", [](auto& w) { w.appendUndefined(); });
        row("another simple value", [](auto& w) { w.append(QCborSimpleType(99)); });
        row("a map with a number for a key", [](auto& w) {
            w.startMap(1);
            w.append(qint64(1));
            w.append(qint64(2));
            w.endMap();
        });
        QTest::newRow("text in chunks") << QByteArray::fromHex("a16176" "7f" "6650616e656572" "662054696b6b61" "ff");
        QTest::newRow("a chunk of another kind") << QByteArray::fromHex("a16176" "7f" "4161" "ff");
        QTest::newRow("text that is not UTF-8") << QByteArray::fromHex("a16176" "62c328");
        QTest::newRow("a key that is not UTF-8") << QByteArray::fromHex("a1" "62c328" "01");
        // Write data is encoded the same way except for its transforms, so it passes for a stored
        // document until the transform's tag is met.
        QTest::newRow("a transform") << DocumentCodec::encodeWriteData(
            {{"n", QVariant::fromValue(FieldTransform{FieldTransform::Kind::Increment, integerValue(1)})}});
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a map") << QByteArray::fromHex("83010203");
        QTest::newRow("cut short") << DocumentCodec::encode({{"name", "Paneer Tikka"}}).chopped(3);
        QTest::newRow("a reserved length") << QByteArray::fromHex("a2" "6161" "1c" "617601");
        QTest::newRow("a list longer than the document") << QByteArray::fromHex("a1" "6176" "9a7fffffff" "01");
        QTest::newRow("a break in place of a value") << QByteArray::fromHex("bf" "6161" "ff");
        QTest::newRow("a negative beyond every integer") << QByteArray::fromHex("a16176" "3bffffffffffffffff");
        QTest::newRow("a moment before every qint64") << QByteArray::fromHex("a16176" "da00015f91" "3bffffffffffffffff");
        // With the argument 513 there are 512 lists around the integer, and one more in the next
        // row. The pair checks that both readers draw their limit at the same depth.
        QTest::newRow("nested 512 levels") << nestedBytes(513);
        QTest::newRow("nested deeper than 512 levels") << nestedBytes(514);
    }

    void checkTakesWhatAReadTakes()
    {
        QFETCH(QByteArray, bytes);
        const QString readRefusal = malformedReason(bytes);
        QString checkRefusal;
        try {
            DocumentCodec::check(bytes, QStringLiteral("bills/b1"));
        } catch (const DatabaseError& error) {
            checkRefusal = error.message();
        }
        // Only whether each of them refuses is compared. The reasons may be worded differently,
        // since the two can notice a fault at different points.
        QCOMPARE(checkRefusal.isEmpty(), readRefusal.isEmpty());
        if (!checkRefusal.isEmpty())
            QVERIFY2(checkRefusal.startsWith("Stored document bills/b1 is malformed: "), qPrintable(checkRefusal));
    }

    // Stricter than a read, which stops at the end of the map and lets a stray break pass.
    void checkRefusesWhatAReadLetsBy()
    {
        const QByteArray document = DocumentCodec::encode({{"total", real(240.0)}});
        // The unchanged document has to pass first, or the refusal below would say nothing about
        // the added byte.
        DocumentCodec::check(document, QStringLiteral("bills/b1"));
        // One byte, the integer 1, follows the end of the map.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, DocumentCodec::check(document + '\x01', QStringLiteral("bills/b1")));
        // The map states two fields, and the first, "a", has a break where its value should be.
        // The second, "v", is whole.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 DocumentCodec::check(QByteArray::fromHex("a2" "6161" "ff" "617601"), QStringLiteral("bills/b1")));
    }

    // Every kind of value before and after the field, in every form a writer may choose, is
    // passed over to find it.
    void fieldPassesOverEveryKindOfValue()
    {
        // Written once before and once after the wanted field, with a prefix so that the names
        // differ. The values take different sizes and forms, because passing over a value means
        // working out its length without reading it.
        const auto others = [](QCborStreamWriter& w, const QString& prefix) {
            w.append(prefix + "bytes");
            w.append(QByteArray("\x00\x01\x02", 3));
            w.append(prefix + "chunks");
            w.startArray();
            w.append(QLatin1StringView("Paneer"));
            w.startMap();
            // This "v" lies inside another field's list. It must not be taken for the "v" that is
            // asked for below.
            w.append(QLatin1StringView("v"));
            w.append(qint64(-70000));
            w.endMap();
            w.endArray();
            w.append(prefix + "small");
            w.append(qfloat16(1.5));
            w.append(prefix + "float");
            w.append(2.5f);
            w.append(prefix + "simple");
            // Neither this simple value nor the tag further down is a kind of value a document may
            // hold, but a field that is only passed over is not judged by that.
            w.append(QCborSimpleType(99));
            w.append(prefix + "tagged");
            w.append(QCborKnownTags::Base64);
            // 300 bytes need a length of two bytes after the head, so the step has to count the
            // length as well as the content.
            w.append(QByteArray(300, 'x'));
            w.append(prefix + "moment");
            w.append(timestampTag);
            w.append(qint64(5));
            w.append(prefix + "big");
            w.append(quint64(std::numeric_limits<quint64>::max()));
            w.append(prefix + "null");
            w.appendNull();
        };
        const QByteArray bytes = written([&](QCborStreamWriter& w) {
            w.startMap();
            others(w, QStringLiteral("a"));
            w.append(QStringLiteral("customer"));
            w.startMap(2);
            // The name begins with the wanted "v" and comes first, so names have to be compared in
            // full length.
            w.append(QLatin1StringView("vv"));
            w.append(true);
            w.append(QLatin1StringView("v"));
            w.append(QStringLiteral("Asha Kumar"));
            w.endMap();
            others(w, QStringLiteral("z"));
            w.endMap();
        });
        const QVariant found = DocumentCodec::field(bytes, {"customer", "v"}, QStringLiteral("bills/b1"));
        QCOMPARE(found, QVariant(QStringLiteral("Asha Kumar")));
        // "v" exists twice further down but not at the top level, so the answer is null.
        QVERIFY(Values::isNull(DocumentCodec::field(bytes, {"v"}, QStringLiteral("bills/b1"))));
        // This field lies behind the customer, so the reader has to get past the first group, the
        // nested map and most of the second group to reach it.
        QVERIFY(Values::equal(DocumentCodec::field(bytes, {"zmoment"}, QStringLiteral("bills/b1")), moment(5)));
        // A key written in chunks.
        const QByteArray chunked = QByteArray::fromHex("a1" "7f" "626375" "6673746f6d6572" "ff" "a1617603");
        // The name comes as "cu" and "stomer". It has to be joined before it is compared, and the
        // search then goes on inside its map to find 3.
        QVERIFY(Values::equal(DocumentCodec::field(chunked, {"customer", "v"}, QStringLiteral("bills/b1")), integerValue(3)));
    }

    void fieldRefusesWhatIsNotADocument_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        // Nine bytes are the map head, the five bytes of "name", the text's head and "Pa". The
        // wanted "v" is never reached, and the cut has to be noticed in the value passed over.
        QTest::newRow("cut short in a passed value") << DocumentCodec::encode({{"name", "Paneer Tikka"}, {"v", 1}}).left(9);
        // 7a takes the next four bytes as a length, and these swallow the following field:
        // 00617601 is 6387201, with no bytes left.
        QTest::newRow("a text longer than the document") << QByteArray::fromHex("a2" "6161" "7a00" "6176" "01");
        QTest::newRow("not a map") << QByteArray::fromHex("83010203");
        QTest::newRow("a key that is not text") << QByteArray::fromHex("a2" "0102" "617601");
        // A break where the value of "a" should be. Stepping over it as if it were a value would
        // find "v" and hide the fault.
        QTest::newRow("a break outside a container") << QByteArray::fromHex("a2" "6161" "ff" "617601");
        QTest::newRow("a reserved length") << QByteArray::fromHex("a2" "6161" "1c" "617601");
        QTest::newRow("a chunk of another kind") << QByteArray::fromHex("a2" "6161" "7f" "4161" "ff" "617601");
    }

    void fieldRefusesWhatIsNotADocument()
    {
        QFETCH(QByteArray, bytes);
        const QString reason = malformedReason(bytes, {"v"});
        QVERIFY2(reason.startsWith("Stored document bills/b1 is malformed: "), qPrintable(reason));
    }

    // What the writer puts down is what the tree writes, at every length of head and text.
    void writesWhatTheTreeWrites_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QCborValue>("tree");
        const auto row = [](const QByteArray& name, const QVariant& value, const QCborValue& tree) {
            QTest::newRow(name.constData()) << value << tree;
        };
        // The numbers lie on both sides of each step in the width of a head. Negative n is stored
        // as -1 - n, so -256 is stored as 255 in one byte and -257 as 256 in two.
        for (const qint64 n : {qint64(0), qint64(23), qint64(24), qint64(255), qint64(256), qint64(65535), qint64(65536),
                               qint64(4294967295LL), qint64(4294967296LL), std::numeric_limits<qint64>::max(),
                               qint64(-1), qint64(-24), qint64(-25), qint64(-256), qint64(-257), qint64(-4294967297LL),
                               std::numeric_limits<qint64>::min()})
            row("integer " + QByteArray::number(n), integerValue(n), QCborValue(n));
        // Narrower integer types must give the same bytes as the qint64 of the same value, so a
        // row does not depend on the type the caller happened to use.
        row("an int", QVariant(int(-70000)), QCborValue(qint64(-70000)));
        row("an unsigned int", QVariant(uint(4000000000U)), QCborValue(qint64(4000000000LL)));
        for (const double x : {0.0, -0.0, 240.5, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
            row("real " + QByteArray::number(x), real(x), QCborValue(x));
        row("a float", QVariant(0.25f), QCborValue(0.25));
        // 23, 24, 255 and 256 are where the length grows by a byte or more, 70000 needs four bytes
        // for it, and the sizes around 4, 8 and 16 leave a few characters over after a run.
        for (const int size : {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 23, 24, 25, 255, 256, 70000}) {
            const QString ascii = QString(size, QChar(u'k'));
            row("ascii text of " + QByteArray::number(size), ascii, QCborValue(ascii));
            if (size > 0) {
                // A character beyond ASCII last, where four or eight are read at once, first,
                // and in the middle, where runs read at once overlap or follow each other.
                const QString last = ascii.chopped(1) + QChar(u'é');
                // The stated length counts UTF-8 bytes, not characters: 23 characters ending in é
                // are 24 bytes, so this text already needs the longer head that plain ASCII needs
                // from 24 on.
                row("text of " + QByteArray::number(size) + " ending beyond ascii", last, QCborValue(last));
                row("text of " + QByteArray::number(size) + " starting beyond ascii", QChar(u'₹') + ascii,
                    QCborValue(QChar(u'₹') + ascii));
                const QString middle = QString(ascii).replace(size / 2, 1, QChar(u'é'));
                row("text of " + QByteArray::number(size) + " beyond ascii in the middle", middle, QCborValue(middle));
            }
        }
        // The first character that takes two bytes in UTF-8, and alone in its text.
        row("text of one byte beyond ascii", QStringLiteral("\u0080"), QCborValue(QStringLiteral("\u0080")));
        // The first character is a surrogate pair in a QString and has to become one character of
        // four bytes, not two of three.
        row("text beyond the first plane", QStringLiteral("🍴 thali"), QCborValue(QStringLiteral("🍴 thali")));
        row("text starting with U+FEFF twice", QStringLiteral("\uFEFF\uFEFFAsha"), QCborValue(QStringLiteral("\uFEFF\uFEFFAsha")));
        row("bytes", QByteArray(300, '\xff'), QCborValue(QByteArray(300, '\xff')));
        row("no bytes", QByteArray(), QCborValue(QByteArray()));
        row("null", QVariant(), QCborValue(nullptr));
        row("false", false, QCborValue(false));
        row("a list of texts", QStringList{"a", "पनीर"}, QCborArray{QStringLiteral("a"), QStringLiteral("पनीर")});
        // The value names "b" first, but a QVariantMap sorts its keys. A QCborMap keeps the order
        // it is given, so the tree lists "a" first.
        row("a map", QVariantMap{{"b", 1.0}, {"a", QVariantList{}}},
            QCborMap{{QStringLiteral("a"), QCborArray{}}, {QStringLiteral("b"), 1.0}});
        row("a moment", moment(-1), QCborValue(QCborTag(90001), qint64(-1)));
    }

    void writesWhatTheTreeWrites()
    {
        QFETCH(QVariant, value);
        QFETCH(QCborValue, tree);
        const QByteArray bytes = DocumentCodec::encode({{"v", value}});
        const QCborMap document{{QStringLiteral("v"), tree}};
        // Compared as hex so that a failure prints bytes one can read.
        QCOMPARE(bytes.toHex(), document.toCborValue().toCbor().toHex());
        const QVariant back = DocumentCodec::decode(bytes, QStringLiteral("bills/b1")).value("v");
        // NaN is not equal to itself, so it is only checked that it comes back as NaN.
        if (value.metaType() == QMetaType::fromType<double>() && std::isnan(value.toDouble()))
            QVERIFY(std::isnan(back.toDouble()));
        else
            QVERIFY(Values::equal(back, Values::copy(value)));
    }

    // Encoded documents are held until the store takes them: no more room than they fill.
    void encodedBytesKeepNoSpareRoom_data()
    {
        QTest::addColumn<QVariantMap>("document");
        QTest::newRow("small") << QVariantMap{{"total", real(1512.0)}};
        // 5000 characters make the buffer grow while writing, which is when spare room would be
        // left over.
        QTest::newRow("larger than the writer's first room") << QVariantMap{{"notes", QString(5000, QChar(u'x'))}};
    }

    void encodedBytesKeepNoSpareRoom()
    {
        QFETCH(QVariantMap, document);
        const QByteArray bytes = DocumentCodec::encode(document);
        // Capacity equal to size means that room gained while growing was given back before the
        // bytes were returned.
        QCOMPARE(bytes.capacity(), bytes.size());
        QCOMPARE(DocumentCodec::encodeWriteData(document), bytes);
    }

    // Values as deep as the served store takes are written and read; deeper ones are refused
    // by the writer, and by the readers without exhausting the stack.
    void depthIsLimitedAlike()
    {
        // 511 lists around a text, which is the deepest the writer takes. The whole read, the
        // check and the read of one field all have to take it as well.
        const QVariantMap deepest = nested(512, QStringLiteral("Paneer Tikka"));
        const QByteArray bytes = DocumentCodec::encode(deepest);
        QVERIFY(Values::equal(DocumentCodec::decode(bytes, QStringLiteral("bills/b1")), deepest));
        DocumentCodec::check(bytes, QStringLiteral("bills/b1"));
        QVERIFY(Values::equal(DocumentCodec::field(bytes, {"v"}, QStringLiteral("bills/b1")), deepest.value("v")));
        QString refusal;
        try {
            // One list more and the writer refuses, so it does not store what could not be read
            // back.
            DocumentCodec::encode(nested(513, QStringLiteral("Paneer Tikka")));
        } catch (const DatabaseError& error) {
            refusal = error.message();
        }
        QCOMPARE(refusal, QString("Cannot store values nested deeper than 512 levels."));
        QVERIFY(malformedReason(nestedBytes(514)).endsWith("values nested too deep."));
        // Asking for one field still builds the value under it, so this way in needs the same
        // limit.
        QVERIFY(malformedReason(nestedBytes(200000), {"v"}).endsWith("values nested too deep."));
    }

    // Field names are shared from one thread's last reads: many names, names alike but for a
    // byte, long and non-ASCII ones, on several threads at once, all read as written.
    void fieldNamesReadAsWritten()
    {
        QList<QVariantMap> documents;
        for (int n = 0; n < 300; ++n) {
            QVariantMap document;
            for (int k = 0; k < 12; ++k) {
                // Spreads the names over 2000 numbers with many repeats between documents, so that
                // remembered names are both found again and pushed out. For n = 0 the numbers are
                // 0, 131, 262 and so on.
                const int name = (n * 7 + k * 131) % 2000;
                document.insert(QStringLiteral("field%1").arg(name), integerValue(name));
                // Ten names of three bytes that differ only in the middle one, such as f3d and
                // f4d. A comparison of length, first and last byte would mix them up. Within a
                // document a repeated name simply keeps its latest value.
                document.insert(QStringLiteral("f%1d").arg(name % 10), integerValue(k));
                document.insert(QStringLiteral("a long field name that is kept as it is, %1").arg(name), true);
                document.insert(QStringLiteral("नाम%1").arg(name % 50), QStringLiteral("पनीर"));
                // Sixteen bytes and more, alike but in the middle.
                document.insert(QStringLiteral("customer%1address").arg(name % 40), integerValue(name % 40));
            }
            documents.append(document);
        }
        QList<QByteArray> stored;
        for (const QVariantMap& document : documents)
            stored.append(DocumentCodec::encode(document));
        // The readers count mismatches here because the test macros return from the function they
        // stand in, which would be the thread's lambda and not the test.
        std::atomic<int> wrong{0};
        std::vector<std::thread> readers;
        for (int t = 0; t < 4; ++t)
            readers.emplace_back([&, t] {
                for (int round = 0; round < 3; ++round)
                    for (qsizetype n = 0; n < stored.size(); ++n) {
                        // Each thread steps through the documents at its own stride, 1 to 4, and
                        // each round starts one further, so the threads meet the names in
                        // different orders.
                        const qsizetype at = (n * (t + 1) + round) % stored.size();
                        if (!Values::equal(DocumentCodec::decode(stored.at(at), QStringLiteral("bills/b1")), documents.at(at)))
                            ++wrong;
                    }
            });
        // The threads use the lists and the counter by reference, so they must all have ended
        // before the result is read and the function returns.
        for (std::thread& reader : readers)
            reader.join();
        QCOMPARE(wrong.load(), 0);
    }

    // A read from the destructor of another of a thread's objects, after the thread's names
    // have gone.
    void readsWhileItsThreadEnds()
    {
        const QVariantMap document{{"total", real(1512.0)}, {"status", "paid"}};
        const QByteArray bytes = DocumentCodec::encode(document);
        QVariantMap decoded;
        std::thread([&] {
            struct ReadsLast
            {
                QVariantMap* into;
                QByteArray bytes;
                // Runs while the thread's objects are being destroyed. The result goes to the
                // outer variable because nothing of this thread is left to hold it.
                ~ReadsLast() { *into = DocumentCodec::decode(bytes, QStringLiteral("bills/b1")); }
            };
            // Thread-local objects are destroyed in the reverse order of their construction. This
            // one has to be made before the first read on the thread, so that whatever that read
            // sets up for the thread is gone when this destructor reads again.
            thread_local ReadsLast last{&decoded, bytes};
            QVERIFY(Values::equal(DocumentCodec::decode(last.bytes, QStringLiteral("bills/b1")), document));
        }).join();
        // The join has waited for the thread's destructors too, so the value written by the last
        // read can be compared here.
        QVERIFY(Values::equal(decoded, document));
    }

    void writeDataReadsItsTransforms()
    {
        // Covers a transform with an operand and one without, as both have to come back equal
        // after being written.
        const QVariantMap data{{"n", QVariant::fromValue(FieldTransform{FieldTransform::Kind::Increment, integerValue(-2)})},
                               {"at", QVariant::fromValue(FieldTransform{FieldTransform::Kind::ServerTimestamp, {}})}};
        const QVariantMap decoded =
            DocumentCodec::decodeWriteData(DocumentCodec::encodeWriteData(data), QStringLiteral("bills/b1"));
        QCOMPARE(decoded.value("n").value<FieldTransform>(), data.value("n").value<FieldTransform>());
        QCOMPARE(decoded.value("at").value<FieldTransform>(), data.value("at").value<FieldTransform>());
        // The kind of an unknown transform is refused.
        bool refused = false;
        try {
            // A transform is stored as a list of its kind and its operand. The list here is well
            // formed, but there is no kind 9.
            DocumentCodec::decodeWriteData(QByteArray::fromHex("a16176" "da00015f92" "820900"), QStringLiteral("bills/b1"));
        } catch (const DatabaseError& error) {
            refused = error.message().contains("unknown field transform");
        }
        QVERIFY(refused);
    }

    // A transform made for the demo engine never reaches the cloud's queue.
    void demoTransformIsNotKept()
    {
        // The kind and operand are ones the write encoder takes elsewhere; only the form differs,
        // so the refusal has to come from that.
        const QVariantMap data{
            {"n", QVariant::fromValue(FieldTransform{FieldTransform::Kind::Increment, integerValue(1), FieldTransform::Form::Demo})}};
        QString refusal;
        try {
            DocumentCodec::encodeWriteData(data);
        } catch (const DatabaseError& error) {
            refusal = error.message();
        }
        QCOMPARE(refusal, QString("Cannot store a value of type FieldTransform."));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDocumentCodec)
#include "tst_document_codec.moc"
