#include "features/hotels/models/hotel_info.h"
#include "support/enum_texts.h"
#include "support/fake_clock.h"

#include <QTest>

class TestHotelInfo : public QObject
{
    Q_OBJECT
private slots:
    void storedNames()
    {
        QCOMPARE(enumNames<HotelStatus>(), (QStringList{"active", "suspended", "archived"}));
    }

    void statusFromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<HotelStatus>("status");
        QTest::newRow("active") << "active" << HotelStatus::active;
        QTest::newRow("suspended") << "suspended" << HotelStatus::suspended;
        QTest::newRow("inactive") << "inactive" << HotelStatus::suspended;
        QTest::newRow("locked, padded and capitalised") << "  Locked " << HotelStatus::suspended;
        QTest::newRow("archived in capitals") << "ARCHIVED" << HotelStatus::archived;
        QTest::newRow("other text") << "closed" << HotelStatus::active;
        QTest::newRow("empty") << "" << HotelStatus::active;
    }

    void statusFromString()
    {
        QFETCH(QString, text);
        QFETCH(HotelStatus, status);
        QCOMPARE(enumFromString<HotelStatus>(text), status);
    }

    void roleLabel_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QVariant>("customRoleName");
        QTest::addColumn<QString>("label");
        QTest::newRow("manager") << "manager" << QVariant() << "Manager";
        QTest::newRow("custom with a name") << "custom" << QVariant("Head Chef") << "Head Chef";
        QTest::newRow("custom with an empty name") << "custom" << QVariant("") << "Custom";
        QTest::newRow("empty role") << "" << QVariant() << "Member";
    }

    void roleLabel()
    {
        HotelInfo info;
        QFETCH(QString, role);
        info.role = role;
        QFETCH(QVariant, customRoleName);
        if (customRoleName.isValid())
            info.customRoleName = customRoleName.toString();
        QFETCH(QString, label);
        QCOMPARE(info.roleLabel(), label);
    }

    void readsWithDefaults()
    {
        FakeClock clock;
        const ReadResult<HotelInfo> read = HotelInfo::fromFirestore("s1", {{"name", "Spice Route"}, {"id", "ignored"}}, clock);
        QVERIFY(read);
        QCOMPARE(read->id, QStringLiteral("s1"));
        QCOMPARE(read->role, QStringLiteral("owner"));
        QVERIFY(read->isOwner());
        QCOMPARE(read->status, HotelStatus::active);
        QCOMPARE(read->createdAt, clock.now());
        QVERIFY(!read->customRoleName);
    }

    void aCreationTimeThatIsNotATimestampIsAReadError()
    {
        QVERIFY(!HotelInfo::fromFirestore("s1", {{"createdAt", "yesterday"}}));
    }

    void writesWithoutAnAbsentCustomRole()
    {
        HotelInfo info;
        info.id = "s1";
        info.name = "Spice Route";
        info.slug = "spice-route";
        info.role = "manager";
        info.status = HotelStatus::suspended;
        info.createdAt = Timestamp::fromMilliseconds(5000);
        const QVariantMap stored = info.toFirestore();
        QCOMPARE(stored.keys(), (QStringList{"createdAt", "name", "role", "slug", "status"}));
        QCOMPARE(stored.value("status"), QVariant("suspended"));
        QCOMPARE(stored.value("createdAt").value<Timestamp>(), info.createdAt);
        info.customRoleName = "Head Chef";
        QCOMPARE(info.toFirestore().value("customRoleName"), QVariant("Head Chef"));
        QCOMPARE(HotelInfo::fromFirestore("s1", info.toFirestore()).value(), info);
    }
};

QTEST_APPLESS_MAIN(TestHotelInfo)
#include "tst_hotel_info.moc"
