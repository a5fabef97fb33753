#pragma once
#include "features/billing/models/cart_state.h"
#include "domain/records/bill_model.h"
#include "models/product_model.h"
#include "models/user_settings.h"

#include <QList>
#include <optional>

// The GST of a sale when the store charges it: the store rate on the cart's total (after the
// coupon and the points), as two equal halves each rounded to the paisa, and one breakdown line
// per HSN code holding that code's share of the taxable amount, so the lines add up to the tax.
// Every figure is whole paise: cgst + sgst = totalTax and taxableAmount + totalTax = total.
// What the till shows is what the bill stores, the receipt prints and the customer pays.
struct SaleTax
{
    double taxableAmount = 0;
    double rate = 0;
    double totalTax = 0;
    double cgst = 0;
    double sgst = 0;
    double total = 0;
    QList<GstLineItem> breakdown;

    // None when the store's GST is off. Lines whose product is not in `products` (combos,
    // products since deleted) fall under an empty HSN code.
    static std::optional<SaleTax> of(const CartState& cart, const QList<ProductModel>& products,
                                     const UserSettings& settings);
    // The same on a taxable amount of its own (an order's bill after its discount and service
    // charge), shared among the lines by their amounts.
    static std::optional<SaleTax> onAmount(double taxable, const QList<CartItem>& lines,
                                           const QList<ProductModel>& products, const UserSettings& settings);
    // What the customer pays, to the paisa: the cart's total, with the tax when there is one.
    static double amountDue(const CartState& cart, const std::optional<SaleTax>& tax);
};
