/*
 * Feeds the QR menu page from watched providers and turns the chosen store's product list into
 * preview rows. A change of store choice, store, logo, demo flag, template or the scope's keys
 * runs follow(), which starts over on a new store id and then emits pageChanged; a change of the
 * products runs showProducts() alone. That either clears the preview, leaves it beside a failure,
 * or has a new one built in the background, where a turn counter decides whether the result may
 * still land. The text getters work from the providers' current values on each read, so
 * pageChanged is enough to refresh them.
 */
#include "features/menu/screens/qr_menu_screen_model.h"

#include "core/async/background.h"
#include "core/modules/service_set.h"
#include "core/config/deployment_settings.h"
#include "core/platform/clipboard.h"
#include "core/platform/cloud_network.h"
#include "core/utils/formatters.h"
#include "features/menu/menu_routes.h"
#include "features/menu/models/demo_menu_link.h"
#include "features/menu/models/guest_address.h"
#include "features/menu/models/qr_menu_link.h"
#include "features/menu/services/qr_menu_service.h"
#include "core/providers/provider_scope.h"

#include <QCoroFuture>
#include <QCoreApplication>
#include <QDir>
#include <QUrl>

QrMenuScreenModel::QrMenuScreenModel(QObject* parent) : RightsPageModel(QrMenuService::route, parent) {}

QrMenuScreenModel::QrMenuScreenModel(const ServiceSet& services, QObject* parent) : QrMenuScreenModel(parent)
{
    attachTo(&services);
}

// Null services leave the handles empty; the getters below test for that and fall back to empty or
// default values.
void QrMenuScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    followRights(*services);
    ProviderScope& providers = services->get<ProviderScope>();
    m_storeChoice = providers.watch<CurrentHotelIdProvider>();
    m_store = providers.watch<CurrentHotelProvider>();
    m_logo = providers.watch<SelectedShopLogoProvider>();
    m_demo = providers.watch<IsDemoModeProvider>();
    m_template = providers.watch<MenuTemplateProvider>();
    m_products = providers.watch<ProductsProvider>();
    // The products are left out of this loop: their changes concern the preview and its status,
    // not the page's other texts.
    for (ProviderBase* provider : {static_cast<ProviderBase*>(m_storeChoice.get()), static_cast<ProviderBase*>(m_store.get()),
                                   static_cast<ProviderBase*>(m_logo.get()), static_cast<ProviderBase*>(m_demo.get()),
                                   static_cast<ProviderBase*>(m_template.get())})
        connect(provider, &ProviderBase::changed, this, &QrMenuScreenModel::follow);
    connect(&providers, &ProviderScope::keysChanged, this, &QrMenuScreenModel::follow);
    connect(m_products.get(), &ProviderBase::changed, this, &QrMenuScreenModel::showProducts);
    // The network service may be absent. Its changes matter because link() and qrNote() depend on
    // how guests can reach this machine, which no provider here reports.
    if (CloudNetwork* network = services->find<CloudNetwork>())
        connect(network, &CloudNetwork::changed, this, &QrMenuScreenModel::pageChanged);
    // The connections report later changes only, so values the providers already hold are taken
    // over here.
    follow();
}

void QrMenuScreenModel::follow()
{
    const QString storeId = m_storeChoice ? m_storeChoice->value() : QString();
    // The id is stored before showProducts() runs, because that compares the listed store against
    // it. pageChanged goes out even when the id is the same, since a logo, name or template may
    // have changed.
    if (storeId != m_storeId) {
        m_storeId = storeId;
        resetRuns();
        showProducts();
    }
    emit pageChanged();
}

void QrMenuScreenModel::showProducts()
{
    // Counted up before any branch, so an error, an empty store or a store switch also voids a
    // preparation under way. If turn 4 is being built when a failure arrives, the turn becomes 5
    // and the result of 4 is dropped.
    ++m_previewTurn;
    if (m_storeId.isEmpty() || !m_products) {
        setStatus(Status::Empty);
    } else if (m_products->hasError()) {
        // The preview it had stays on show beside the failure.
        setStatus(Status::Failed, ::errorText(m_products->error()));
        return;
    } else if (!m_products->hasValue() || m_products->listedStoreId() != m_storeId) {
        // The list of the chosen store is on its way (a store switch or a demo's start).
        setStatus(Status::Loading);
    } else {
        // The preview on show stays until the new one is ready.
        if (m_previewGroups.isEmpty())
            setStatus(Status::Loading);
        preparePreview(m_products->value());
        return;
    }
    // Reached without a store or while its list is awaited: clearing keeps one store's dishes from
    // standing under another's name.
    showPreview({}, {});
}

namespace {

struct PreparedPreview
{
    QList<MenuPreviewGroup> groups;
    QList<MenuPreviewRow> rows;
};

// Takes the list by value and moves it into the job, so the pool thread works on its own list
// while the provider may replace its one.
QCoro::Task<PreparedPreview> prepared(QList<ProductModel> products)
{
    QFuture<PreparedPreview> work = runInBackground([products = std::move(products)] {
        PreparedPreview preview{MenuPreview::groups(products), {}};
        // The rows are derived from the finished groups, so the groups have to be built first.
        preview.rows = MenuPreview::rows(preview.groups);
        return preview;
    });
    PreparedPreview preview = co_await work;
    co_return preview;
}

}  // namespace

// The turn is captured by value at the start and compared on landing: with turns 5 and 6 both in
// work, 5 is dropped even if it finishes last. QCoro::connect skips the callback once this page is
// destroyed.
void QrMenuScreenModel::preparePreview(const QList<ProductModel>& products)
{
    // Not a run of the page: a reset of its runs (its rights coming) leaves the list as it is.
    QCoro::connect(prepared(products), this, [this, turn = m_previewTurn](PreparedPreview preview) {
        if (turn != m_previewTurn)
            return;
        // The status reads the groups before the next line moves them away; swapped, it would test
        // a moved-from list.
        setStatus(preview.groups.isEmpty() ? Status::Empty : Status::Ready);
        showPreview(std::move(preview.groups), std::move(preview.rows));
    });
}

// Groups and rows are replaced together so that both describe the same product list.
void QrMenuScreenModel::showPreview(QList<MenuPreviewGroup> groups, QList<MenuPreviewRow> rows)
{
    m_previewGroups = std::move(groups);
    m_previewRows.setRecords(std::move(rows));
}

QString QrMenuScreenModel::restaurantName() const
{
    const std::optional<HotelInfo> store = m_store ? m_store->value() : std::nullopt;
    return QrMenuLink::restaurantName(store ? store->name : QString());
}

QString QrMenuScreenModel::logoPath() const
{
    return m_logo ? m_logo->value() : QString();
}

bool QrMenuScreenModel::isDemo() const
{
    return m_demo && m_demo->value();
}

QString QrMenuScreenModel::intro() const
{
    if (isDemo())
        return demoNoteText;
    return QStringLiteral("Customers can scan this code to open ") + restaurantName() + QStringLiteral(".");
}

// Empty until there are services and a chosen store. A demo gets a link made from the template,
// other stores one made from their id and name.
QString QrMenuScreenModel::link() const
{
    if (!services() || m_storeId.isEmpty())
        return {};
    if (isDemo()) {
        // The trailing separator marks the folder itself as the base; URL resolution would
        // otherwise drop its last segment.
        const QString webAppHost = services()->get<const DeploymentSettings>().webAppHost;
        // The desktop program runs from files: the demo link always takes the hosted web app.
        const QUrl base = QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QDir::separator());
        return DemoMenuLink::url(base, MenuTemplates::fromKey(templateKey()), QrMenuLink::hostedApp(webAppHost));
    }
    return QrMenuLink::publicLink(GuestAddress::base(*services()), m_storeId, restaurantName());
}

QString QrMenuScreenModel::previewPath() const
{
    return MenuRoutes::customerMenu(m_storeId, restaurantName());
}

QString QrMenuScreenModel::qrNote() const
{
    if (isDemo())
        return demoNoteText;
    return services() && GuestAddress::onlyThisMachine(*services()) ? thisMachineOnlyText : QString();
}

// While the template is loading or has failed, this gives organic's key, so a design can be drawn
// at any time.
QString QrMenuScreenModel::templateKey() const
{
    return MenuTemplates::key(templateLoaded() ? m_template->value() : MenuTemplate::organic);
}

// A value still held beside an error does not count as loaded, so a failed refresh turns
// templateKey() back to organic and empties templateLine().
bool QrMenuScreenModel::templateLoaded() const
{
    return m_template && m_template->hasValue() && !m_template->hasError();
}

bool QrMenuScreenModel::templateFailed() const
{
    return m_template && m_template->hasError();
}

QString QrMenuScreenModel::templateLine() const
{
    return templateLoaded() ? QStringLiteral("Current template: ") + MenuTemplates::label(m_template->value()) : QString();
}

// Empty also stands for no chosen store, hence the hasStore() test: the notice about missing items
// needs a store to be about.
QString QrMenuScreenModel::previewNotice() const
{
    if (status() == Status::Failed)
        return QStringLiteral("Could not load menu items.");
    if (status() == Status::Empty && hasStore())
        return QStringLiteral("No menu items available.");
    return {};
}

QString QrMenuScreenModel::priceText(double price)
{
    return Formatters::wholeRupees(price);
}

// The match is exact and case-sensitive: "veg" passes, "Veg" and an empty tag do not.
bool QrMenuScreenModel::isVegetarian(const QString& dietaryTag)
{
    return dietaryTag == QLatin1String("veg") || dietaryTag == QLatin1String("jain");
}

void QrMenuScreenModel::retryTemplate()
{
    if (m_template)
        m_template->refresh();
}

// The link is worked out at the moment of copying, so it follows the current store, template and
// network state.
void QrMenuScreenModel::copyLink()
{
    Clipboard* clipboard = services() ? services()->find<Clipboard>() : nullptr;
    if (!clipboard) {
        say(QStringLiteral("Copying is not available on this device."), SnackBarTone::error);
        return;
    }
    clipboard->setText(link());
    say(QStringLiteral("Menu link copied"), SnackBarTone::standard, 4000);
}

// Only announces the save; the page's own template changes when m_template reports it.
void QrMenuScreenModel::templateSaved(const QString& key)
{
    say(MenuTemplates::label(MenuTemplates::fromKey(key)) + QStringLiteral(" saved. Menu Preview uses your saved design."));
}
