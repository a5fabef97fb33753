/*
 * Totals a register's movements by direction, derives the balance from those totals, formats
 * amounts, and adjusts a movement list towards a wanted total. The adjustment works on a copy, so
 * the caller's list stays as it was.
 */
#include "features/staff/models/register_figures.h"

#include <cmath>

namespace {

double sumOf(const CashRegisterModel& reg, bool inflow)
{
    double sum = 0;
    for (const CashMovement& m : reg.movements) {
        if (m.isInflow == inflow)
            sum += m.amount;
    }
    return sum;
}

}  // namespace

double RegisterFigures::cashIn(const CashRegisterModel& reg)
{
    return sumOf(reg, true);
}

double RegisterFigures::expenses(const CashRegisterModel& reg)
{
    return sumOf(reg, false);
}

double RegisterFigures::counterBalance(const CashRegisterModel& reg)
{
    return reg.openingBalance + cashIn(reg) - expenses(reg);
}

QString RegisterFigures::currency(double amount)
{
    // Halves away from zero in paise, and never "-0.00".
    const double paise = std::round(amount * 100);
    // Rounding -0.004 * 100 gives negative zero, which compares equal to 0 and is replaced by a
    // plain 0.0.
    return QStringLiteral("Rs. ") + QString::number(paise == 0 ? 0.0 : paise / 100, 'f', 2);
}

QList<CashMovement> RegisterFigures::reconcileMovementTotal(const QList<CashMovement>& movements, MovementKind kind,
                                                            double target, const Timestamp& now)
{
    const bool inflow = kind == MovementKind::cashIn;
    QList<CashMovement> copy = movements;
    double current = 0;
    for (const CashMovement& m : copy) {
        if (m.isInflow == inflow)
            current += m.amount;
    }
    double difference = target - current;
    // A difference of exactly zero enters neither this branch nor the loop below, so the copy is
    // returned unchanged.
    if (difference > 0) {
        CashMovement adjustment;
        adjustment.amount = difference;
        adjustment.reason = inflow ? QStringLiteral("Cash in adjustment") : QStringLiteral("Expense adjustment");
        adjustment.isInflow = inflow;
        adjustment.timestamp = now;
        copy.append(adjustment);
        return copy;
    }
    // Going from the end also keeps the index right, since removeAt shifts only positions already
    // visited. With amounts 50, 30 and 40 and a target of 60, the difference is -60: the 40 is
    // removed, leaving -20, and the 30 shrinks to 10.
    for (qsizetype i = copy.size() - 1; i >= 0 && difference < 0; --i) {
        if (copy.at(i).isInflow != inflow)
            continue;
        // A movement of no amount or less gives nothing to take.
        const double reduce = std::max(0.0, std::min(copy.at(i).amount, -difference));
        // A movement used up is removed instead of staying at zero. One that was already zero goes
        // too when the loop meets it, while one below zero stays.
        if (copy.at(i).amount - reduce != 0)
            copy[i].amount -= reduce;
        else
            copy.removeAt(i);
        difference += reduce;
    }
    return copy;
}
