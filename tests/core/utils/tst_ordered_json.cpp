/*
 * Checks the text `OrderedJson::encode` gives for a QVariant, from single values through nested
 * containers to a parse by Qt's own JSON reader. Expected texts are compared whole, so a change in
 * spacing, number form or key order fails. An `OrderedJson::Object` keeps the order its keys were
 * given in, while a QVariantMap is already sorted by key when the encoder receives it.
 */
#include "core/utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <limits>

// The ordered JSON writer: key order as given, two-space indent, and the form of each value kind.
class TestOrderedJson : public QObject
{
    Q_OBJECT
private slots:
    void values_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("invalid") << QVariant() << "null";
        QTest::newRow("null pointer") << QVariant::fromValue(nullptr) << "null";
        QTest::newRow("true") << QVariant(true) << "true";
        QTest::newRow("false") << QVariant(false) << "false";
        QTest::newRow("int") << QVariant(-7) << "-7";
        // This is 2^53 + 1, the first positive whole number a double cannot hold. Written by way
        // of a double it would end in 2, not 3.
        QTest::newRow("qint64") << QVariant::fromValue<qint64>(9007199254740993) << "9007199254740993";
        // A real keeps a decimal even when whole, which sets it apart from the integers above.
        QTest::newRow("whole real") << QVariant(120.0) << "120.0";
        QTest::newRow("fraction") << QVariant(0.1) << "0.1";
        QTest::newRow("float") << QVariant(1.5f) << "1.5";
        QTest::newRow("large real") << QVariant(1e21) << "1e+21";
        // JSON has no form for NaN or infinity, so both are written as null.
        QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << "null";
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << "null";
        QTest::newRow("text") << QVariant(QStringLiteral("Paneer Tikka")) << "\"Paneer Tikka\"";
        // A null QString is still a text and gives empty quotes; only a variant without a value,
        // or with a null pointer, gives null.
        QTest::newRow("unset text") << QVariant(QString()) << "\"\"";
        QTest::newRow("escapes") << QVariant(QStringLiteral("5\" naan\\\n\t")) << "\"5\\\" naan\\\\\\n\\t\"";
        QTest::newRow("unicode") << QVariant(QStringLiteral("₹ पनीर")) << "\"₹ पनीर\"";
        // Bytes are written as Base64: 00 ff becomes AP8=. The length 2 must be passed, because
        // the leading zero byte would otherwise end the literal and leave an empty array.
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\xff", 2)) << "\"AP8=\"";
        // Empty containers stay on one line; filled ones put each element on a line of its own.
        QTest::newRow("empty list") << QVariant(QVariantList()) << "[]";
        QTest::newRow("empty map") << QVariant(QVariantMap()) << "{}";
        QTest::newRow("empty object") << QVariant::fromValue(OrderedJson::Object()) << "{}";
        QTest::newRow("list") << QVariant(QVariantList{1, QStringLiteral("a")}) << "[\n  1,\n  \"a\"\n]";
        QTest::newRow("map by key name") << QVariant(QVariantMap{{"b", 2}, {"a", 1}}) << "{\n  \"a\": 1,\n  \"b\": 2\n}";
    }

    void values()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, written);
        QCOMPARE(OrderedJson::encode(value), written);
    }

    void objectsKeepTheirKeyOrderAtEveryDepth()
    {
        // The item goes into a list inside the bill, so its indent shows that depth is carried
        // through lists and objects alike. `customer` is a QVariantMap given phone first, yet name
        // is expected first, whereas the keys of `bill` and `item` stay as listed.
        const OrderedJson::Object item{{"name", QStringLiteral("Chai")}, {"price", 20.0}, {"addOns", QVariantList()}};
        const OrderedJson::Object bill{{"total", 40.0},
                                       {"items", QVariantList{QVariant::fromValue(item)}},
                                       {"customer", QVariantMap{{"phone", "98"}, {"name", "Asha"}}},
                                       {"id", "b1"}};
        const QString expected = "{\n"
                                 "  \"total\": 40.0,\n"
                                 "  \"items\": [\n"
                                 "    {\n"
                                 "      \"name\": \"Chai\",\n"
                                 "      \"price\": 20.0,\n"
                                 "      \"addOns\": []\n"
                                 "    }\n"
                                 "  ],\n"
                                 "  \"customer\": {\n"
                                 "    \"name\": \"Asha\",\n"
                                 "    \"phone\": \"98\"\n"
                                 "  },\n"
                                 "  \"id\": \"b1\"\n"
                                 "}";
        QCOMPARE(OrderedJson::encode(QVariant::fromValue(bill)), expected);
    }

    void theTextIsValidJson()
    {
        // Gathers values that need special care: a quote inside a key, a control character that
        // JSON requires to be escaped, a null element and a NaN.
        const OrderedJson::Object object{{"quote\"key", QVariantList{QVariant(), 1.25, QStringLiteral("\x01")}},
                                         {"nan", std::numeric_limits<double>::quiet_NaN()}};
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(OrderedJson::encode(QVariant::fromValue(object)).toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        // Looking the key up by its plain name shows that its quote survived escaping and parsing.
        // Index 1 follows the null at index 0, which must keep its place in the list.
        QCOMPARE(document.object().value("quote\"key").toArray().at(1).toDouble(), 1.25);
        // For an absent key `value` returns Undefined, for which `isNull` is false, so this also
        // proves that the key was written and not dropped.
        QVERIFY(document.object().value("nan").isNull());
    }
};

QTEST_GUILESS_MAIN(TestOrderedJson)
#include "tst_ordered_json.moc"
