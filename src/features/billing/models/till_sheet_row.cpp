#include "features/billing/models/till_sheet_row.h"

#include <cmath>

namespace {

// Halves away from zero, no grouping: "₹1250".
QString wholeRupees(double price)
{
    return QStringLiteral("₹") + QString::number(qint64(std::round(price)));
}

QString badgeOr(DietaryTag tag, const QString& fallback)
{
    const QString symbol = enumEmoji(tag);
    return symbol.isEmpty() ? fallback : symbol;
}

}  // namespace

TillSheetRow TillSheetRow::ofSpecial(const ProductModel& product)
{
    return {product.id, badgeOr(product.dietaryTag, QStringLiteral("⭐")), product.name, wholeRupees(product.price)};
}

TillSheetRow TillSheetRow::ofCombo(const ComboModel& combo)
{
    return {combo.id, badgeOr(combo.dietaryTag, QStringLiteral("🍽️")), combo.name,
            QString::number(combo.items.size()) + QStringLiteral(" items • ") + wholeRupees(combo.price)};
}
