#include "features/billing/services/sale_tax.h"

#include <QHash>
#include <QMap>

std::optional<SaleTax> SaleTax::of(const CartState& cart, const QList<ProductModel>& products,
                                   const UserSettings& settings)
{
    if (!settings.gstEnabled)
        return std::nullopt;
    SaleTax tax;
    tax.rate = settings.taxRate;
    tax.taxableAmount = cart.total();
    tax.totalTax = tax.taxableAmount * tax.rate / 100.0;
    tax.cgst = tax.totalTax / 2.0;
    tax.sgst = tax.totalTax / 2.0;
    tax.total = tax.taxableAmount + tax.totalTax;

    QHash<QString, QString> hsnOf;
    for (const ProductModel& product : products)
        hsnOf.insert(product.id, product.hsnCode.value_or(QString()));
    // Grouped in code order so the same sale always gives the same lines.
    QMap<QString, double> lineAmounts;
    for (const CartItem& line : cart.items)
        lineAmounts[hsnOf.value(line.productId)] += line.price * double(line.quantity);
    const double subtotal = cart.subtotal();
    if (subtotal <= 0)
        return tax;
    for (auto [hsn, amount] : lineAmounts.asKeyValueRange()) {
        GstLineItem item;
        item.hsnCode = hsn;
        item.gstRate = tax.rate;
        item.taxableAmount = tax.taxableAmount * amount / subtotal;
        const double lineTax = item.taxableAmount * tax.rate / 100.0;
        item.cgst = lineTax / 2.0;
        item.sgst = lineTax / 2.0;
        tax.breakdown.append(item);
    }
    return tax;
}
