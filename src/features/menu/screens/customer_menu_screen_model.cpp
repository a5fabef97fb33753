/*
 * Runs the guest's menu page: it loads products and restaurant details, keeps the cart and places
 * the order. A demo, or the owner's preview, reads and writes the store's documents directly; a
 * real guest goes through PublicRestaurantService instead. Products land in m_shown, and rebuild()
 * derives the visible rows from them, the filters and the cart, so a change to one of these is
 * followed by a rebuild. Checkout works on a copy taken by openCheckout(), which must run before
 * placeOrder().
 */
#include "features/menu/screens/customer_menu_screen_model.h"

#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/demo/local_demo_database.h"
#include "core/modules/service_set.h"
#include "core/utils/clock.h"
#include "domain/guest/guest_order.h"
#include "domain/records/enum_traits.h"
#include "features/menu/services/public_restaurant_service.h"

#include <QDebug>
#include <functional>
#include <stdexcept>
#include <cmath>

namespace {

// A free coroutine with parameters by value: its frame keeps the path and order alive during the
// write, even once the lambda that started it is gone.
QCoro::Task<> addOrder(Database database, QString path, QVariantMap order)
{
    const CollectionReference orders = database.collection(path);
    co_await orders.add(order);
}

QString optionalText(const std::optional<QVariantMap>& data, const QString& key)
{
    return data ? data->value(key).toString() : QString();
}

}  // namespace

CustomerMenuScreenModel::CustomerMenuScreenModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

CustomerMenuScreenModel::CustomerMenuScreenModel(const ServiceSet& services, Inputs inputs, QObject* parent)
    : ScreenModel(parent), m_hotelId(std::move(inputs.hotelId)), m_linkName(std::move(inputs.restaurant)),
      m_preview(inputs.preview), m_ownDemo(std::move(inputs.demoDatabase))
{
    // attach() reads the store id, the preview flag and the demo database, so these are set before
    // the services are handed over.
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
    attachTo(&services);
}

CustomerMenuScreenModel::~CustomerMenuScreenModel()
{
    // Both listeners capture this, so they are ended before the members they write to are
    // destroyed.
    m_storeDocument.cancel();
    m_products.cancel();
}

void CustomerMenuScreenModel::setDemoMenu(DemoCustomerMenuScreenModel* demoMenu)
{
    // The demo menu can only be chosen before services are attached, because attach() picks the
    // source of the data and starts reading from it.
    if (m_services || m_demoMenu == demoMenu)
        return;
    m_demoMenu = demoMenu;
    m_ownDemo = demoMenu ? demoMenu->database() : nullptr;
    emit inputsChanged();
}

Database CustomerMenuScreenModel::pageDatabase() const
{
    // The page's own demo database wins over the app's. Without one, services must be attached.
    if (m_ownDemo)
        return Database(m_ownDemo);
    return m_services->get<AppDatabase>().database();
}

void CustomerMenuScreenModel::attach(const ServiceSet* services)
{
    m_services = services;
    // Without a store id no path can be formed, so the page fails at once and reads nothing.
    if (!services || m_hotelId.isEmpty()) {
        setStatus(Status::Failed, unavailableText);
        return;
    }
    // The store side is followed live, while a guest's menu is requested once. Details load
    // separately, so their failure does not take the products away.
    if (readsStoreSide())
        followProducts();
    else
        run(m_services->get<const PublicRestaurantService>().menu(m_hotelId),
            [this](const QList<GuestProduct>& products) { showProducts(products); },
            [this](const QString&) { setStatus(Status::Failed, unavailableText); });
    loadRestaurantName();
}

bool CustomerMenuScreenModel::readsStoreSide() const
{
    // The order matters: with a preview or an own demo database the services are not touched.
    return m_preview || m_ownDemo || m_services->get<AppDatabase>().isDemo();
}

void CustomerMenuScreenModel::followProducts()
{
    try {
        const Database database = pageDatabase();
        if (!database.isValid())
            throw std::runtime_error("No database on this device");
        const CollectionReference products = database.collection(storePath() + QStringLiteral("/products"));
        m_products = products.snapshots().listen(
            this,
            [this](const QuerySnapshot& snapshot) {
                QList<GuestProduct> products;
                // Documents that GuestProduct::read() cannot turn into a product are skipped, and
                // the rest of the menu is still shown.
                for (const DocumentSnapshot& document : snapshot.docs())
                    if (const std::optional<GuestProduct> product =
                            GuestProduct::read(document.id(), document.data().value_or(QVariantMap())))
                        products.append(*product);
                showProducts(products);
            },
            [this](std::exception_ptr) { setStatus(Status::Failed, unavailableText); });
    } catch (...) {
        setStatus(Status::Failed, unavailableText);
    }
}

void CustomerMenuScreenModel::showProducts(const QList<GuestProduct>& products)
{
    m_shown = GuestMenu::shownProducts(products);
    rebuild();
    // The cart itself is unchanged, but its total is worked out from the products, so new prices
    // must reach the page.
    emit cartChanged();
}

void CustomerMenuScreenModel::loadRestaurantName()
{
    if (!m_services)
        return;
    if (readsStoreSide()) {
        followStoreDocument();
        return;
    }
    const PublicRestaurantService& details = m_services->get<const PublicRestaurantService>();
    run(details.details(m_hotelId),
        [this](const PublicRestaurantDetails& reply) {
            m_detailsError.clear();
            m_template = MenuTemplates::fromKey(reply.qrMenuTemplate);
            // Blank or absent values leave the field as it was, so an incomplete reply does not
            // wipe a name or image already shown. The template is replaced each time, falling back
            // to organic.
            const auto keep = [](QString& field, const std::optional<QString>& value) {
                if (value && !value->trimmed().isEmpty())
                    field = value->trimmed();
            };
            keep(m_shopName, reply.restaurantName);
            keep(m_logoUrl, reply.logoUrl);
            keep(m_heroImageUrl, reply.heroImageUrl);
            emit detailsChanged();
        },
        [this](const QString& error) { showMetadataError(error); });
}

void CustomerMenuScreenModel::followStoreDocument()
{
    // A stream's cancel is immediate here, so the new one starts at once.
    m_storeDocument.cancel();
    try {
        const Database database = pageDatabase();
        if (!database.isValid())
            throw std::runtime_error("No database on this device");
        const DocumentReference store = database.doc(storePath());
        m_storeDocument = store.snapshots().listen(
            this,
            [this](const DocumentSnapshot& snapshot) {
                // The subscription stays in place after this return, so a profile that appears
                // later clears the error and fills the page.
                if (!snapshot.exists()) {
                    showMetadataError(QStringLiteral("Restaurant profile not found."));
                    return;
                }
                const std::optional<QVariantMap> data = snapshot.data();
                m_detailsError.clear();
                // Unlike the guest reply, the document replaces every field: a logo removed by the
                // owner also disappears here.
                m_shopName = optionalText(data, QStringLiteral("shopName"));
                m_logoUrl = optionalText(data, QStringLiteral("shopLogoPath"));
                m_heroImageUrl = optionalText(data, QStringLiteral("menuHeroImagePath"));
                m_template = MenuTemplates::fromKey(data->value(QStringLiteral("qrMenuTemplate")));
                emit detailsChanged();
            },
            [this](std::exception_ptr error) { showMetadataError(::errorText(error)); });
    } catch (...) {
        showMetadataError(::errorText(std::current_exception()));
    }
}

void CustomerMenuScreenModel::showMetadataError(const QString& error)
{
    // The real cause goes to the log only; the page shows a fixed text.
    qDebug().noquote() << QStringLiteral("Could not load QR menu restaurant details: ") + error;
    m_detailsError = detailsErrorText;
    emit detailsChanged();
}

QString CustomerMenuScreenModel::templateKey() const
{
    return MenuTemplates::key(m_template);
}

QString CustomerMenuScreenModel::notice() const
{
    if (status() == Status::Failed)
        return unavailableText;
    if (status() == Status::Empty)
        return QStringLiteral("No items available");
    return {};
}

QString CustomerMenuScreenModel::dietFilter() const
{
    if (!m_diet)
        return {};
    return *m_diet == DietFilter::veg ? QStringLiteral("veg") : QStringLiteral("nonVeg");
}

QString CustomerMenuScreenModel::tabIcon(const QString& category)
{
    return GuestMenu::tabIcon(category);
}

CustomerMenuRow CustomerMenuScreenModel::itemRow(const GuestProduct& product) const
{
    CustomerMenuRow row;
    row.id = product.id;
    row.kind = QStringLiteral("item");
    row.category = product.category;
    row.productId = product.id;
    row.name = product.name;
    row.description = product.description;
    row.price = GuestMenu::priceText(product.price);
    row.imageUrl = product.imageUrl;
    row.diet = GuestMenu::dietMark(product);
    row.spice = enumEmoji(product.spiceLevel);
    row.allergens = GuestMenu::allergensText(product);
    row.special = product.isSpecial;
    // The quantity is copied into the row, which is why a change in the cart needs rebuild(). A
    // product not in the cart shows 0.
    row.quantity = int(m_cart.value(product.id));
    return row;
}

void CustomerMenuScreenModel::rebuild()
{
    // No products have arrived yet. The status is left alone, so a loading or failed page stays as
    // it is.
    if (!m_shown) {
        m_rows.setRecords({});
        return;
    }
    // Judged before the diet filter: a menu with products that all fail the filter is Ready with
    // no rows, not Empty.
    if (m_shown->isEmpty()) {
        m_categories.clear();
        m_rows.setRecords({});
        setStatus(Status::Empty);
        emit menuChanged();
        return;
    }
    QList<GuestProduct> passing = *m_shown;
    passing.removeIf([this](const GuestProduct& product) { return !GuestMenu::matchesDiet(product, m_diet); });
    const QList<GuestMenuGroup> groups = GuestMenu::groups(passing);
    m_categories.clear();
    QList<CustomerMenuRow> rows;
    for (const GuestMenuGroup& group : groups) {
        // Added before the category filter, so the tabs of the other categories remain when one is
        // selected. A group of two products gives four rows: heading, two items, divider.
        m_categories.append(group.name);
        if (m_selectedCategory && *m_selectedCategory != group.name)
            continue;
        CustomerMenuRow heading;
        heading.id = QStringLiteral("heading:") + group.name;
        heading.kind = QStringLiteral("heading");
        heading.category = group.name;
        heading.icon = GuestMenu::headingIcon(group.name);
        heading.subtitle = GuestMenu::headingSubtitle(group.name);
        rows.append(heading);
        for (const GuestProduct& product : group.products)
            rows.append(itemRow(product));
        CustomerMenuRow divider;
        divider.id = QStringLiteral("divider:") + group.name;
        divider.kind = QStringLiteral("divider");
        divider.category = group.name;
        rows.append(divider);
    }
    m_rows.setRecords(rows);
    setStatus(Status::Ready);
    emit menuChanged();
}

int CustomerMenuScreenModel::selectedItemCount() const
{
    // Adds up quantities, so two of one dish and one of another make 3.
    qint64 count = 0;
    for (qint64 quantity : m_cart)
        count += quantity;
    return int(count);
}

double CustomerMenuScreenModel::cartTotal() const
{
    return m_shown ? GuestMenu::cartTotal(*m_shown, m_cart) : 0.0;
}

QString CustomerMenuScreenModel::summaryText() const
{
    return QStringLiteral("View Order  |  ") + GuestMenu::priceText(cartTotal());
}

QString CustomerMenuScreenModel::checkoutLine() const
{
    return QString::number(selectedItemCount()) + QStringLiteral(" items  |  Total: ")
           + GuestMenu::priceText(m_checkoutTotal);
}

void CustomerMenuScreenModel::changeQuantity(const QString& productId, int delta)
{
    // A product not in the cart counts as 0. Going from 1 by -1 gives 0 and removes the entry, so
    // the cart only ever holds quantities above zero.
    const qint64 next = m_cart.value(productId) + delta;
    if (next > 0)
        m_cart.insert(productId, next);
    else
        m_cart.remove(productId);
    rebuild();
    emit cartChanged();
}

void CustomerMenuScreenModel::selectCategory(const QString& category)
{
    // An empty name stands for all categories.
    m_selectedCategory = category.isEmpty() ? std::nullopt : std::optional<QString>(category);
    rebuild();
}

void CustomerMenuScreenModel::selectDiet(const QString& filter)
{
    if (filter == QLatin1String("veg"))
        m_diet = DietFilter::veg;
    else if (filter == QLatin1String("nonVeg"))
        m_diet = DietFilter::nonVeg;
    else
        m_diet.reset();
    rebuild();
}

void CustomerMenuScreenModel::openCheckout()
{
    // Freezes products and total for the checkout. A live product update that arrives meanwhile
    // changes neither the total shown nor the products the order is built from.
    m_checkoutProducts = m_shown.value_or(QList<GuestProduct>());
    m_checkoutTotal = cartTotal();
    emit cartChanged();
}

void CustomerMenuScreenModel::placeOrder(const QString& table, const QString& notes)
{
    // A second tap while an order is being written is ignored, which prevents a duplicate order.
    if (placing() || !m_services)
        return;
    if (table.trimmed().isEmpty()) {
        say(QStringLiteral("Enter your table number"), SnackBarTone::error, 4000);
        return;
    }
    GuestOrderInput input{.lines = {}, .table = table, .notes = notes};
    // Lines follow the order of the checkout's products. A cart entry whose product is not among
    // them is left out, and if nothing remains no order is sent.
    for (const GuestProduct& product : std::as_const(m_checkoutProducts))
        if (const qint64 quantity = m_cart.value(product.id); quantity > 0)
            input.lines.append({product.id, quantity});
    if (input.lines.isEmpty())
        return;
    // Holds the write for either side, so both share the success and failure handling of the one
    // run() below.
    std::function<QCoro::Task<>()> write;
    if (readsStoreSide()) {
        const Database database = pageDatabase();
        if (!database.isValid()) {
            say(failedText, SnackBarTone::error, 4000);
            return;
        }
        QVariantMap order;
        // An order that cannot be built is reported here, before anything is written.
        try {
            order = GuestOrder::document(input, m_checkoutProducts, m_services->get<Clock>().nowMilliseconds(),
                                         AppFieldValue::serverTimestamp(database));
        } catch (...) {
            say(failedText, SnackBarTone::error, 4000);
            return;
        }
        const QString orders = storePath() + QStringLiteral("/orders");
        // Everything is captured by value, since the write can continue after this method has
        // returned.
        write = [database, orders, order] { return addOrder(database, orders, order); };
    } else {
        // A guest's order is built on the server from the store's own products.
        const PublicRestaurantService& guests = m_services->get<const PublicRestaurantService>();
        write = [&guests, storeId = m_hotelId, input] { return guests.placeOrder(storeId, input); };
    }
    run(
        placeAction, write,
        [this] {
            // Emptied only after the write has succeeded; on failure the cart stays, and the guest
            // can try again.
            m_cart.clear();
            rebuild();
            emit cartChanged();
            emit orderPlaced();
            say(m_ownDemo ? demoPlacedText : placedText, SnackBarTone::success, 4000);
        },
        [this](const QString&) { say(failedText, SnackBarTone::error, 4000); });
}
