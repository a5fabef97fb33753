#pragma once
#include "core/data/db/timestamp.h"
#include "core/data/demo/seed/seed_documents.h"
#include "core/data/demo/seed/staff_member_record.h"
#include "models/product_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>

#include <array>
#include <optional>

namespace DemoSeed {

inline constexpr qint64 kMinute = Q_INT64_C(60000000);
inline constexpr qint64 kHour = 60 * kMinute;
inline constexpr qint64 kDay = 24 * kHour;

inline constexpr int kCustomers = 200;
inline constexpr int kLoyaltyCustomers = 150;
inline constexpr int kSales = 2000;
inline constexpr int kVendors = 40;
inline constexpr int kIngredients = 100;
inline constexpr int kStaff = 30;

QString storeId();    // "demo_restaurant"
QString storePath();  // "users/demo_restaurant"

// Values of the kinds the databases keep apart.
QVariant whole(qint64 value);
QVariant real(double value);
QVariant null();

// prefix_0001 from the zero-based index; five digits and more are written in full.
QString id(const QString& prefix, qint64 index);
// Rounded to whole paise, halves away from zero.
double money(double amount);
// A ten-digit text that is never a reachable number.
QString phone(qint64 number);
QString customerPhone(int customer);

// What later steps need to know of a generated sale.
struct SaleFacts
{
    QString billId;
    qint64 time = 0;
    QString date;
    double total = 0;
    QString paymentMethod;
    QString cashierId;
    int customer = 0;
    QString firstItemName;
};

// Cash takings by calendar date, read back from the generated bills, repayments and expenses so
// that every register reconciles with the documents beside it.
struct CashBook
{
    QHash<QString, double> sales;
    QHash<QString, double> repayments;
    QHash<QString, double> expenses;
};

// One run of the seed: its clock values, the document set it fills and the running totals the
// steps hand to each other. Nothing of it outlives the run.
class SeedRun
{
public:
    SeedRun(Timestamp now, const QTimeZone& zone, QStringList staffPinHashes, StaffMemberRecord memberOf);

    qint64 now() const { return m_now; }
    qint64 today() const { return m_today; }
    qint64 start() const { return m_start; }
    const QTimeZone& zone() const { return m_zone; }
    // Local midnight less whole 24-hour days.
    qint64 past(qint64 days) const { return m_today - days * kDay; }
    // Midnight of the first day of the month `monthsBack` months before now's month.
    qint64 monthStart(int monthsBack) const;

    static QVariant ts(qint64 micros);
    // The calendar date of the instant in the run's zone, "YYYY-MM-DD".
    QString date(qint64 micros) const;
    // "createdAt" and "updatedAt" at past(i mod 180 + 1).
    QVariantMap dated(qint64 index) const;

    // Stores the document as index of a collection of the store.
    void put(const QString& collection, qint64 index, QVariantMap document);
    void putPath(const QString& path, QVariantMap document);
    static QString path(const QString& collection, const QString& documentId);
    QVariantMap* find(const QString& collection, const QString& documentId);

    SeedDocuments& documents() { return m_documents; }
    const QStringList& staffPinHashes() const { return m_staffPinHashes; }
    const StaffMemberRecord& memberOf() const { return m_memberOf; }

    // The menu, kept for the run: later steps pick products by index.
    QList<ProductModel> products;

    // Running totals.
    std::array<double, kCustomers> creditBalance{};
    std::array<std::optional<qint64>, kCustomers> lastTransaction{};
    std::array<qint64, kLoyaltyCustomers> loyaltyPoints{};
    std::array<double, kLoyaltyCustomers> lifetimeSpend{};
    std::array<qint64, kLoyaltyCustomers> visits{};
    std::array<std::optional<qint64>, kLoyaltyCustomers> lastVisit{};
    QList<SaleFacts> sales;
    std::array<double, kVendors> vendorOutstanding{};
    std::array<double, kIngredients> purchasedQuantity{};
    std::array<double, kIngredients> wastedQuantity{};
    std::optional<CashBook> cashBook;

private:
    qint64 m_now;
    qint64 m_today;
    qint64 m_start;
    QTimeZone m_zone;
    QStringList m_staffPinHashes;
    StaffMemberRecord m_memberOf;
    SeedDocuments m_documents;
};

}  // namespace DemoSeed
