/*
 * Checks that PIN hashing gives salted Argon2id strings, that verification accepts the right PIN
 * and turns down wrong or malformed input, and that a PIN stored in clear is compared digit for
 * digit. Qt Test pairs a slot with the slot of the same name ending in _data: the _data slot fills
 * a table, and the test slot runs once per row, fetching the columns by name. Rows share no state
 * beyond the strings they were built with.
 */
#include "core/utils/pin_hash.h"

#include <QtTest>

class TestPinHash : public QObject
{
    Q_OBJECT
private slots:
    void hashIsSaltedArgon2id();
    void verify_data();
    void verify();
    void matchesLegacyPin_data();
    void matchesLegacyPin();
};

void TestPinHash::hashIsSaltedArgon2id()
{
    const QString first = PinHash::hash(QStringLiteral("4821"));
    const QString second = PinHash::hash(QStringLiteral("4821"));
    QVERIFY(first.startsWith(QLatin1String("$argon2id$")));
    QVERIFY(!first.contains(QLatin1String("4821")));
    // The same PIN gives two different strings because of the salt, so hashes can't be compared
    // with each other; a check has to go through verify.
    QVERIFY(first != second);
    QVERIFY(PinHash::verify(first, QStringLiteral("4821")));
    QVERIFY(PinHash::verify(second, QStringLiteral("4821")));
}

void TestPinHash::verify_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("matches");

    // The leading zeros matter: read as numbers, 0007 and 007 would be equal, and the row with
    // fewer digits would wrongly match.
    const QString hash = PinHash::hash(QStringLiteral("0007"));
    QTest::newRow("right pin") << hash << QStringLiteral("0007") << true;
    QTest::newRow("wrong pin") << hash << QStringLiteral("0008") << false;
    QTest::newRow("pin with fewer digits") << hash << QStringLiteral("007") << false;
    QTest::newRow("empty pin") << hash << QString() << false;
    QTest::newRow("no hash") << QString() << QString() << false;
    QTest::newRow("clear pin in place of a hash") << QStringLiteral("0007") << QStringLiteral("0007") << false;
    // Cutting the tail keeps the scheme prefix intact, so looking at the prefix alone would not
    // reject this row.
    QTest::newRow("damaged hash") << hash.left(hash.size() - 4) << QStringLiteral("0007") << false;
    QTest::newRow("another scheme")
        << QStringLiteral("$argon2i$v=19$m=4096,t=3,p=1$c29tZXNhbHQ$aGFzaA") << QStringLiteral("0007") << false;
}

void TestPinHash::verify()
{
    QFETCH(QString, stored);
    QFETCH(QString, entered);
    QFETCH(bool, matches);
    QCOMPARE(PinHash::verify(stored, entered), matches);
}

void TestPinHash::matchesLegacyPin_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("matches");

    QTest::newRow("right pin") << QStringLiteral("4821") << QStringLiteral("4821") << true;
    QTest::newRow("wrong last digit") << QStringLiteral("4821") << QStringLiteral("4822") << false;
    QTest::newRow("pin with fewer digits") << QStringLiteral("4821") << QStringLiteral("482") << false;
    QTest::newRow("pin with more digits") << QStringLiteral("4821") << QStringLiteral("48210") << false;
    // Two empty strings are equal, yet the answer must be false, or an unset PIN would be matched
    // by entering nothing.
    QTest::newRow("empty stored pin") << QString() << QString() << false;
    QTest::newRow("empty pin") << QStringLiteral("4821") << QString() << false;
}

void TestPinHash::matchesLegacyPin()
{
    QFETCH(QString, stored);
    QFETCH(QString, entered);
    QFETCH(bool, matches);
    QCOMPARE(PinHash::matchesLegacyPin(stored, entered), matches);
}

QTEST_GUILESS_MAIN(TestPinHash)
#include "tst_pin_hash.moc"
