/*
 * Checks the comparison behind a minimum-version rule: each row pairs a current and a minimum
 * version with the expected answer, and Qt Test runs the test slot once per row.
 */
#include "core/config/version_compare.h"

#include <QTest>

class TestVersionCompare : public QObject
{
    Q_OBJECT
private slots:
    void isVersionLower_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<bool>("lower");
        QTest::newRow("minor as a number") << "1.2.0" << "1.10.0" << true;
        QTest::newRow("patch below") << "1.9.9" << "1.10.0" << true;
        QTest::newRow("missing part is 0") << "1.2" << "1.2.0" << false;
        QTest::newRow("fourth part ignored") << "1.2.3" << "1.2.3.1" << false;
        QTest::newRow("major above") << "2.0.0" << "1.9.9" << false;
        QTest::newRow("empty minimum") << "1.0.0" << "" << false;
        QTest::newRow("empty current") << "" << "1.0.0" << false;
        // Read as a plain 1.0.1 this minimum would be higher and give true, so the row pins that a
        // version that does not parse never reports "lower".
        QTest::newRow("not a number") << "1.0.0" << "1.0.1-beta" << false;
        QTest::newRow("equal") << "1.0.0" << "1.0.0" << false;
        QTest::newRow("short current below") << "0.9" << "1.0.0" << true;
        QTest::newRow("empty part") << "1..0" << "2.0.0" << false;
    }

    void isVersionLower()
    {
        QFETCH(QString, current);
        QFETCH(QString, minimum);
        QFETCH(bool, lower);
        // The leading :: reaches the free function; the bare name would find this slot, which
        // takes no arguments.
        QCOMPARE(::isVersionLower(current, minimum), lower);
    }
};

QTEST_GUILESS_MAIN(TestVersionCompare)
#include "tst_version_compare.moc"
