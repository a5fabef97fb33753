/*
 * Turns one watched product into the texts, flags and writes of its detail page. attach() and
 * setProductId() both lead to watchProduct(), which watches the provider for the id;
 * followProduct() then maps the provider's state to the page status and emits productChanged().
 * The text and flag getters cache nothing and read through product(), so they go blank or fall
 * back together while there is no good value. Stock changes and the delete go out through
 * productsWriter() and run(), each under its own action name.
 */
#include "features/products/screens/product_detail_screen_model.h"

#include "core/modules/service_set.h"
#include "core/utils/formatters.h"
#include "features/permissions/services/permission_center.h"
#include "features/products/services/product_editor_requests.h"
#include "core/providers/provider_scope.h"
#include "core/widgets/snack_bar_host.h"

#include <algorithm>

namespace {
constexpr qint64 stockCeiling = 999999;

// Stock and threshold texts carry the unit's label: "12 Piece".
QString withUnit(qint64 amount, const ProductModel& product)
{
    return QString::number(amount) + QLatin1Char(' ') + enumLabel(product.unit);
}

// Takes the service and the id by value so that the coroutine frame owns them: the caller's locals
// are gone once adjustStock() returns, while the write may still be suspended.
QCoro::Task<> adjust(std::shared_ptr<ProductsService> service, QString id, qint64 difference)
{
    co_await service->adjustStock(std::move(id), difference);
}

// Owns its service and id for the same reason as adjust().
QCoro::Task<> removeShownProduct(std::shared_ptr<ProductsService> service, QString id)
{
    co_await service->deleteProduct(std::move(id));
}
}

ProductDetailScreenModel::ProductDetailScreenModel(QObject* parent) : CataloguePageModel(parent) {}

ProductDetailScreenModel::ProductDetailScreenModel(const ServiceSet& services, const QString& productId,
                                                   ProductEditorLauncher* editor, QObject* parent)
    : ProductDetailScreenModel(parent)
{
    // The id and the editor are stored before attachTo(), because attach() reads both.
    m_productId = productId;
    m_editor = editor;
    attachTo(&services);
}

ProductDetailScreenModel::~ProductDetailScreenModel() = default;

void ProductDetailScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    followRights(*services);
    m_shellSnackBar = &services->get<SnackBarHost>();
    // An editor handed to the constructor wins; the service set's one only fills the gap.
    if (!m_editor)
        m_editor = &services->get<ProductEditorRequests>();
    watchProduct();
}

void ProductDetailScreenModel::setProductId(const QString& id)
{
    if (m_productId == id)
        return;
    m_productId = id;
    watchProduct();
}

void ProductDetailScreenModel::watchProduct()
{
    // The watch needs both the services and an id, which may arrive in either order; whichever
    // comes later gets past this check.
    if (!services() || m_productId.isEmpty())
        return;
    // Cuts the link to the previous id's provider before the handle is replaced, so a late change
    // there cannot call followProduct(), which reads only m_product.
    if (m_product)
        disconnect(m_product.get(), nullptr, this, nullptr);
    m_product = services()->get<ProviderScope>().watch<ProductByIdProvider>(m_productId);
    connect(m_product.get(), &ProviderBase::changed, this, &ProductDetailScreenModel::followProduct);
    // Shows the state the provider has now, without waiting for its next change.
    followProduct();
}

void ProductDetailScreenModel::followProduct()
{
    // The error is tested first, so a failure wins even when the provider also holds a value. A
    // value that is present but holds no product means the id was not found, hence Empty and not
    // Loading.
    if (m_product->hasError())
        setStatus(Status::Failed, QStringLiteral("Failed to load product"));
    else if (!m_product->hasValue())
        setStatus(Status::Loading);
    else
        setStatus(m_product->value() ? Status::Ready : Status::Empty);
    emit productChanged();
}

std::optional<ProductModel> ProductDetailScreenModel::product() const
{
    // Nothing watched, still loading and failed all give nullopt, and the provider's own value can
    // be nullopt for an unknown id, so callers need just one test.
    if (!m_product || !m_product->hasValue() || m_product->hasError())
        return std::nullopt;
    return m_product->value();
}

QString ProductDetailScreenModel::title() const
{
    const std::optional<ProductModel> shown = product();
    return shown ? shown->name : QStringLiteral("Product Details");
}

QString ProductDetailScreenModel::unitLabel() const
{
    const std::optional<ProductModel> shown = product();
    return shown ? enumLabel(shown->unit) : QString();
}

QString ProductDetailScreenModel::sellingPriceText() const
{
    const std::optional<ProductModel> shown = product();
    return shown ? Formatters::currency(shown->price) : QString();
}

bool ProductDetailScreenModel::hasCost() const
{
    const std::optional<ProductModel> shown = product();
    return shown && shown->purchasePrice.has_value();
}

QString ProductDetailScreenModel::costPriceText() const
{
    // hasCost() is true only with both a product and a purchase price, which is what makes the two
    // dereferences valid. The profit getters below rely on the same check.
    return hasCost() ? Formatters::currency(*product()->purchasePrice) : QString();
}

QString ProductDetailScreenModel::stockText() const
{
    const std::optional<ProductModel> shown = product();
    return shown ? withUnit(shown->stock, *shown) : QString();
}

QString ProductDetailScreenModel::lowStockText() const
{
    const std::optional<ProductModel> shown = product();
    if (!shown)
        return QString();
    return shown->lowStockAlert ? withUnit(*shown->lowStockAlert, *shown) : QStringLiteral("—");
}

bool ProductDetailScreenModel::stockLow() const
{
    const std::optional<ProductModel> shown = product();
    // The threshold itself counts as low: stock 5 with a threshold of 5 gives true. Without a
    // threshold the answer is false, whatever the stock.
    return shown && shown->lowStockAlert && shown->stock <= *shown->lowStockAlert;
}

QString ProductDetailScreenModel::stockWarning() const
{
    if (!stockLow())
        return QString();
    // stockLow() has already established that there is a product to dereference.
    return product()->stock == 0 ? QStringLiteral("Out of stock!") : QStringLiteral("Low stock - Reorder soon");
}

QString ProductDetailScreenModel::profitPerUnitText() const
{
    return hasCost() ? Formatters::currency(product()->price - *product()->purchasePrice) : QString();
}

bool ProductDetailScreenModel::profitPositive() const
{
    // Breaking even is not positive: price 40 with cost 40 gives false.
    return hasCost() && product()->price - *product()->purchasePrice > 0;
}

QString ProductDetailScreenModel::profitPercentText() const
{
    if (!hasCost())
        return QString();
    const double cost = *product()->purchasePrice;
    // A cost of 0 would make the division below meaningless.
    if (cost <= 0)
        return QStringLiteral("-");
    // The percentage is taken on the cost, not on the price: price 60 and cost 40 give 20 / 40 *
    // 100, shown as "50.0%"; price 30 gives "-25.0%".
    return QString::number((product()->price - cost) / cost * 100, 'f', 1) + QLatin1Char('%');
}

bool ProductDetailScreenModel::profitPercentPositive() const
{
    // The extra cost test matches the "-" text: with price 10 and cost 0 profitPositive() is true,
    // but this is false.
    return hasCost() && *product()->purchasePrice > 0 && product()->price - *product()->purchasePrice > 0;
}

QString ProductDetailScreenModel::barcode() const
{
    const std::optional<ProductModel> shown = product();
    return shown && shown->barcode ? *shown->barcode : QString();
}

QString ProductDetailScreenModel::currentStockLine() const
{
    return QStringLiteral("Current stock: ") + stockText();
}

QString ProductDetailScreenModel::deleteQuestion() const
{
    return QStringLiteral("Are you sure you want to delete \"") + title() +
           QStringLiteral("\"?\n\nThis menu item may appear in existing bills. Deleting it won't remove it from past "
                          "bills, but it will no longer be available for new orders.\n\nThis action cannot be undone.");
}

bool ProductDetailScreenModel::adjustStock(bool add, const QString& quantityText)
{
    bool ok = false;
    // Blanks around the number are dropped; an empty text, "1.5" or letters leave ok false.
    const qint64 quantity = quantityText.trimmed().toLongLong(&ok);
    const std::optional<ProductModel> shown = product();
    if (!ok || quantity <= 0 || !shown)
        return false;
    // The target is worked out from the stock on show, but only its difference is written. Stock
    // 12 plus 5 gives target 17 and sends 5; stock 3 minus 5 stops at 0 and sends -3.
    const qint64 target = add ? shown->stock + quantity : std::clamp(shown->stock - quantity, qint64(0), stockCeiling);
    const std::shared_ptr<ProductsService> writer = productsWriter();
    if (!writer)
        return true;
    // Built now and captured by value, because the success callback can run after `shown` is gone.
    const QString done = (add ? QStringLiteral("Added ") : QStringLiteral("Removed ")) + QString::number(quantity) +
                         QLatin1Char(' ') + enumLabel(shown->unit);
    return run(
        adjustAction, [&] { return adjust(writer, shown->id, target - shown->stock); },
        [this, done] {
            emit stockAdjusted();
            say(done, SnackBarTone::success);
        },
        [this](const QString& error) { say(error, SnackBarTone::error); });
}

void ProductDetailScreenModel::editProduct()
{
    if (const std::optional<ProductModel> shown = product())
        m_editor->openEditor(*shown);
}

void ProductDetailScreenModel::deleteProduct()
{
    const std::optional<ProductModel> shown = product();
    // A second request while the delete is still running is dropped.
    if (!shown || isRunning(deleteAction))
        return;
    const std::shared_ptr<ProductsService> writer = productsWriter(QStringLiteral("Failed to delete product: "));
    if (!writer)
        return;
    run(
        deleteAction, [&] { return removeShownProduct(writer, shown->id); },
        [this] {
            // The page leaves at once: the shell's snack bar outlives it.
            m_shellSnackBar->showMessage(QStringLiteral("Product deleted"), SnackBarTone::success,
                                         int(SnackBarMessage::standardDuration.count()));
            // Emitted after the message, since the page leaves on this signal.
            emit deleted();
        },
        [this](const QString& error) {
            say(QStringLiteral("Failed to delete product: ") + error, SnackBarTone::error);
        });
}

void ProductDetailScreenModel::retry()
{
    if (m_product)
        m_product->refresh();
}
