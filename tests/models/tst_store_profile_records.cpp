#include "models/theme_settings_model.h"
#include "models/user_model.h"
#include "support/fake_clock.h"
#include "support/gadget_property.h"

#include <QTest>

namespace {
const Timestamp kProfileMoment = *Timestamp::fromIsoString("2026-03-05T10:20:30.123456Z");
const Timestamp kProfileLater = *Timestamp::fromIsoString("2026-04-01T08:00:00.000001Z");

UserModel fullProfile()
{
    UserModel u;
    u.id = "store_1";
    u.shopName = "Annapurna";
    u.ownerName = "Lakshmi";
    u.phone = "9876543210";
    u.email = "owner@example.com";
    u.address = "MG Road";
    u.gstNumber = "29ABCDE1234F1Z5";
    u.shopLogoPath = "https://img/logo.png";
    u.menuHeroImagePath = "https://img/hero.png";
    u.profileImagePath = "https://img/me.png";
    u.photoUrl = "https://id/photo.png";
    u.upiId = "annapurna@upi";
    u.currency = "USD";
    u.timezone = "Asia/Dubai";
    u.settings.language = "te";
    u.settings.darkMode = true;
    u.settings.printerAddress = "usb://printer";
    u.settings.taxRate = 12.5;
    u.settings.gstEnabled = false;
    u.settings.receiptFooter = "Visit again";
    u.phoneVerified = true;
    u.emailVerified = true;
    u.phoneVerifiedAt = kProfileMoment;
    u.consentVersion = "2";
    u.createdAt = kProfileMoment;
    u.updatedAt = kProfileLater;
    return u;
}

UserModel plainProfile()
{
    UserModel u;
    u.id = "store_2";
    u.shopName = "Chai Point";
    u.createdAt = kProfileMoment;
    return u;
}

const QStringList kProfileKeys{"shopName", "ownerName", "phone", "email", "address", "gstNumber", "shopLogoPath",
                               "menuHeroImagePath", "profileImagePath", "photoUrl", "upiId", "currency",
                               "timezone", "settings", "phoneVerified", "emailVerified", "phoneVerifiedAt",
                               "consentVersion", "createdAt", "updatedAt"};
const QStringList kSettingsKeys{"language", "darkMode", "autoPrint", "printPreview", "soundEnabled",
                                "notificationsEnabled", "lowStockAlerts", "dailySummary", "printerAddress",
                                "billSize", "gstEnabled", "taxRate", "receiptFooter"};

QStringList sortedProfileKeys(QStringList keys)
{
    keys.sort();
    return keys;
}
}

class TestStoreProfileRecords : public QObject
{
    Q_OBJECT
private slots:
    void profileRoundTrip_data()
    {
        QTest::addColumn<UserModel>("profile");
        QTest::newRow("every field") << fullProfile();
        QTest::newRow("only required fields") << plainProfile();
    }

    void profileRoundTrip()
    {
        QFETCH(UserModel, profile);
        const QVariantMap doc = profile.toFirestore();
        QCOMPARE(doc.keys(), sortedProfileKeys(kProfileKeys));
        QCOMPARE(doc["settings"].toMap().keys(), sortedProfileKeys(kSettingsKeys));
        QCOMPARE(doc["createdAt"].value<Timestamp>(), profile.createdAt);
        const auto back = UserModel::fromFirestore(profile.id, doc);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(*back, profile);
    }

    void absentOptionalsAreWrittenAsNull()
    {
        const QVariantMap doc = plainProfile().toFirestore();
        for (const char* key : {"email", "address", "gstNumber", "upiId", "phoneVerifiedAt", "consentVersion",
                                "updatedAt"}) {
            QVERIFY2(doc.contains(key) && doc[key].isNull(), key);
        }
        QVERIFY(doc["settings"].toMap()["printerAddress"].isNull());
        QCOMPARE(doc["settings"].toMap()["taxRate"].metaType().id(), QMetaType::Double);
    }

    void profileWithOnlyShopName()
    {
        FakeClock clock(kProfileMoment);
        const auto u = UserModel::fromFirestore("s", QVariantMap{{"shopName", "Dhaba"}}, clock);
        QVERIFY2(u.ok(), qPrintable(u.error()));
        QCOMPARE(u->id, QString("s"));
        QCOMPARE(u->shopName, QString("Dhaba"));
        QCOMPARE(u->ownerName, QString());
        QCOMPARE(u->phone, QString());
        QCOMPARE(u->currency, QString("INR"));
        QCOMPARE(u->timezone, QString("Asia/Kolkata"));
        QVERIFY(!u->phoneVerified && !u->emailVerified);
        QCOMPARE(u->settings, UserSettings());
        QCOMPARE(u->createdAt, kProfileMoment);
        QVERIFY(!u->email && !u->updatedAt && !u->phoneVerifiedAt);
    }

    void settingsDefaults()
    {
        const auto s = UserSettings::fromMap(QVariantMap());
        QVERIFY(s.ok());
        QCOMPARE(s->language, QString("hi"));
        QVERIFY(!s->darkMode && !s->autoPrint);
        QVERIFY(s->printPreview && s->soundEnabled && s->notificationsEnabled && s->lowStockAlerts
                && s->dailySummary && s->gstEnabled);
        QVERIFY(!s->printerAddress);
        QCOMPARE(s->billSize, QString("58mm"));
        QCOMPARE(s->taxRate, 5.0);
        QCOMPARE(s->receiptFooter, QString("Thank you for shopping!"));
    }

    void readRules_data()
    {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("integer tax rate as real")
            << QVariantMap{{"settings", QVariantMap{{"taxRate", qint64(18)}}}} << "settings.taxRate" << QVariant(18.0);
        QTest::newRow("settings without tax rate")
            << QVariantMap{{"settings", QVariantMap{{"gstEnabled", false}}}} << "settings.taxRate" << QVariant(5.0);
        QTest::newRow("null settings") << QVariantMap{{"settings", QVariant::fromValue(nullptr)}}
                                       << "settings.receiptFooter" << QVariant("Thank you for shopping!");
        QTest::newRow("null createdAt is the time of reading")
            << QVariantMap{{"createdAt", QVariant::fromValue(nullptr)}} << "createdAt" << QVariant::fromValue(kProfileMoment);
        QTest::newRow("null currency") << QVariantMap{{"currency", QVariant::fromValue(nullptr)}} << "currency"
                                       << QVariant("INR");
    }

    void readRules()
    {
        QFETCH(QVariantMap, doc);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        FakeClock clock(kProfileMoment);
        const auto u = UserModel::fromFirestore("s", doc, clock);
        QVERIFY2(u.ok(), qPrintable(u.error()));
        const QVariant got = field.startsWith("settings.")
            ? gadgetProperty(u->settings, field.mid(9))
            : gadgetProperty(u.value(), field);
        QCOMPARE(got, expected);
    }

    void wrongKindFails_data()
    {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("message");
        QTest::newRow("text createdAt") << QVariantMap{{"createdAt", "2026-03-05"}}
                                        << "Type error in \"createdAt\": expected a timestamp, found text";
        QTest::newRow("number for a text") << QVariantMap{{"shopName", qint64(7)}}
                                           << "Type error in \"shopName\": expected text, found an integer";
        QTest::newRow("text flag") << QVariantMap{{"phoneVerified", "true"}}
                                   << "Type error in \"phoneVerified\": expected a boolean, found text";
        QTest::newRow("settings not a map") << QVariantMap{{"settings", QVariantList()}}
                                            << "Type error in \"settings\": expected a map, found a list";
        QTest::newRow("text tax rate") << QVariantMap{{"settings", QVariantMap{{"taxRate", "5"}}}}
                                       << "Type error in \"settings.taxRate\": expected a number, found text";
        QTest::newRow("first error wins")
            << QVariantMap{{"ownerName", true}, {"settings", QVariantMap{{"gstEnabled", "yes"}}}}
            << "Type error in \"ownerName\": expected text, found a boolean";
    }

    void wrongKindFails()
    {
        QFETCH(QVariantMap, doc);
        QFETCH(QString, message);
        const auto u = UserModel::fromFirestore("s", doc);
        QVERIFY(!u.ok());
        QCOMPARE(u.error(), message);
    }

    void profileCopyWith()
    {
        FakeClock clock(kProfileLater);
        const UserModel before = fullProfile();
        const UserModel renamed = before.copyWith({.shopName = "Annapurna Express"}, clock);
        UserModel expected = before;
        expected.shopName = "Annapurna Express";
        expected.updatedAt = kProfileLater;
        QCOMPARE(renamed, expected);

        UserModel plain = plainProfile();
        const UserModel changed = plain.copyWith(
            {.email = "new@example.com", .settings = plain.settings.copyWith("Bye", 18), .phoneVerified = true},
            clock);
        QCOMPARE(changed.email, std::optional<QString>("new@example.com"));
        QCOMPARE(changed.settings.receiptFooter, QString("Bye"));
        QCOMPARE(changed.settings.taxRate, 18.0);
        QCOMPARE(changed.settings.billSize, QString("58mm"));
        QVERIFY(changed.phoneVerified);
        QCOMPARE(changed.createdAt, kProfileMoment);
        QCOMPARE(changed.updatedAt, std::optional<Timestamp>(kProfileLater));
        // Nothing given clears nothing.
        QCOMPARE(changed.copyWith({}, clock).email, changed.email);
    }

    void themeRoundTrip()
    {
        ThemeSettingsModel t;
        t.primaryColorHex = "#3B82F6";
        t.fontFamily = "Noto Sans";
        t.fontSizeScale = 1.25;
        t.useDarkMode = true;
        t.useSystemTheme = true;
        const QVariantMap json = t.toJson();
        QCOMPARE(json.keys(), sortedProfileKeys({"primaryColorHex", "fontFamily", "fontSizeScale", "useDarkMode",
                                      "useSystemTheme"}));
        QCOMPARE(json["fontSizeScale"].metaType().id(), QMetaType::Double);
        const auto back = ThemeSettingsModel::fromJson(json);
        QVERIFY(back.ok());
        QCOMPARE(*back, t);
    }

    void themeDefaults()
    {
        const auto t = ThemeSettingsModel::fromJson(QVariantMap());
        QVERIFY(t.ok());
        QCOMPARE(*t, ThemeSettingsModel());
        QCOMPARE(t->primaryColorHex, QString("#10B981"));
        QCOMPARE(t->fontFamily, QString("Inter"));
        QCOMPARE(t->fontSizeScale, 1.0);
        QVERIFY(!t->useDarkMode && !t->useSystemTheme);
        const auto integerScale = ThemeSettingsModel::fromJson({{"fontSizeScale", qint64(1)}});
        QVERIFY(integerScale.ok());
        QCOMPARE(integerScale->fontSizeScale, 1.0);
        const auto textScale = ThemeSettingsModel::fromJson({{"fontSizeScale", "1.2"}});
        QCOMPARE(textScale.error(), QString("Type error in \"fontSizeScale\": expected a number, found text"));
    }

    void themeCopyWith()
    {
        const ThemeSettingsModel t;
        const ThemeSettingsModel dark = t.copyWith({.fontSizeScale = 3.0, .useDarkMode = true});
        QCOMPARE(dark.fontSizeScale, 3.0);
        QVERIFY(dark.useDarkMode);
        QCOMPARE(dark.primaryColorHex, t.primaryColorHex);
        QCOMPARE(dark.copyWith({}), dark);
    }

    void primaryColor_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<quint32>("argb");
        QTest::newRow("six digits are opaque") << "#3B82F6" << 0xFF3B82F6u;
        QTest::newRow("lower case") << "#3b82f6" << 0xFF3B82F6u;
        QTest::newRow("eight digits keep alpha") << "#80FF0000" << 0x80FF0000u;
        QTest::newRow("no hash") << "10B981" << 0xFF10B981u;
        QTest::newRow("hash in the middle") << "3B8#2F6" << 0xFF3B82F6u;
        QTest::newRow("only the first hash goes") << "#3B#82F6" << 0xFF10B981u;
        QTest::newRow("letter that is no digit") << "#3G82F6" << 0xFF10B981u;
        QTest::newRow("too large for 64 bits") << "#FFFFFFFFFFFFFFFF" << 0xFF10B981u;
        QTest::newRow("empty is FF") << "" << 0x000000FFu;
    }

    void primaryColor()
    {
        QFETCH(QString, hex);
        QFETCH(quint32, argb);
        ThemeSettingsModel t;
        t.primaryColorHex = hex;
        QCOMPARE(t.primaryColor().rgba(), argb);
    }
};

QTEST_GUILESS_MAIN(TestStoreProfileRecords)
#include "tst_store_profile_records.moc"
