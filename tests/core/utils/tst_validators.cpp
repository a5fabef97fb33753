/*
 * Checks the form validators, which return an empty optional for good input and an error message
 * otherwise. The name and email tests run over tables in which an empty message column means the
 * input is accepted. Surrounding spaces don't count towards a value, so blank text is treated as
 * absent.
 */
#include "core/utils/validators.h"

#include <QTest>

using Message = std::optional<QString>;

class TestValidators : public QObject
{
    Q_OBJECT
private slots:
    void name_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("message");
        QTest::newRow("absent") << QVariant() << "" << "Name is required";
        QTest::newRow("single space") << QVariant(" ") << "" << "Name is required";
        QTest::newRow("one letter") << QVariant("a") << "" << "Name must be at least 2 characters";
        // Length is measured after trimming: four characters with the spaces, but one letter,
        // which is below the minimum of two.
        QTest::newRow("one letter padded") << QVariant("  a ") << "" << "Name must be at least 2 characters";
        QTest::newRow("two letters padded") << QVariant(" ab ") << "" << "";
        QTest::newRow("product field") << QVariant("") << "Item name" << "Item name is required";
    }

    void name()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, fieldName);
        QFETCH(QString, message);
        // An invalid variant stands for no value at all, which the table can't otherwise tell from
        // an empty string.
        const std::optional<QString> input = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
        // An empty field name means the argument is left out, so those rows also check the default
        // wording.
        const Message got = fieldName.isEmpty() ? Validators::name(input) : Validators::name(input, fieldName);
        QCOMPARE(got.value_or(QString()), message);
        // value_or turns a missing message into an empty one, so this line is what catches an
        // optional that holds an empty string.
        QCOMPARE(got.has_value(), !message.isEmpty());
    }

    void email_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "   " << "Email is required";
        QTest::newRow("one-letter ending") << "a@b.c" << "Enter a valid email address";
        QTest::newRow("two-letter ending") << "a@b.co" << "";
        QTest::newRow("padded") << "  ravi.k+bills@shop-1.in  " << "";
        QTest::newRow("no at sign") << "ravi.shop.in" << "Enter a valid email address";
        QTest::newRow("space inside") << "ravi k@shop.in" << "Enter a valid email address";
        QTest::newRow("two at signs") << "a@b@c.in" << "Enter a valid email address";
        QTest::newRow("digits ending") << "a@b.c0m" << "Enter a valid email address";
    }

    void email()
    {
        QFETCH(QString, value);
        QFETCH(QString, message);
        QCOMPARE(Validators::email(value).value_or(QString()), message);
    }

    void required()
    {
        // With no field name passed, the message speaks of a vendor name.
        QCOMPARE(*Validators::required(std::nullopt), QString("Vendor name is required"));
        QCOMPARE(*Validators::required(QString("  ")), QString("Vendor name is required"));
        QVERIFY(!Validators::required(QString("Fresh Farms")).has_value());
    }
};

QTEST_GUILESS_MAIN(TestValidators)
#include "tst_validators.moc"
