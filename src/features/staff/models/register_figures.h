#pragma once
#include "models/cash_register_model.h"

#include <QString>

// What the register pages compute of one register, always from its opening balance and its
// movements, never from the figures stored at its close.
namespace RegisterFigures {

enum class MovementKind { cashIn, expenses };

double cashIn(const CashRegisterModel& reg);
double expenses(const CashRegisterModel& reg);
// Opening balance, plus cash in, less expenses: the cash the drawer should hold.
double counterBalance(const CashRegisterModel& reg);
// "Rs. " and the amount with two decimals, its minus sign after "Rs. ".
QString currency(double amount);
// The movements with those of `kind` brought to `target` in all: a difference above zero is
// one adjustment appended, one below zero is trimmed from the newest of the kind backwards.
QList<CashMovement> reconcileMovementTotal(const QList<CashMovement>& movements, MovementKind kind, double target,
                                           const Timestamp& now);

}  // namespace RegisterFigures
