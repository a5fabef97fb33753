#pragma once
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

class ActiveStoreManager;
class AppDatabase;

// A figure under a key (a day, a payment method's or an order type's label, an hour), in the
// order its key was first met walking the period's documents oldest first.
struct ReportAmount
{
    QString key;
    double amount = 0;
    friend bool operator==(const ReportAmount&, const ReportAmount&) = default;
};

struct ReportCount
{
    QString key;
    qint64 count = 0;
    friend bool operator==(const ReportCount&, const ReportCount&) = default;
};

struct HourCount
{
    int hour = 0;
    qint64 count = 0;
    friend bool operator==(const HourCount&, const HourCount&) = default;
};

struct ProductSales
{
    QString name;
    qint64 quantity = 0;
    double revenue = 0;
};

struct WaiterSales
{
    QString name;
    qint64 billCount = 0;
    double totalRevenue = 0;
};

// Read-only queries over the active store's bills and orders of a half-open period
// (start ≤ createdAt < end), each reading every document of the period in the database in use
// and grouping in memory. A failed read or an unreadable document fails the whole query.
class AdvancedReportsService
{
public:
    AdvancedReportsService(const AppDatabase& database, const ActiveStoreManager& store)
        : m_database(database), m_store(store) {}

    QCoro::Task<QList<ReportAmount>> dailyRevenue(QDateTime start, QDateTime end) const;
    QCoro::Task<QList<ReportAmount>> revenueByPaymentMethod(QDateTime start, QDateTime end) const;
    // The best sellers by quantity, highest first; lines are merged by their name as stored.
    QCoro::Task<QList<ProductSales>> topProducts(QDateTime start, QDateTime end, int limit = 10) const;
    // One record per waiter name ("Unknown" for none), highest revenue first.
    QCoro::Task<QList<WaiterSales>> waiterPerformance(QDateTime start, QDateTime end) const;
    // Hours of the day in local time; hours without orders are absent.
    QCoro::Task<QList<HourCount>> hourlyOrderCounts(QDateTime start, QDateTime end) const;
    QCoro::Task<QList<ReportCount>> orderTypeDistribution(QDateTime start, QDateTime end) const;

private:
    const AppDatabase& m_database;
    const ActiveStoreManager& m_store;
};
