/*
 * Generates the demo menu by crossing thirty dishes with five variants. A product index holds both
 * choices: index % 30 is the dish and index / 30 the variant, so each variant fills a block of
 * thirty. Prices, stock, pictures and tags are computed from that index and the two tables, which
 * makes the menu the same on every call apart from the creation time passed in.
 */
#include "core/data/demo/seed/demo_menu.h"

#include "core/data/demo/seed/seed_run.h"

#include <array>

namespace DemoSeed {
namespace {

struct Dish
{
    const char* name;
    int basePrice;
    const char* category;
    const char* station;
    bool nonVeg;
    bool milk;
};

// Row order matters beyond this table: product ids, the side dishes in putCombos(), hasPicture()
// and the spice rule all depend on position. Inserting or moving a row shifts them.
constexpr std::array<Dish, 30> kDishes = {{
    {"Idli", 50, "Breakfast", "Breakfast", false, false},
    {"Masala Dosa", 90, "Breakfast", "Breakfast", false, false},
    {"Medu Vada", 60, "Breakfast", "Breakfast", false, false},
    {"Upma", 60, "Breakfast", "Breakfast", false, false},
    {"Pesarattu", 100, "Breakfast", "Breakfast", false, false},
    {"Uttapam", 95, "Breakfast", "Breakfast", false, false},
    {"Pongal", 80, "Breakfast", "Breakfast", false, true},
    {"Poori Bhaji", 85, "Breakfast", "Breakfast", false, false},
    {"Paneer Tikka", 180, "Starters", "Hot kitchen", false, false},
    {"Veg Manchurian", 160, "Starters", "Hot kitchen", false, false},
    {"Gobi 65", 160, "Starters", "Hot kitchen", false, false},
    {"Chicken 65", 220, "Starters", "Hot kitchen", true, false},
    {"Fish Fry", 260, "Starters", "Hot kitchen", true, false},
    {"Dal Tadka", 140, "Curries", "Hot kitchen", false, false},
    {"Palak Paneer", 190, "Curries", "Hot kitchen", false, true},
    {"Butter Chicken", 260, "Curries", "Hot kitchen", true, false},
    {"Kadai Vegetables", 170, "Curries", "Hot kitchen", false, false},
    {"Chole", 140, "Curries", "Hot kitchen", false, false},
    {"Veg Biryani", 220, "Rice & Biryani", "Hot kitchen", false, false},
    {"Chicken Biryani", 280, "Rice & Biryani", "Hot kitchen", true, false},
    {"Mutton Biryani", 360, "Rice & Biryani", "Hot kitchen", true, false},
    {"Jeera Rice", 140, "Rice & Biryani", "Hot kitchen", false, false},
    {"Curd Rice", 120, "Rice & Biryani", "Hot kitchen", false, false},
    {"Tandoori Roti", 30, "Breads", "Hot kitchen", false, false},
    {"Butter Naan", 45, "Breads", "Hot kitchen", false, true},
    {"Gulab Jamun", 70, "Desserts", "Hot kitchen", false, true},
    {"Payasam", 80, "Desserts", "Hot kitchen", false, true},
    {"Mango Lassi", 90, "Beverages", "Beverages", false, true},
    {"Filter Coffee", 35, "Beverages", "Beverages", false, false},
    {"Fresh Lime Soda", 60, "Beverages", "Beverages", false, false},
}};

struct Variant
{
    const char* prefix;  // empty for the plain dish
    double factor;
};

// The factor scales the dish's base price, so Idli at 50 becomes 57.5 for House, 32.5 for Mini and
// 125 for Family before money() is applied.
constexpr std::array<Variant, 5> kVariants = {{
    {"Classic", 1.0}, {"House", 1.15}, {"", 1.0}, {"Mini", 0.65}, {"Family", 2.5},
}};

// Products at these positions get no imageUrl, and the artwork tool skips them. Position 30, for
// example, is House Idli.
bool hasPicture(int index)
{
    return index != 22 && index != 30 && index != 38 && index != 121 && index != 126;
}

// Valid for 0 to 149; beyond that kVariants.at() throws. Index 31 gives dish 1 and variant 1, so
// House Masala Dosa at 90 * 1.15 = 103.5 before money().
ProductModel menuProduct(int index, qint64 createdAtMicros)
{
    const Dish& dish = kDishes.at(index % 30);
    const Variant& variant = kVariants.at(index / 30);
    const QString prefix = QString::fromLatin1(variant.prefix);
    const QString name = dishName(index);
    const QString sizeWord = prefix.isEmpty() ? QStringLiteral("regular") : prefix.toLower();
    static const std::array<SpiceLevel, 3> spice = {SpiceLevel::mild, SpiceLevel::medium, SpiceLevel::hot};

    ProductModel p;
    p.id = id(QStringLiteral("products"), index);
    p.name = prefix.isEmpty() ? name : prefix + QLatin1Char(' ') + name;
    p.price = money(dish.basePrice * variant.factor);
    p.purchasePrice = money(0.38 * p.price);
    // Gives 40 to 99, so no product starts at or under its alert level of 10.
    p.stock = index % 60 + 40;
    p.lowStockAlert = 10;
    if (hasPicture(index))
        p.imageUrl = QStringLiteral("assets/images/demo_products/") + p.name + QStringLiteral(".jpg");
    p.category = QString::fromUtf8(dish.category);
    p.unit = ProductUnit::piece;
    p.createdAt = Timestamp::fromMicroseconds(createdAtMicros);
    p.descriptionEn = QStringLiteral("Freshly prepared ") + name.toLower() + QStringLiteral(", ") + sizeWord
        + QStringLiteral(" serving.");
    // Seven products are unavailable: 18, 37, 56 and so on up to 132.
    p.isAvailable = index % 19 != 18;
    p.showInQrMenu = true;
    p.isSpecial = index < 100;
    p.dietaryTag = dish.nonVeg ? DietaryTag::nonVeg : DietaryTag::veg;
    // Dishes 25 to 29, the desserts and beverages, have no spice level. Since 30 is divisible by
    // 3, a dish keeps its level in all five variants.
    p.spiceLevel = index % 30 >= 25 ? SpiceLevel::na : spice.at(index % 3);
    if (dish.milk)
        p.allergens = {QStringLiteral("milk")};
    // The surcharges are flat amounts, added alike to a Mini and a Family serving.
    p.priceTakeaway = 10.0 + p.price;
    p.priceDelivery = 20.0 + p.price;
    p.kitchenStation = QString::fromUtf8(dish.station);
    p.hsnCode = QStringLiteral("996331");
    p.gstRate = 5.0;
    return p;
}

}  // namespace

QString dishName(int productIndex)
{
    return QString::fromUtf8(kDishes.at(productIndex % 30).name);
}

// List position equals product index, which the seed steps rely on when they call
// run.products.at(). kProducts must not exceed the 5 * 30 combinations.
QList<ProductModel> menuProducts(qint64 createdAtMicros)
{
    QList<ProductModel> products;
    products.reserve(kProducts);
    for (int i = 0; i < kProducts; ++i)
        products.append(menuProduct(i, createdAtMicros));
    return products;
}

}  // namespace DemoSeed
