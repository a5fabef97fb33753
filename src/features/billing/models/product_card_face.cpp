/*
 * Works out what a desktop product tile draws from the product and the tile's width. The width
 * only decides whether the tile is compact, by PosGridLayout's limit, and that one flag then sets
 * the type sizes, the mark's inset and the name's lines.
 */
#include "features/billing/models/product_card_face.h"

#include "core/utils/formatters.h"
#include "core/widgets/image_sources.h"
#include "features/billing/models/pos_grid_layout.h"

ProductCardFace ProductCardFace::of(const ProductModel& product, double width)
{
    ProductCardFace face;
    face.compact = PosGridLayout::isCompact(width);
    if (product.imageUrl && ImageSources::supports(*product.imageUrl))
        face.imageSource = *product.imageUrl;
    if (const std::optional<QColor> color = markColorOf(product.dietaryTag)) {
        face.showsMark = true;
        face.markColor = *color;
    }
    face.markInset = face.compact ? 4 : 8;
    face.special = product.isSpecial;
    face.spiceIcon = enumEmoji(product.spiceLevel);
    face.nameSize = face.compact ? 11 : 13;
    // Compact tiles get more but smaller lines, and PosGridLayout::minimumTileHeight gives them
    // more height per text scale, 100 against 43.
    face.nameLines = face.compact ? 4 : 2;
    face.unitLabel = enumLabel(product.unit);
    face.priceText = Formatters::currency(product.price);
    face.priceSize = face.compact ? 12 : 16;
    face.opacity = product.isAvailable ? 1 : 0.45;
    return face;
}

std::optional<QColor> ProductCardFace::markColorOf(DietaryTag tag)
{
    switch (tag) {
    case DietaryTag::veg:
    case DietaryTag::jain:
        return QColor::fromRgba(0xFF22C55E);
    case DietaryTag::egg:
        return QColor::fromRgba(0xFFF97316);
    case DietaryTag::nonVeg:
        return QColor::fromRgba(0xFFEF4444);
    case DietaryTag::none:
        return std::nullopt;
    }
    // Reached only by a value outside the enum, which then shows no mark.
    return std::nullopt;
}
