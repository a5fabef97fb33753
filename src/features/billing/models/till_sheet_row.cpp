#include "features/billing/models/till_sheet_row.h"

#include "core/utils/formatters.h"

namespace {

QString badgeOr(DietaryTag tag, const QString& fallback)
{
    const QString symbol = enumEmoji(tag);
    return symbol.isEmpty() ? fallback : symbol;
}

}  // namespace

TillSheetRow TillSheetRow::ofSpecial(const ProductModel& product)
{
    // The values fill the struct's fields by position; all four are strings, so reordering the
    // fields would mix them up without a compile error.
    return {product.id, badgeOr(product.dietaryTag, QStringLiteral("⭐")), product.name, Formatters::wholeRupees(product.price)};
}

TillSheetRow TillSheetRow::ofCombo(const ComboModel& combo)
{
    return {combo.id, badgeOr(combo.dietaryTag, QStringLiteral("🍽️")), combo.name,
            QString::number(combo.items.size()) + QStringLiteral(" items • ") + Formatters::wholeRupees(combo.price)};
}
