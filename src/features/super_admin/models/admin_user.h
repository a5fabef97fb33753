#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// What a store account reports of its use of the app.
struct UserActivity
{
    std::optional<QDateTime> lastActiveAt;
    std::optional<QString> appVersion;
    std::optional<QString> platform;

    static UserActivity fromMap(const QVariantMap& map);
    // "Never", "Just now", "5m ago", "3h ago", "6d ago", "2w ago", as seen at `now`.
    QString lastActiveAgo(const QDateTime& now) const;
    bool isActiveToday(const QDateTime& now) const;
};

// The operator's view of one store account ("users/{id}").
struct AdminUser
{
    QString id;
    QString email;
    QString shopName = QStringLiteral("Unknown Shop");
    QString ownerName = QStringLiteral("Unknown");
    std::optional<QString> phone;
    std::optional<QString> address;
    std::optional<QString> gstNumber;
    std::optional<QDateTime> createdAt;
    UserActivity activity;
    QString status = QStringLiteral("active");

    // From the console functions' wire form (timestamps in milliseconds).
    static AdminUser fromWire(const QVariantMap& map);
    static QList<AdminUser> listFromWire(const QVariantList& list);

    bool isStoreActive() const { return status == QLatin1String("active"); }
    int daysSinceRegistration(const QDateTime& now) const;
    // The avatar's letter: the shop name's first, upper-cased, or "?".
    static QString initialOf(const QString& text);
};

// The console's figures.
struct AdminStats
{
    qint64 totalUsers = 0;
    qint64 activeToday = 0;
    qint64 activeThisWeek = 0;
    qint64 activeThisMonth = 0;
    qint64 newToday = 0;
    qint64 newThisWeek = 0;
    qint64 activeInRange = 0;
    qint64 newInRange = 0;

    static AdminStats fromWire(const QVariantMap& map);
    // The accounts registered from the start of `start`'s day to the end of `end`'s day, and
    // those of them also active in it.
    static AdminStats fromUsersInRange(const QList<AdminUser>& accounts, const QDate& start, const QDate& end);

    friend bool operator==(const AdminStats&, const AdminStats&) = default;
};

// A period of whole local days.
struct DayRange
{
    QDate start;
    QDate end;

    // Local midnight of the start, and of the day after the end.
    QDateTime from() const { return start.startOfDay(); }
    QDateTime to() const { return end.addDays(1).startOfDay(); }

    friend bool operator==(const DayRange&, const DayRange&) = default;
};
