// The panel of a location, the listing order of the core panels, and the desktop header's
// visibility and crumb.
#include "app/shell/panel_navigation.h"
#include "app/shell/web_header.h"

#include <QTest>

class TestPanelNavigation : public QObject
{
    Q_OBJECT
private slots:
    void selectedCoreIndex_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("index");
        QTest::newRow("cash register") << "/cash-register" << -1;
        QTest::newRow("below cash register") << "/cash-register/s1" << -1;
        QTest::newRow("cash-registers is no child") << "/cash-registers" << 0;
        QTest::newRow("billing") << "/billing" << 0;
        QTest::newRow("bills after billing") << "/bills" << 4;
        QTest::newRow("khata") << "/khata" << 1;
        QTest::newRow("products") << "/products" << 2;
        QTest::newRow("dashboard") << "/dashboard" << 3;
        QTest::newRow("tables") << "/tables" << 5;
        QTest::newRow("orders") << "/orders" << 6;
        QTest::newRow("order detail") << "/orders/o1/bill" << 6;
        QTest::newRow("kitchen") << "/kitchen" << 7;
        QTest::newRow("staff") << "/staff" << 8;
        QTest::newRow("staff-login by prefix") << "/staff-login" << 8;
        QTest::newRow("shifts") << "/shifts" << 8;
        QTest::newRow("my profile") << "/my-profile" << 9;
        QTest::newRow("attendance") << "/attendance" << 9;
        QTest::newRow("my attendance") << "/my-attendance" << 9;
        QTest::newRow("settings theme") << "/settings/theme" << 10;
        QTest::newRow("hotels") << "/hotels" << 0;
        QTest::newRow("vendors") << "/vendors" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void selectedCoreIndex()
    {
        QFETCH(QString, location);
        QFETCH(int, index);
        QCOMPARE(PanelNavigation::selectedCoreIndex(location), index);
    }

    void orderedCoreIndices_data()
    {
        QTest::addColumn<QList<int>>("visible");
        QTest::addColumn<QList<int>>("ordered");
        QTest::newRow("table's case") << QList<int>{0, 1, 6, 9} << QList<int>{0, 9, 1};
        QTest::newRow("all ten") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << QList<int>{0, 2, 3, 4, 5, 7, 8, 9, 1};
        QTest::newRow("orders only") << QList<int>{6} << QList<int>{};
        QTest::newRow("none") << QList<int>{} << QList<int>{};
        QTest::newRow("unsorted input") << QList<int>{9, 2, 0} << QList<int>{0, 2, 9};
    }
    void orderedCoreIndices()
    {
        QFETCH(QList<int>, visible);
        QFETCH(QList<int>, ordered);
        QCOMPARE(PanelNavigation::orderedCoreIndices(visible), ordered);
    }

    void panelTable()
    {
        QStringList labels;
        for (const PanelEntry& entry : PanelNavigation::panels())
            labels << entry.label;
        QCOMPARE(labels, QStringList({"Walk-in", "Menu", "Dashboard", "Bills", "Tables", "Kitchen", "Staff",
                                      "My Profile", "Khata Ledger"}));
        QVERIFY(!PanelNavigation::entryFor(6));
        QVERIFY(!PanelNavigation::entryFor(10));
        QVERIFY(!PanelNavigation::entryFor(-1));
    }

    void crumbs_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("crumb");
        QTest::newRow("qr menu") << "/qr-menu" << "QR Menu";
        QTest::newRow("below cash register") << "/cash-register/s1" << "Cash Register";
        QTest::newRow("shifts") << "/shifts" << "Shift Schedule";
        QTest::newRow("gst") << "/gst-export" << "GST Report";
        QTest::newRow("weekly") << "/reports/weekly" << "Weekly Revenue";
        QTest::newRow("pnl") << "/reports/pnl" << "Profit & Loss";
        QTest::newRow("feedback report") << "/reports/feedback" << "Feedback Report";
        QTest::newRow("other report") << "/reports/monthly" << "Reports";
        QTest::newRow("reports") << "/reports" << "Reports";
        QTest::newRow("weekly-x is no child") << "/reports/weeklyx" << "Reports";
        QTest::newRow("licenses") << "/licenses" << "Licenses & Permits";
        QTest::newRow("my profile") << "/my-profile" << "My Profile";
        QTest::newRow("attendance") << "/attendance" << "My Profile";
        QTest::newRow("coupons") << "/coupons" << "Offers & Loyalty";
        QTest::newRow("offers") << "/offers" << "Offers & Loyalty";
        QTest::newRow("events") << "/events" << "Reservation & Events";
        QTest::newRow("feedback dashboard") << "/feedback-dashboard" << "QR Feedback";
        QTest::newRow("staff attendance detail") << "/staff/attendance-detail" << "Staff";
        QTest::newRow("tables") << "/tables" << "Tables";
        QTest::newRow("kitchen") << "/kitchen" << "Kitchen";
        QTest::newRow("orders new") << "/orders/new" << "Orders";
        QTest::newRow("members") << "/members/permissions" << "Admin";
        QTest::newRow("permissions") << "/permissions" << "Admin";
        QTest::newRow("notifications") << "/notifications" << "Notifications";
        QTest::newRow("support ticket") << "/support/t1" << "Help & Support";
        QTest::newRow("settings") << "/settings/general" << "Settings";
        QTest::newRow("vendors") << "/vendors" << "Vendors";
        QTest::newRow("wastage") << "/wastage" << "Wastage";
        QTest::newRow("unknown") << "/hotels" << "Home";
    }
    void crumbs()
    {
        QFETCH(QString, location);
        QFETCH(QString, crumb);
        QCOMPARE(WebHeader::sectionCrumb(location), crumb);
    }

    void headerShown_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("shown");
        QTest::newRow("billing") << "/billing" << false;
        QTest::newRow("khata") << "/khata" << false;
        QTest::newRow("products") << "/products" << false;
        QTest::newRow("bills") << "/bills" << false;
        QTest::newRow("dashboard") << "/dashboard" << false;
        QTest::newRow("tables") << "/tables" << true;
        QTest::newRow("vendors") << "/vendors" << true;
        QTest::newRow("notifications") << "/notifications" << true;
    }
    void headerShown()
    {
        QFETCH(QString, location);
        QFETCH(bool, shown);
        QCOMPARE(WebHeader::isShown(location), shown);
    }

    void unreadPill_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("pill");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("one") << 1 << "1";
        QTest::newRow("99") << 99 << "99";
        QTest::newRow("100") << 100 << "99+";
    }
    void unreadPill()
    {
        QFETCH(int, count);
        QFETCH(QString, pill);
        QCOMPARE(WebHeader::unreadPillText(count), pill);
    }
};

QTEST_GUILESS_MAIN(TestPanelNavigation)
#include "tst_panel_navigation.moc"
