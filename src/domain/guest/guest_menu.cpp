/*
 * Turns stored product maps into the menu a guest sees. read() builds a product from a map,
 * shownProducts() filters and sorts, and groups() gathers the sorted list under category headings.
 * The remaining functions hold no state and work out the texts, marks, icons and cart total for
 * display. displayedFields() goes the other way and writes the keys that read() looks up, so a key
 * renamed in one must be renamed in the other.
 */
#include "domain/guest/guest_menu.h"
#include "domain/records/document_reader.h"
#include "domain/records/enum_traits.h"

#include <algorithm>
#include <cmath>

std::optional<GuestProduct> GuestProduct::read(const QString& id, const QVariantMap& data)
{
    // The id is not part of the map and comes from the caller. Whether the fields could be read is
    // known only once the lambda has run, so the product is handed out only after ok() is checked.
    const ReadResult<GuestProduct> result = DocumentReader::readMap(data, [&id](DocumentReader& r) {
        GuestProduct product;
        product.id = id;
        product.name = r.text(QStringLiteral("name"));
        product.price = r.real(QStringLiteral("price"));
        // The replacement applies only when the reader yields no category at all; groups() deals
        // with one that is present but empty.
        product.category = r.optionalText(QStringLiteral("category")).value_or(GuestMenu::otherCategory);
        product.description = r.text(QStringLiteral("descriptionEn"));
        product.imageUrl = r.text(QStringLiteral("imageUrl"));
        product.spiceLevel = r.enumeration(QStringLiteral("spiceLevel"), SpiceLevel::na);
        product.allergens = r.textList(QStringLiteral("allergens"));
        product.isAvailable = r.boolean(QStringLiteral("isAvailable"), true);
        product.showInQrMenu = r.boolean(QStringLiteral("showInQrMenu"), true);
        product.isSpecial = r.boolean(QStringLiteral("isSpecial"), false);
        product.dietaryTag = r.enumeration(QStringLiteral("dietaryTag"), DietaryTag::none);
        product.unit = r.enumeration(QStringLiteral("unit"), ProductUnit::piece);
        product.kitchenStation = r.optionalText(QStringLiteral("kitchenStation"));
        return product;
    });
    if (!result.ok())
        return std::nullopt;
    return result.value();
}

QVariantMap GuestProduct::displayedFields() const
{
    // The two visibility flags are left out, and read() passes true as the fallback for both, so a
    // product taken back from this map counts as shown. Call this on products already filtered by
    // shown(), or a hidden one would reappear.
    QVariantMap fields{{QStringLiteral("name"), name},
                       {QStringLiteral("price"), price},
                       {QStringLiteral("category"), category},
                       {QStringLiteral("isSpecial"), isSpecial},
                       {QStringLiteral("dietaryTag"), enumName(dietaryTag)},
                       {QStringLiteral("spiceLevel"), enumName(spiceLevel)}};
    if (!description.isEmpty())
        fields.insert(QStringLiteral("descriptionEn"), description);
    if (!imageUrl.isEmpty())
        fields.insert(QStringLiteral("imageUrl"), imageUrl);
    if (!allergens.isEmpty())
        fields.insert(QStringLiteral("allergens"), allergens);
    return fields;
}

namespace GuestMenu {

QList<GuestProduct> shownProducts(QList<GuestProduct> products)
{
    // The list is a by-value parameter, so removing and sorting leave the caller's list as it was.
    products.removeIf([](const GuestProduct& product) { return !product.shown(); });
    // Stability keeps products of one category in the order they arrived, since the comparison
    // sees nothing but the category.
    std::stable_sort(products.begin(), products.end(), [](const GuestProduct& a, const GuestProduct& b) {
        return QString::compare(a.category, b.category, Qt::CaseSensitive) < 0;
    });
    return products;
}

QList<GuestMenuGroup> groups(const QList<GuestProduct>& sorted)
{
    QList<GuestMenuGroup> result;
    for (const GuestProduct& product : sorted) {
        const QString name = product.category.isEmpty() ? otherCategory : product.category;
        // The search covers all groups, not just the last, because an empty category and "Other"
        // share a heading without being neighbours. With sorted categories "", "Drinks", "Other",
        // the first product opens "Other", "Drinks" follows, and the third product joins the first
        // group, so "Other" stays at the top.
        auto group = std::find_if(result.begin(), result.end(), [&name](const GuestMenuGroup& g) { return g.name == name; });
        if (group == result.end())
            result.append({name, {product}});
        else
            group->products.append(product);
    }
    return result;
}

bool matchesDiet(const GuestProduct& product, std::optional<DietFilter> filter)
{
    if (!filter)
        return true;
    switch (product.dietaryTag) {
    case DietaryTag::veg:
    case DietaryTag::jain:
        return *filter == DietFilter::veg;
    case DietaryTag::nonVeg:
    case DietaryTag::egg:
        return *filter == DietFilter::nonVeg;
    // An untagged product fits neither filter, so it is listed only while no filter is set.
    case DietaryTag::none:
        break;
    }
    return false;
}

double cartTotal(const QList<GuestProduct>& shown, const QHash<QString, qint64>& cart)
{
    double total = 0;
    // An id missing from the cart yields quantity 0. Two at 120 and one at 80 give 320.
    for (const GuestProduct& product : shown)
        total += product.price * double(cart.value(product.id));
    return total;
}

QString displayedName(const QString& linkName, const QString& shopName)
{
    // A link name made up only of blanks counts as missing, and the shop's name is tried next.
    if (!linkName.trimmed().isEmpty())
        return linkName.trimmed();
    if (!shopName.trimmed().isEmpty())
        return shopName.trimmed();
    return fallbackName;
}

QString priceText(double price)
{
    // Halves round away from zero, so 99.5 shows as ₹100 and 99.4 as ₹99. Round a total only after
    // summing: two items at 10.4 make 20.8, shown as ₹21, although each alone shows ₹10.
    return QStringLiteral("₹") + QString::number(qint64(std::round(price)));
}

QString dietMark(const GuestProduct& product)
{
    // Asking matchesDiet() keeps the mark in step with the filter chips, so a new dietary tag
    // needs sorting in one place.
    if (matchesDiet(product, DietFilter::veg))
        return QStringLiteral("veg");
    if (matchesDiet(product, DietFilter::nonVeg))
        return QStringLiteral("nonVeg");
    return {};
}

QString allergensText(const GuestProduct& product)
{
    if (product.allergens.isEmpty())
        return {};
    return QStringLiteral("Allergens: ") + product.allergens.join(QStringLiteral(", "));
}

QString tabIcon(const QString& category)
{
    // Words are matched anywhere in the name and the first hit wins, so "Main Drinks" gets the
    // icon for "main".
    const QString name = category.toLower();
    if (name.contains(QLatin1String("main")))
        return QStringLiteral("restaurant");
    if (name.contains(QLatin1String("drink")) || name.contains(QLatin1String("beverage")))
        return QStringLiteral("local_cafe");
    if (name.contains(QLatin1String("dessert")) || name.contains(QLatin1String("sweet")))
        return QStringLiteral("cake");
    if (name.contains(QLatin1String("starter")))
        return QStringLiteral("ramen_dining");
    return QStringLiteral("soup_kitchen");
}

QString headingIcon(const QString& category)
{
    // "Sweets" and "Starters" match nothing here and fall through to the pot, unlike on their
    // tabs.
    const QString name = category.toLower();
    if (name.contains(QLatin1String("main")))
        return QStringLiteral("restaurant");
    if (name.contains(QLatin1String("drink")))
        return QStringLiteral("local_cafe");
    if (name.contains(QLatin1String("dessert")))
        return QStringLiteral("cake");
    return QStringLiteral("soup_kitchen");
}

QString headingSubtitle(const QString& category)
{
    return category.toLower().contains(QLatin1String("main")) ? QStringLiteral("Chef prepared favourites")
                                                              : QStringLiteral("Something special, just for you");
}

}
