/*
 * Holds the value, id and path helpers of the seed and the run object that its steps write
 * through. The constructor fixes the clock values once, and the dates of the steps are counted
 * from them, so one run stays consistent however long it takes.
 */
#include "core/data/demo/seed/seed_run.h"

#include "core/data/demo/seed/demo_menu.h"

#include <QDateTime>

#include <cmath>

namespace DemoSeed {

QString storeId()
{
    return QStringLiteral("demo_restaurant");
}

QString storePath()
{
    return QStringLiteral("users/demo_restaurant");
}

QVariant whole(qint64 value)
{
    return QVariant::fromValue<qint64>(value);
}

QVariant real(double value)
{
    return QVariant(value);
}

// A valid variant that holds nullptr, unlike a default-constructed QVariant, which is invalid.
QVariant null()
{
    return QVariant::fromValue(nullptr);
}

QString id(const QString& prefix, qint64 index)
{
    return prefix + QLatin1Char('_') + QStringLiteral("%1").arg(index + 1, 4, 10, QLatin1Char('0'));
}

double money(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}

QString phone(qint64 number)
{
    return QStringLiteral("000") + QStringLiteral("%1").arg(number, 7, 10, QLatin1Char('0'));
}

// Customers 0 to 199 take numbers 1000 to 1199, clear of the staff's, which begin at 2000.
QString customerPhone(int customer)
{
    return phone(customer + 1000);
}

SeedRun::SeedRun(Timestamp now, const QTimeZone& zone, QStringList staffPinHashes, StaffMemberRecord memberOf)
    : m_now(now.microsecondsSinceEpoch()),
      m_zone(zone),
      m_staffPinHashes(std::move(staffPinHashes)),
      m_memberOf(std::move(memberOf))
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(now.millisecondsSinceEpoch(), m_zone);
    m_today = QDateTime(local.date(), QTime(0, 0), m_zone).toMSecsSinceEpoch() * 1000;
    // 18144000 seconds are 210 days. The menu is built from this value, so it has to be set first.
    m_start = m_now - Q_INT64_C(18144000) * 1000000;
    products = menuProducts(m_start);
}

qint64 SeedRun::monthStart(int monthsBack) const
{
    const QDate today = QDateTime::fromMSecsSinceEpoch(m_today / 1000, m_zone).date();
    // Counting from day 1 keeps addMonths() from shortening a 31st, and it crosses years: three
    // months back from March is December.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-monthsBack);
    return QDateTime(first, QTime(0, 0), m_zone).toMSecsSinceEpoch() * 1000;
}

QVariant SeedRun::ts(qint64 micros)
{
    return QVariant::fromValue(Timestamp::fromMicroseconds(micros));
}

QString SeedRun::date(qint64 micros) const
{
    // Rounds down before 1970 too; plain division would turn -1 microsecond into 0 and so into the
    // next day.
    const qint64 millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
    return QDateTime::fromMSecsSinceEpoch(millis, m_zone).date().toString(QStringLiteral("yyyy-MM-dd"));
}

QVariantMap SeedRun::dated(qint64 index) const
{
    const QVariant at = ts(past(index % 180 + 1));
    return {{QStringLiteral("createdAt"), at}, {QStringLiteral("updatedAt"), at}};
}

QString SeedRun::path(const QString& collection, const QString& documentId)
{
    return storePath() + QLatin1Char('/') + collection + QLatin1Char('/') + documentId;
}

// The collection name is also the id prefix, so index 0 of "staff" is stored as staff/staff_0001
// below the store.
void SeedRun::put(const QString& collection, qint64 index, QVariantMap document)
{
    m_documents.put(path(collection, id(collection, index)), std::move(document));
}

void SeedRun::putPath(const QString& path, QVariantMap document)
{
    m_documents.put(path, std::move(document));
}

QVariantMap* SeedRun::find(const QString& collection, const QString& documentId)
{
    return m_documents.find(path(collection, documentId));
}

}  // namespace DemoSeed
