/*
 * Builds each bill from its number alone, so that separate stores can be given the same bills
 * without keeping a list of them.
 */
#pragma once
#include "core/data/db/timestamp.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The bill the database benchmarks write: fourteen fields, three lines.
namespace BenchBill {

inline constexpr qint64 startMicros = 1767225600000000;   // 2026-01-01
// 64-bit, as n * minuteMicros outgrows an int early: bill 100 lies 6,000,000,000 microseconds
// after the first.
inline constexpr qint64 minuteMicros = 60000000;

inline QVariantMap bill(int n)
{
    QVariantList items;
    // Quantities 1, 2 and 3 at 240 make the subtotal of 1440 below; the tax of 72 brings the total
    // to 1512.
    for (int i = 0; i < 3; ++i)
        items.append(QVariantMap{{"productId", QStringLiteral("p%1").arg(i)}, {"name", "Paneer Tikka"},
                                 {"price", 240.0}, {"quantity", qint64(i + 1)}, {"unit", "pcs"}});
    return {{"billNumber", qint64(1000 + n)},
            {"createdAt", QVariant::fromValue(Timestamp::fromMicroseconds(startMicros + n * minuteMicros))},
            {"items", items},
            {"subtotal", 1440.0},
            {"tax", 72.0},
            {"discount", 0.0},
            {"total", 1512.0},
            {"paymentMode", "upi"},
            {"status", "paid"},
            {"customerName", "Asha Kumar"},
            {"customerPhone", "9876543210"},
            {"tableNumber", "T4"},
            {"staffId", "s1"},
            {"notes", ""}};
}

}
