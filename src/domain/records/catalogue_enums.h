/*
 * Defines the catalogue's enums and, beside each, the traits that give its values their names,
 * labels and codes or emojis. The arrays run parallel to the enumerators, so a value added or
 * moved in an enum needs the same change at the same position in each of its arrays.
 */
#pragma once
#include "domain/records/enum_traits.h"

#include <QString>

// Selling unit of a product. Cart and order lines carry the short code, the catalogue's
// stock texts the label.
enum class ProductUnit { piece, kg, gram, liter, ml, pack, box, dozen, unknown };
enum class DietaryTag { veg, nonVeg, egg, jain, none };
enum class SpiceLevel { mild, medium, hot, extraHot, na };

template <>
struct EnumTraits<ProductUnit>
{
    static constexpr const char* typeName = "ProductUnit";
    static constexpr std::array names{"piece", "kg", "gram", "liter", "ml", "pack", "box", "dozen", "unknown"};
    static constexpr std::array labels{"Piece", "Kilogram", "Gram", "Liter", "Milliliter", "Pack", "Box", "Dozen",
                                       "Unknown"};
    // Matched with case: "L" is liter, while "l" matches nothing and reads as unknown.
    static constexpr std::array codes{"pcs", "kg", "g", "L", "ml", "pack", "box", "dz", "?"};
    static constexpr ProductUnit fallback = ProductUnit::unknown;

    // The name or the code, exactly; the first value in order that matches either.
    static ProductUnit fromString(const QString& text)
    {
        // The index doubles as the enum value and also indexes codes, which must be as long as
        // names. For "g", entry 2 matches by its code and gives gram.
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (text == QLatin1String(names[i]) || text == QLatin1String(codes[i]))
                return ProductUnit(i);
        }
        return fallback;
    }
};

template <>
struct EnumTraits<DietaryTag>
{
    static constexpr const char* typeName = "DietaryTag";
    static constexpr std::array names{"veg", "nonVeg", "egg", "jain", "none"};
    static constexpr std::array labels{"Veg", "Non-Veg", "Egg", "Jain", "None"};
    // These are UTF-8 literals, so they cannot be read as Latin-1 like the names. veg and jain
    // share a symbol, so it does not identify the tag.
    static constexpr std::array emojis{"🟢", "🔴", "🟡", "🟢", ""};
    static constexpr DietaryTag fallback = DietaryTag::none;
};

template <>
struct EnumTraits<SpiceLevel>
{
    static constexpr const char* typeName = "SpiceLevel";
    static constexpr std::array names{"mild", "medium", "hot", "extraHot", "na"};
    static constexpr std::array labels{"Mild", "Medium", "Hot", "Extra Hot", "N/A"};
    static constexpr std::array emojis{"🌶️", "🌶️🌶️", "🌶️🌶️🌶️", "🔥", ""};
    static constexpr SpiceLevel fallback = SpiceLevel::na;
};
