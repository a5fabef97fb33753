#include "features/billing/services/sale_tax.h"

#include "core/utils/money.h"
#include "domain/records/sale_lines.h"

#include <QHash>
#include <QMap>

namespace {

// Each half of the GST (CGST, SGST) of a taxable amount in paise, to the paisa.
qint64 halfTaxPaise(qint64 taxablePaise, double rate)
{
    return Money::paise(Money::rupees(taxablePaise) * rate / 200.0);
}

}  // namespace

std::optional<SaleTax> SaleTax::of(const CartState& cart, const QList<ProductModel>& products,
                                   const UserSettings& settings)
{
    return onAmount(cart.total(), cart.items, products, settings);
}

std::optional<SaleTax> SaleTax::onAmount(double taxable, const QList<CartItem>& lines,
                                         const QList<ProductModel>& products, const UserSettings& settings)
{
    if (!settings.gstEnabled)
        return std::nullopt;
    SaleTax tax;
    tax.rate = settings.taxRate;
    const qint64 taxablePaise = Money::paise(taxable);
    const qint64 halfPaise = halfTaxPaise(taxablePaise, tax.rate);
    tax.taxableAmount = Money::rupees(taxablePaise);
    tax.cgst = Money::rupees(halfPaise);
    tax.sgst = Money::rupees(halfPaise);
    tax.totalTax = Money::rupees(2 * halfPaise);
    tax.total = Money::rupees(taxablePaise + 2 * halfPaise);

    QHash<QString, QString> hsnOf;
    for (const ProductModel& product : products)
        hsnOf.insert(product.id, product.hsnCode.value_or(QString()));
    // Grouped in code order so the same sale always gives the same lines.
    QMap<QString, double> lineAmounts;
    for (const CartItem& line : lines)
        lineAmounts[hsnOf.value(line.productId)] += line.price * double(line.quantity);
    const double subtotal = linesSubtotal(lines);
    if (subtotal <= 0)
        return tax;
    // Every line but the last is rounded on its own share; the last takes what is left, so the
    // lines add up to the bill's figures to the paisa.
    qint64 taxableLeft = taxablePaise;
    qint64 halfLeft = halfPaise;
    qsizetype left = lineAmounts.size();
    for (auto [hsn, amount] : lineAmounts.asKeyValueRange()) {
        const bool last = --left == 0;
        const qint64 linePaise = last ? taxableLeft : Money::paise(Money::rupees(taxablePaise) * amount / subtotal);
        const qint64 lineHalf = last ? halfLeft : halfTaxPaise(linePaise, tax.rate);
        taxableLeft -= linePaise;
        halfLeft -= lineHalf;
        GstLineItem item;
        item.hsnCode = hsn;
        item.gstRate = tax.rate;
        item.taxableAmount = Money::rupees(linePaise);
        item.cgst = Money::rupees(lineHalf);
        item.sgst = Money::rupees(lineHalf);
        tax.breakdown.append(item);
    }
    return tax;
}

double SaleTax::amountDue(const CartState& cart, const std::optional<SaleTax>& tax)
{
    return tax ? tax->total : Money::roundToPaise(cart.total());
}
