#include "app/shell/web_header.h"

#include <QList>
#include <QStringList>
#include <utility>

namespace WebHeader {

bool isShown(const QString& location)
{
    for (const char* prefix : {"/billing", "/khata", "/products", "/bills", "/dashboard"})
        if (location.startsWith(QLatin1String(prefix)))
            return false;
    return true;
}

QString sectionCrumb(const QString& location)
{
    // The route or anything below it.
    static const QList<std::pair<QString, QString>> routes{
        {"/qr-menu", "QR Menu"},
        {"/ingredients", "Ingredients"},
        {"/combos", "Combos"},
        {"/daily-specials", "Daily Specials"},
        {"/cash-register", "Cash Register"},
        {"/shifts", "Shift Schedule"},
        {"/cleanliness", "Cleanliness Check"},
        {"/licenses", "Licenses & Permits"},
        {"/equipment", "Equipment"},
        {"/complaints", "Complaints"},
        {"/gst-export", "GST Report"},
        {"/reports/menu-performance", "Menu Performance"},
        {"/reports/weekly", "Weekly Revenue"},
        {"/reports/pnl", "Profit & Loss"},
        {"/reports/peak-hours", "Peak Hours"},
        {"/reports/item-sales", "Item Sales"},
        {"/reports/comparative", "Week Comparison"},
        {"/reports/feedback", "Feedback Report"},
    };
    for (const auto& [route, crumb] : routes)
        if (location == route || location.startsWith(route + QLatin1Char('/')))
            return crumb;

    // Plain prefixes, in order.
    static const QList<std::pair<QStringList, QString>> prefixes{
        {{"/my-profile", "/my-attendance", "/attendance"}, "My Profile"},
        {{"/vendors"}, "Vendors"},
        {{"/wastage"}, "Wastage"},
        {{"/coupons", "/offers"}, "Offers & Loyalty"},
        {{"/events"}, "Reservation & Events"},
        {{"/feedback"}, "QR Feedback"},
        {{"/reports"}, "Reports"},
        {{"/staff"}, "Staff"},
        {{"/tables"}, "Tables"},
        {{"/kitchen"}, "Kitchen"},
        {{"/orders"}, "Orders"},
        {{"/members", "/permissions"}, "Admin"},
        {{"/notifications"}, "Notifications"},
        {{"/support"}, "Help & Support"},
        {{"/settings"}, "Settings"},
    };
    for (const auto& [starts, crumb] : prefixes)
        for (const QString& start : starts)
            if (location.startsWith(start))
                return crumb;
    return QStringLiteral("Home");
}

QString unreadPillText(int count)
{
    if (count <= 0)
        return {};
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

}
