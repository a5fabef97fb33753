#pragma once
#include "domain/records/catalogue_enums.h"

#include <QList>
#include <QString>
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
    bool isAvailable = true;
    bool showInQrMenu = true;
    bool isSpecial = false;
    DietaryTag dietaryTag = DietaryTag::none;
    ProductUnit unit = ProductUnit::piece;
    std::optional<QString> kitchenStation;

    bool shown() const { return isAvailable && showInQrMenu; }
    // None when the stored document cannot be read as a product.
    static std::optional<GuestProduct> read(const QString& id, const QVariantMap& data);
};

struct GuestMenuGroup
{
    QString name;
    QList<GuestProduct> products;
};

namespace GuestMenu {
inline const QString otherCategory = QStringLiteral("Other");
inline const QString fallbackName = QStringLiteral("Restaurant");
inline const QString demoStoreName = QStringLiteral("Quelmo Demo Kitchen");

// The shown products, sorted by category alone (absent as "Other", texts compared by their code
// units, so upper case comes first and an empty category before any other), stable otherwise.
QList<GuestProduct> shownProducts(QList<GuestProduct> products);
// Groups in the order of their first product; an empty category belongs to "Other".
QList<GuestMenuGroup> groups(const QList<GuestProduct>& sorted);
// The name from the link, else the shop's, else "Restaurant", each trimmed.
QString displayedName(const QString& linkName, const QString& shopName);
// "₹" and the price rounded to whole rupees.
QString priceText(double price);
}
