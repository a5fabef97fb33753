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

constexpr std::array<Variant, 5> kVariants = {{
    {"Classic", 1.0}, {"House", 1.15}, {"", 1.0}, {"Mini", 0.65}, {"Family", 2.5},
}};

bool hasPicture(int index)
{
    return index != 22 && index != 30 && index != 38 && index != 121 && index != 126;
}

QList<DemoProduct> buildProducts()
{
    QList<DemoProduct> products;
    products.reserve(kProducts);
    for (int i = 0; i < kProducts; ++i)
        products.append(demoProduct(i));
    return products;
}

}  // namespace

DemoProduct demoProduct(int index)
{
    const Dish& dish = kDishes.at(index % 30);
    const Variant& variant = kVariants.at(index / 30);
    const QString prefix = QString::fromLatin1(variant.prefix);
    const QString dishName = QString::fromUtf8(dish.name);

    DemoProduct p;
    p.index = index;
    p.id = id(QStringLiteral("products"), index);
    p.dish = dishName;
    p.name = prefix.isEmpty() ? dishName : prefix + QLatin1Char(' ') + dishName;
    p.sizeWord = prefix.isEmpty() ? QStringLiteral("regular") : prefix.toLower();
    p.price = money(dish.basePrice * variant.factor);
    p.category = QString::fromUtf8(dish.category);
    p.kitchenStation = QString::fromUtf8(dish.station);
    p.dietaryTag = dish.nonVeg ? QStringLiteral("nonVeg") : QStringLiteral("veg");
    static const QStringList spice = {QStringLiteral("mild"), QStringLiteral("medium"), QStringLiteral("hot")};
    p.spiceLevel = index % 30 >= 25 ? QStringLiteral("na") : spice.at(index % 3);
    p.containsMilk = dish.milk;
    if (hasPicture(index))
        p.imageAsset = QStringLiteral("assets/images/demo_products/") + p.name + QStringLiteral(".jpg");
    p.isAvailable = index % 19 != 18;
    return p;
}

const QList<DemoProduct>& demoProducts()
{
    static const QList<DemoProduct> products = buildProducts();
    return products;
}

QVariantMap productDocument(const DemoProduct& p, qint64 createdAtMicros)
{
    QVariantList allergens;
    if (p.containsMilk)
        allergens.append(QStringLiteral("milk"));
    const QString description =
        QStringLiteral("Freshly prepared ") + p.dish.toLower() + QStringLiteral(", ") + p.sizeWord + QStringLiteral(" serving.");
    return {
        {QStringLiteral("name"), p.name},
        {QStringLiteral("price"), real(p.price)},
        {QStringLiteral("purchasePrice"), real(money(0.38 * p.price))},
        {QStringLiteral("stock"), whole(p.index % 60 + 40)},
        {QStringLiteral("lowStockAlert"), whole(10)},
        {QStringLiteral("barcode"), null()},
        {QStringLiteral("imageUrl"), p.imageAsset.isEmpty() ? null() : QVariant(p.imageAsset)},
        {QStringLiteral("category"), p.category},
        {QStringLiteral("subCategory"), null()},
        {QStringLiteral("unit"), QStringLiteral("piece")},
        {QStringLiteral("createdAt"), SeedRun::ts(createdAtMicros)},
        {QStringLiteral("updatedAt"), null()},
        {QStringLiteral("descriptionEn"), description},
        {QStringLiteral("descriptionHi"), null()},
        {QStringLiteral("descriptionTe"), null()},
        {QStringLiteral("isAvailable"), p.isAvailable},
        {QStringLiteral("showInQrMenu"), true},
        {QStringLiteral("isSpecial"), p.index < 100},
        {QStringLiteral("availableDays"), null()},
        {QStringLiteral("dietaryTag"), p.dietaryTag},
        {QStringLiteral("spiceLevel"), p.spiceLevel},
        {QStringLiteral("allergens"), allergens},
        {QStringLiteral("priceTakeaway"), real(10.0 + p.price)},
        {QStringLiteral("priceDelivery"), real(20.0 + p.price)},
        {QStringLiteral("kitchenStation"), p.kitchenStation},
        {QStringLiteral("comboId"), null()},
        {QStringLiteral("hsnCode"), QStringLiteral("996331")},
        {QStringLiteral("gstRate"), real(5.0)},
        {QStringLiteral("discount"), null()},
        {QStringLiteral("seasonStart"), null()},
        {QStringLiteral("seasonEnd"), null()},
        {QStringLiteral("seasonTag"), null()},
    };
}

}  // namespace DemoSeed
