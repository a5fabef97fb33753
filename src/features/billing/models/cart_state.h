#pragma once
#include "domain/records/cart_item.h"

#include <QList>
#include <QString>
#include <optional>

// The sale in progress at the till. A value: every operation returns a new state, so the
// cart's holder replaces it whole and no screen sees a half-changed cart.
struct CartState
{
    QList<CartItem> items;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    std::optional<QString> couponId;
    std::optional<QString> couponCode;
    double couponDiscount = 0;
    qint64 loyaltyPoints = 0;
    double loyaltyDiscount = 0;

    // Unset fields keep the current value; the points are always the call's.
    struct Changes
    {
        std::optional<QString> couponCode;
        std::optional<double> couponDiscount;
        std::optional<QString> couponId;
        std::optional<QString> customerId;
        std::optional<QString> customerName;
        qint64 loyaltyPoints = 0;
        double loyaltyDiscount = 0;
    };

    double subtotal() const;
    // Subtotal less both discounts, never below zero; no tax enters it.
    double total() const;
    // The sum of the quantities, not the number of lines.
    qint64 itemCount() const;
    bool isNotEmpty() const { return !items.isEmpty(); }
    bool hasRewards() const { return couponId.has_value() || loyaltyPoints > 0; }

    // New lines drop the coupon and the points: both were computed on the old subtotal.
    CartState withItems(QList<CartItem> lines) const;
    CartState copyWith(const Changes& changes) const;
    CartState clearCoupon() const;
    CartState clearCustomer() const;

    friend bool operator==(const CartState&, const CartState&) = default;
};
