#pragma once
#include "domain/records/catalogue_enums.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// A product as the guest menu reads it: the displayed fields and what an order line takes.
struct GuestProduct
{
    QString id;
    QString name;
    double price = 0;
    QString category;       // as stored; "Other" when absent
    QString description;
    QString imageUrl;
    bool isAvailable = true;
    bool showInQrMenu = true;
    bool isSpecial = false;
    DietaryTag dietaryTag = DietaryTag::none;
    SpiceLevel spiceLevel = SpiceLevel::na;
    QStringList allergens;
    ProductUnit unit = ProductUnit::piece;
    std::optional<QString> kitchenStation;

    bool shown() const { return isAvailable && showInQrMenu; }
    // What a guest's menu shows, under the stored names so read() takes it back; the unit, the
    // kitchen station and the store's own fields (costs among them) stay out.
    QVariantMap displayedFields() const;
    // None when the stored document cannot be read as a product.
    static std::optional<GuestProduct> read(const QString& id, const QVariantMap& data);
};

// The guest menu's dietary chips: none set passes everything.
enum class DietFilter { veg, nonVeg };

struct GuestMenuGroup
{
    QString name;
    QList<GuestProduct> products;
};

namespace GuestMenu {
inline const QString otherCategory = QStringLiteral("Other");
inline const QString fallbackName = QStringLiteral("Restaurant");
inline const QString demoStoreName = QStringLiteral("Quelmo Demo Kitchen");
// The demo restaurant of the demo menu link, whose menu is the demo seed's and whose orders are
// never stored.
inline const QString demoStoreId = QStringLiteral("demo_restaurant");
inline const QString demoStripText = QStringLiteral("Sample demo menu. Orders are simulated on this device only.");
inline const QString demoPlacedText = QStringLiteral("Demo order saved locally. No restaurant receives this order.");
// The GET function of the cloud that gives a store's public details to its guests' menu.
inline const QString publicDetailsFunction = QStringLiteral("getPublicRestaurantName");
// The GET function giving a store's shown products, their displayed fields only, as "products".
inline const QString publicMenuFunction = QStringLiteral("getPublicMenu");

// The shown products, sorted by category alone (absent as "Other", texts compared by their code
// units, so upper case comes first and an empty category before any other), stable otherwise.
QList<GuestProduct> shownProducts(QList<GuestProduct> products);
// Groups in the order of their first product; an empty category belongs to "Other".
QList<GuestMenuGroup> groups(const QList<GuestProduct>& sorted);
// No filter passes every product; veg passes veg and jain, nonVeg passes nonVeg and egg.
bool matchesDiet(const GuestProduct& product, std::optional<DietFilter> filter);
// Price times the cart's quantity over the shown products; cart entries naming no shown
// product add nothing.
double cartTotal(const QList<GuestProduct>& shown, const QHash<QString, qint64>& cart);
// The name from the link, else the shop's, else "Restaurant", each trimmed.
QString displayedName(const QString& linkName, const QString& shopName);
// "₹" and the price rounded to whole rupees.
QString priceText(double price);
// The item card's dietary indicator: "veg" for veg and jain, "nonVeg" for nonVeg and egg, else
// empty (no indicator).
QString dietMark(const GuestProduct& product);
// "Allergens: " and the allergens joined with ", "; empty when there are none.
QString allergensText(const GuestProduct& product);
// The category heading's line under its name.
QString headingSubtitle(const QString& category);
// The icons (their Material names) of a category's tab and of its heading, from the lower-cased
// name: the heading knows fewer words, so "Beverages" has a cup on its tab, a pot on its heading.
QString tabIcon(const QString& category);
QString headingIcon(const QString& category);
}
