/*
 * Holds the name, price and chosen products of one combo and turns them into a record on request.
 * Changes of the product list and of the search text both go through followProducts, which sets
 * the status and signals the change. The rows shown are computed afresh from the provider's list,
 * while the selection is kept apart as copies, so searching does not alter it. Nothing is written
 * here; the caller takes the finished record and saves it.
 */
#include "features/products/screens/combo_form_model.h"

#include "core/modules/service_set.h"
#include "core/utils/formatters.h"
#include "core/utils/identifiers.h"
#include "features/products/screens/catalogue_page_model.h"
#include "core/providers/provider_scope.h"

#include <QSet>
#include <cmath>

ComboFormModel::ComboFormModel(const ServiceSet& services, std::optional<ComboModel> editing, QObject* parent)
    : ScreenModel(parent), m_editing(std::move(editing))
{
    if (m_editing) {
        m_name = m_editing->name;
        m_priceText = QString::number(m_editing->price, 'f', 1);
    } else {
        // A new combo has no items to restore. Being prepared from the start also keeps
        // followProducts from reading m_editing while it is empty.
        m_prepared = true;
    }
    m_products = services.get<ProviderScope>().watch<ProductsProvider>();
    connect(m_products.get(), &ProviderBase::changed, this, &ComboFormModel::followProducts);
    // Called once directly because the products may be loaded already. The handle and m_prepared
    // must be set by now, as this call reads both.
    followProducts();
    attachTo(&services);
}

ComboFormModel::~ComboFormModel() = default;

QString ComboFormModel::title() const
{
    return editing() ? QStringLiteral("Edit Combo") : QStringLiteral("New Combo");
}

QString ComboFormModel::saveLabel() const
{
    return editing() ? QStringLiteral("Save Changes") : QStringLiteral("Create Combo");
}

void ComboFormModel::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit changed();
}

void ComboFormModel::setPriceText(const QString& text)
{
    if (m_priceText == text)
        return;
    m_priceText = text;
    emit changed();
}

void ComboFormModel::setSearchText(const QString& text)
{
    // Names are lowercased too when compared, so "PAN" is kept as "pan" and finds "Paneer Tikka".
    // Spaces are not trimmed and count in the match.
    m_search = text.toLower();
    followProducts();
}

void ComboFormModel::followProducts()
{
    // The error is tested first, so a failed provider shows as failed even if it still holds an
    // older list.
    if (m_products->hasError()) {
        setStatus(Status::Failed, m_products->errorText());
    } else if (!m_products->hasValue()) {
        setStatus(Status::Loading);
    } else {
        // The first list chooses the edited combo's products that it still holds, in its order.
        if (!m_prepared) {
            QSet<QString> ids;
            for (const ComboItem& item : m_editing->items)
                ids.insert(item.productId);
            for (const ProductModel& product : m_products->value())
                if (ids.contains(product.id))
                    m_selected.append(product);
            // Set after the first loaded list, even if nothing matched, so a later change of the
            // products does not bring back items the user has removed.
            m_prepared = true;
        }
        // The status follows the filtered rows: a search without a match gives Empty although the
        // store has products.
        setStatus(shownProducts().isEmpty() ? Status::Empty : Status::Ready);
    }
    emit changed();
}

QList<ProductModel> ComboFormModel::shownProducts() const
{
    QList<ProductModel> shown;
    if (!m_products->hasValue() || m_products->hasError())
        return shown;
    for (const ProductModel& product : m_products->value())
        if (product.isAvailable && (m_search.isEmpty() || product.name.toLower().contains(m_search)))
            shown.append(product);
    return shown;
}

QVariantList ComboFormModel::selectedForQml() const
{
    QVariantList selected;
    for (const ProductModel& product : m_selected)
        selected.append(QVariantMap{{QStringLiteral("id"), product.id}, {QStringLiteral("name"), product.name}});
    return selected;
}

QString ComboFormModel::selectedTitle() const
{
    return QStringLiteral("Selected Items (") + QString::number(m_selected.size()) + QLatin1Char(')');
}

QVariantList ComboFormModel::rowsForQml() const
{
    QVariantList rows;
    for (const ProductModel& product : shownProducts()) {
        bool chosen = false;
        // Compared by id, since a selected entry is a copy and its other fields may differ from
        // the current list.
        for (const ProductModel& s : m_selected)
            chosen = chosen || s.id == product.id;
        rows.append(QVariantMap{{QStringLiteral("id"), product.id},
                                {QStringLiteral("name"), product.name},
                                {QStringLiteral("badge"), CataloguePageModel::badge(product.dietaryTagName())},
                                {QStringLiteral("priceText"), Formatters::wholeRupees(product.price)},
                                {QStringLiteral("selected"), chosen}});
    }
    return rows;
}

QString ComboFormModel::notice() const
{
    if (status() == Status::Failed)
        return QStringLiteral("Error: ") + errorText();
    if (status() == Status::Empty)
        return QStringLiteral("No items found");
    return QString();
}

void ComboFormModel::toggleProduct(const QString& productId)
{
    // The selection is searched before the shown rows, so a product hidden by the search can still
    // be taken out, whereas adding needs one that is shown.
    for (const ProductModel& s : std::as_const(m_selected)) {
        if (s.id == productId) {
            removeSelected(productId);
            // Leaving at once matters, because the removal has changed the list this loop walks
            // over.
            return;
        }
    }
    for (const ProductModel& product : shownProducts()) {
        if (product.id == productId) {
            m_selected.append(product);
            emit changed();
            return;
        }
    }
}

void ComboFormModel::removeSelected(const QString& productId)
{
    if (m_selected.removeIf([&](const ProductModel& p) { return p.id == productId; }) > 0)
        emit changed();
}

std::optional<ComboModel> ComboFormModel::combo(const Clock& clock) const
{
    const QString name = m_name.trimmed();
    bool ok = false;
    const double price = m_priceText.trimmed().toDouble(&ok);
    if (name.isEmpty() || !ok || !std::isfinite(price) || price < 0)
        return std::nullopt;
    ComboModel combo;
    if (m_editing) {
        // Starting from a copy keeps the id, the availability, the creation time and whatever else
        // is not set below.
        combo = *m_editing;
    } else {
        combo.id = generateSafeId(QStringLiteral("combo"), clock);
        combo.isAvailable = true;
        combo.dietaryTag = DietaryTag::none;
        combo.createdAt = clock.now();
    }
    combo.name = name;
    combo.price = price;
    // The copy brings its old items along, so they are cleared before the selection is written. If
    // A and B were saved and B has been removed, the record ends with A alone, not A, B, A.
    combo.items.clear();
    for (const ProductModel& product : m_selected)
        combo.items.append(ComboItem{product.id, product.name, 1, false, std::nullopt});
    return combo;
}
