// The colour tokens after a new primary colour, the width bands, the amount field's filter,
// the image source rules and the sync display's texts.
#include "core/design/app_colors.h"
#include "core/design/responsive_helper.h"
#include "core/widgets/currency_input.h"
#include "core/widgets/image_sources.h"
#include "core/widgets/sync_display.h"

#include <QTest>

class TestDesignTokens : public QObject
{
    Q_OBJECT
private slots:
    void initialColours()
    {
        AppColors colors(nullptr);
        QCOMPARE(colors.primary().rgba(), 0xFF10B981u);
        QCOMPARE(colors.primaryDark().rgba(), 0xFF059669u);
        QCOMPARE(colors.primaryBg().rgba(), 0xFFECFDF5u);
        QCOMPARE(colors.secondary(), colors.primary());
        QCOMPARE(colors.secondaryDark(), colors.primaryDark());
        QCOMPARE(colors.successGradientStart(), colors.secondary());
        QCOMPARE(colors.successGradientEnd(), colors.secondaryDark());
    }

    void updatePrimary_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("darkLightness");
        QTest::newRow("indigo") << QColor(0x63, 0x66, 0xF1) << QColor(0x63, 0x66, 0xF1).lightnessF() - 0.1;
        QTest::newRow("red") << QColor(0xEF, 0x44, 0x44) << QColor(0xEF, 0x44, 0x44).lightnessF() - 0.1;
        QTest::newRow("white") << QColor(Qt::white) << 0.9;
        QTest::newRow("grey") << QColor(0x80, 0x80, 0x80) << QColor(0x80, 0x80, 0x80).lightnessF() - 0.1;
        QTest::newRow("lightness exactly 0.1") << QColor::fromHslF(0.5, 1.0, 0.1) << 0.0;
        QTest::newRow("very dark") << QColor(0x10, 0x05, 0x05) << 0.0;
        QTest::newRow("black") << QColor(Qt::black) << 0.0;
    }
    void updatePrimary()
    {
        QFETCH(QColor, colour);
        QFETCH(double, darkLightness);
        AppColors colors(nullptr);
        int changes = 0;
        connect(&colors, &AppColors::changed, this, [&] { ++changes; });
        colors.updatePrimary(colour);

        QCOMPARE(changes, 1);
        QCOMPARE(colors.primary().rgb(), colour.rgb());
        QVERIFY(qAbs(colors.primaryDark().lightnessF() - darkLightness) < 0.01);
        QCOMPARE(colors.primaryDark().alpha(), 255);
        if (darkLightness == 0.0)
            QCOMPARE(colors.primaryDark().rgb(), QColor(Qt::black).rgb());
        else if (colour.hslSaturationF() > 0)
            QVERIFY(qAbs(colors.primaryDark().hslHueF() - colour.hslHueF()) < 0.01);
        // Exactly the colour's red, green and blue at opacity 0.08.
        QCOMPARE(colors.primaryBg().red(), colour.red());
        QCOMPARE(colors.primaryBg().green(), colour.green());
        QCOMPARE(colors.primaryBg().blue(), colour.blue());
        QVERIFY(qAbs(colors.primaryBg().alphaF() - 0.08) < 0.003);
        QCOMPARE(colors.secondary(), colors.primary());
        QCOMPARE(colors.secondaryDark(), colors.primaryDark());
        QCOMPARE(colors.successGradientStart(), colors.primary());
        QCOMPARE(colors.successGradientEnd(), colors.primaryDark());
    }

    void deviceTypes_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("type");
        QTest::newRow("0") << 0.0 << int(ResponsiveHelper::mobile);
        QTest::newRow("599.9") << 599.9 << int(ResponsiveHelper::mobile);
        QTest::newRow("600") << 600.0 << int(ResponsiveHelper::tablet);
        QTest::newRow("1023") << 1023.0 << int(ResponsiveHelper::tablet);
        QTest::newRow("1024") << 1024.0 << int(ResponsiveHelper::desktop);
        QTest::newRow("1919") << 1919.0 << int(ResponsiveHelper::desktop);
        QTest::newRow("1920") << 1920.0 << int(ResponsiveHelper::desktopLarge);
    }
    void deviceTypes()
    {
        QFETCH(qreal, width);
        QFETCH(int, type);
        QCOMPARE(int(ResponsiveHelper::getDeviceType(width)), type);
        QCOMPARE(ResponsiveHelper::isMobile(width), type == ResponsiveHelper::mobile);
        QCOMPARE(ResponsiveHelper::isTablet(width), type == ResponsiveHelper::tablet);
        QCOMPARE(ResponsiveHelper::isDesktop(width), type >= ResponsiveHelper::desktop);
        QCOMPARE(ResponsiveHelper::isDesktopLarge(width), type == ResponsiveHelper::desktopLarge);
        QCOMPARE(ResponsiveHelper::sidebarWidth(width), QList<qreal>({0, 72, 220, 240})[type]);
        QCOMPARE(ResponsiveHelper::value(width, "m", "t", "d", "L").toString(), QStringList({"m", "t", "d", "L"})[type]);
    }

    void deviceTypeText()
    {
        QCOMPARE(ResponsiveHelper::deviceTypeText(ResponsiveHelper::desktopLarge), QStringLiteral("DeviceType.desktopLarge"));
        QCOMPARE(ResponsiveHelper::deviceTypeText(ResponsiveHelper::mobile), QStringLiteral("DeviceType.mobile"));
    }

    void widthBands_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("padding");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("spacing");
        QTest::addColumn<qreal>("modal");
        QTest::addColumn<qreal>("button");
        QTest::newRow("359") << 359.0 << 8.0 << 2 << 6.0 << 10.0 << 40.0;
        QTest::newRow("360") << 360.0 << 10.0 << 3 << 8.0 << 12.0 << 44.0;
        QTest::newRow("389") << 389.0 << 10.0 << 3 << 8.0 << 12.0 << 44.0;
        QTest::newRow("390") << 390.0 << 12.0 << 3 << 8.0 << 14.0 << 44.0;
        QTest::newRow("428") << 428.0 << 14.0 << 4 << 10.0 << 14.0 << 44.0;
        QTest::newRow("599") << 599.0 << 14.0 << 4 << 10.0 << 14.0 << 44.0;
        QTest::newRow("600") << 600.0 << 16.0 << 3 << 12.0 << 16.0 << 48.0;
        QTest::newRow("1000 panel") << 1000.0 << 16.0 << 3 << 12.0 << 16.0 << 48.0;
        QTest::newRow("1024") << 1024.0 << 20.0 << 4 << 12.0 << 16.0 << 48.0;
        QTest::newRow("1440") << 1440.0 << 20.0 << 5 << 12.0 << 16.0 << 48.0;
        QTest::newRow("1920") << 1920.0 << 24.0 << 6 << 12.0 << 16.0 << 48.0;
    }
    void widthBands()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, padding);
        QFETCH(int, columns);
        QFETCH(qreal, spacing);
        QFETCH(qreal, modal);
        QFETCH(qreal, button);
        QCOMPARE(ResponsiveHelper::pagePadding(width), padding);
        QCOMPARE(ResponsiveHelper::gridColumns(width), columns);
        QCOMPARE(ResponsiveHelper::spacing(width), spacing);
        QCOMPARE(ResponsiveHelper::modalPadding(width), modal);
        QCOMPARE(ResponsiveHelper::buttonHeight(width), button);
    }

    void currencyFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("whole") << "250" << "250";
        QTest::newRow("two decimals") << "12.34" << "12.34";
        QTest::newRow("third decimal dropped") << "12.345" << "12.34";
        QTest::newRow("trailing point") << "12." << "12.";
        QTest::newRow("leading point") << ".5" << ".5";
        QTest::newRow("second point") << "1.2.3" << "1.2";
        QTest::newRow("letter first") << "a12" << "";
        QTest::newRow("letter after digits") << "12a" << "12";
        QTest::newRow("comma ends it") << "1,000" << "1";
        QTest::newRow("minus") << "-5" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("devanagari digits") << "१२" << "";
    }
    void currencyFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(CurrencyInput::filter(typed), kept);
    }

    void imageSources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<int>("kind");
        QTest::newRow("empty") << "" << false << int(ImageSources::None);
        QTest::newRow("asset") << "assets/images/demo_shop_profile.png" << true << int(ImageSources::Asset);
        QTest::newRow("https") << "https://example.com/logo.png" << true << int(ImageSources::Network);
        QTest::newRow("http") << "http://example.com/a.jpg" << true << int(ImageSources::Network);
        QTest::newRow("bare name") << "logo.png" << false << int(ImageSources::LocalFile);
        QTest::newRow("local path") << "/home/me/logo.png" << false << int(ImageSources::LocalFile);
    }
    void imageSources()
    {
        QFETCH(QString, source);
        QFETCH(bool, supported);
        QFETCH(int, kind);
        QCOMPARE(ImageSources::supports(source), supported);
        QCOMPARE(int(ImageSources::kindOf(source)), kind);
    }

    void imageUrlsStayInTheDataFolder()
    {
        QVERIFY(ImageSources::urlFor("assets/../../etc/passwd").isEmpty());
        QVERIFY(ImageSources::urlFor("/no/such/file.png").isEmpty());
        const QUrl asset = ImageSources::urlFor("assets/images/demo_shop_profile.png");
        QVERIFY(asset.isLocalFile());
        QVERIFY(asset.toLocalFile().startsWith(ImageSources::dataFolder() + "/assets/"));
    }

    void syncTexts_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("strip");
        QTest::addColumn<QString>("total");
        QTest::newRow("online, nothing") << true << 0 << int(SyncDisplay::Synced) << ""
                                         << "You are offline — changes will sync when connected" << "All data synced to cloud";
        QTest::newRow("online, three") << true << 3 << int(SyncDisplay::Pending) << "3"
                                       << "You are offline — 3 changes will sync when connected" << "3 items not synced";
        QTest::newRow("offline, nothing") << false << 0 << int(SyncDisplay::Offline) << ""
                                          << "You are offline — changes will sync when connected" << "All data synced to cloud";
        QTest::newRow("offline, one") << false << 1 << int(SyncDisplay::Offline) << "1"
                                      << "You are offline — 1 change will sync when connected" << "1 item not synced";
        QTest::newRow("offline, twelve") << false << 12 << int(SyncDisplay::Offline) << "9+"
                                         << "You are offline — 12 changes will sync when connected" << "12 items not synced";
        QTest::newRow("nine") << true << 9 << int(SyncDisplay::Pending) << "9"
                              << "You are offline — 9 changes will sync when connected" << "9 items not synced";
        QTest::newRow("ten") << true << 10 << int(SyncDisplay::Pending) << "9+"
                             << "You are offline — 10 changes will sync when connected" << "10 items not synced";
    }
    void syncTexts()
    {
        QFETCH(bool, online);
        QFETCH(int, count);
        QFETCH(int, state);
        QFETCH(QString, badge);
        QFETCH(QString, strip);
        QFETCH(QString, total);
        QCOMPARE(int(SyncDisplay::indicatorState(online, count)), state);
        QCOMPARE(SyncDisplay::badgeText(count), badge);
        QCOMPARE(SyncDisplay::offlineText(count), strip);
        QCOMPARE(SyncDisplay::totalText(count), total);
    }

    void collectionNames_data()
    {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::newRow("products") << "products" << "Menu Items" << "restaurant_menu";
        QTest::newRow("bills") << "bills" << "Bills" << "receipt_long";
        QTest::newRow("customers") << "customers" << "Guests" << "restaurant";
        QTest::newRow("expenses") << "expenses" << "Expenses" << "account_balance_wallet";
        QTest::newRow("transactions") << "transactions" << "Transactions" << "swap_horiz";
        QTest::newRow("notifications") << "notifications" << "Notifications" << "notifications";
        QTest::newRow("unknown") << "vendors" << "vendors" << "folder";
    }
    void collectionNames()
    {
        QFETCH(QString, collection);
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QCOMPARE(SyncDisplay::collectionDisplayName(collection), name);
        QCOMPARE(SyncDisplay::collectionIcon(collection), icon);
    }
};

QTEST_GUILESS_MAIN(TestDesignTokens)
#include "tst_design_tokens.moc"
