/*
 * Drives the catalogue page from three live sources: the product list, the sync flags and the
 * image upload queue. attach() connects each source to its own follow method and then calls that
 * method once for the present state. List changes and searches both end in showPage(), which cuts
 * one page out of the matching rows and sets the status. A CSV import runs from importCsv()
 * through startUpload() to showResult(), with progress reported on the way. Queue requests made by
 * the user pass through queueAction(), which turns them away when offline.
 */
#include "features/products/screens/products_web_screen_model.h"

#include "core/modules/service_set.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/product_csv_service.h"
#include "core/utils/formatters.h"
#include "core/utils/uncaught_errors.h"
#include "features/permissions/services/permission_center.h"
#include "features/products/services/image_library_requests.h"
#include "features/products/services/pending_product_image_upload_service.h"
#include "features/products/services/product_editor_requests.h"
#include "core/providers/provider_scope.h"

namespace {
// The queue's failures are nobody's to show here; they go to the error capture.
QCoro::Task<> reportingFailures(QCoro::Task<> action)
{
    try {
        co_await std::move(action);
    } catch (...) {
        UncaughtErrors::report(std::current_exception());
        // Rethrown so that the awaiting side still sees a failure and does not take the action for
        // a success.
        throw;
    }
}

// The batch write keeps its service alive while it runs, which a store switch may replace.
QCoro::Task<qsizetype> uploadAll(std::shared_ptr<ProductsService> service, QList<ProductModel> products,
                                 ProductsService::Progress onProgress)
{
    co_return co_await service->addProductsBatch(std::move(products), std::move(onProgress));
}
}

ProductsWebScreenModel::ProductsWebScreenModel(QObject* parent) : CataloguePageModel(parent)
{
    // What the rights allow shows on the page's empty state too.
    connect(this, &CataloguePageModel::rightsChanged, this, &ProductsWebScreenModel::pageChanged);
}

ProductsWebScreenModel::ProductsWebScreenModel(const ServiceSet& services, Tools tools, QObject* parent)
    : ProductsWebScreenModel(parent)
{
    // Stored before attachTo(), because attach() fills in only the tools that are still null.
    m_tools = tools;
    attachTo(&services);
}

ProductsWebScreenModel::~ProductsWebScreenModel() = default;

void ProductsWebScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    followRights(*services);
    if (!m_tools.editor)
        m_tools.editor = &services->get<ProductEditorRequests>();
    if (!m_tools.imageQueue)
        m_tools.imageQueue = &services->get<ProductImageQueue>();
    if (!m_tools.imageLibrary)
        m_tools.imageLibrary = &services->get<ImageLibraryRequests>();
    if (!m_tools.csv)
        m_tools.csv = &services->get<ProductCsvService>();
    m_list = services->get<ProviderScope>().watch<ProductsProvider>();
    connect(m_list.get(), &ProviderBase::changed, this, &ProductsWebScreenModel::followList);
    m_syncStatus = services->get<ProviderScope>().watch<ProductsSyncStatusProvider>();
    connect(m_syncStatus.get(), &ProviderBase::changed, this, &ProductsWebScreenModel::followSyncStatus);
    connect(m_tools.imageQueue, &ProductImageQueue::statsChanged, this, &ProductsWebScreenModel::followQueue);
    // The connections above report later changes; these three calls show what the list, the sync
    // flags and the queue hold already.
    followList();
    followSyncStatus();
    followQueue();
    // Picks up uploads left waiting as soon as the page has its services. Both callbacks are
    // empty, so neither outcome shows a message here, unlike syncNow().
    run(reportingFailures(m_tools.imageQueue->processPendingUploads(false)), [] {}, [](const QString&) {});
}

void ProductsWebScreenModel::followList()
{
    // The list's value is read only after showProviderState() has answered true.
    if (!showProviderState(*m_list, listFailedText))
        return;
    m_catalogue.setProducts(m_list->value());
    // The matches are positions in the catalogue, so they must be worked out again after
    // setProducts(); the old ones could point at other products or past the end.
    m_matches = m_catalogue.matches(m_search);
    // A live update asks for the page already on show, so the reader is not sent back to the start
    // as after a new search.
    showPage(m_shown.page);
}

void ProductsWebScreenModel::followSyncStatus()
{
    QVariantMap pending;
    // While the provider is loading or has failed, the map stays empty and no row shows as
    // waiting.
    if (m_syncStatus->hasValue() && !m_syncStatus->hasError()) {
        const QMap<QString, bool>& flags = m_syncStatus->value();
        // Only ids with a true flag are kept: flags a = true and b = false give a map with just a.
        for (auto it = flags.constBegin(); it != flags.constEnd(); ++it)
            if (it.value())
                pending.insert(it.key(), true);
    }
    // Bindings are woken only when the set of waiting products has really changed.
    if (pending == m_pendingWrites)
        return;
    m_pendingWrites = pending;
    emit pendingWritesChanged();
}

void ProductsWebScreenModel::showPage(int requestedPage)
{
    m_shown = CataloguePage::of(m_matches.size(), requestedPage);
    // Only the rows of this page go into the list model; m_matches keeps the whole search result
    // for paging.
    m_page.setRecords(m_catalogue.at(m_matches, m_shown.first, m_shown.end));
    // Without a good list value the status is left alone; otherwise a search typed during loading
    // or after a failure would turn that state into Empty.
    if (m_list && m_list->hasValue() && !m_list->hasError())
        setStatus(m_matches.isEmpty() ? Status::Empty : Status::Ready);
    // Emitted even when the page number stays the same, since the search text, the footers and the
    // empty message are notified by it too.
    emit pageChanged();
}

void ProductsWebScreenModel::setSearchText(const QString& text)
{
    m_search = text.toLower();
    m_matches = m_catalogue.matches(m_search);
    // The old page number belongs to the previous matches, so a new search starts at the first
    // page.
    showPage(0);
}

void ProductsWebScreenModel::setGridView(bool grid)
{
    if (m_gridView == grid)
        return;
    m_gridView = grid;
    emit gridViewChanged();
}

void ProductsWebScreenModel::previousPage()
{
    if (hasPrevious())
        showPage(m_shown.page - 1);
}

void ProductsWebScreenModel::nextPage()
{
    if (hasNext())
        showPage(m_shown.page + 1);
}

QString ProductsWebScreenModel::priceText(double price)
{
    return Formatters::currency(price);
}

QString ProductsWebScreenModel::emptyMessage() const
{
    return m_search.isEmpty() ? QStringLiteral("Add your first menu item to get started")
                              : QStringLiteral("No data available");
}

bool ProductsWebScreenModel::emptyOffersAdd() const
{
    // The button appears only for an empty catalogue, not for a search without hits. It also
    // depends on the create right, which is why the constructor ties rightsChanged to pageChanged.
    return m_search.isEmpty() && canCreate();
}

void ProductsWebScreenModel::reload()
{
    if (m_list)
        m_list->refresh();
}

void ProductsWebScreenModel::followQueue()
{
    const PendingImageQueueStats stats = m_tools.imageQueue->stats();
    // Equal figures are dropped, so the banner is notified only when there is something new to
    // show.
    if (stats == m_queueStats)
        return;
    m_queueStats = stats;
    emit queueChanged();
}

QString ProductsWebScreenModel::bannerText() const
{
    // Counts of 0 are left out. With 1 draft, 2 pending, none failed and the queue at work, the
    // text reads "Syncing product images... (1 draft (tap Add Product to save), 2 pending)".
    QStringList parts;
    if (m_queueStats.drafts > 0)
        parts << QString::number(m_queueStats.drafts) + QStringLiteral(" draft (tap Add Product to save)");
    if (m_queueStats.pending > 0)
        parts << QString::number(m_queueStats.pending) + QStringLiteral(" pending");
    if (m_queueStats.failed > 0)
        parts << QString::number(m_queueStats.failed) + QStringLiteral(" failed");
    const QString joined = parts.join(QStringLiteral(", "));
    return m_queueStats.processing ? QStringLiteral("Syncing product images... (") + joined + QLatin1Char(')')
                                   : QStringLiteral("Image sync queue: ") + joined;
}

void ProductsWebScreenModel::queueAction(const std::function<QCoro::Task<>()>& action, const QString& done)
{
    if (services() && services()->get<ConnectivityService>().isOffline()) {
        say(offlineText, SnackBarTone::warning);
        return;
    }
    run(reportingFailures(action()), [this, done] { say(done, SnackBarTone::success); }, [](const QString&) {});
}

void ProductsWebScreenModel::syncNow()
{
    ProductImageQueue* queue = m_tools.imageQueue;
    // The lambda delays the call: queueAction() invokes it only after its offline check. It passes
    // true where the automatic start in attach() passes false.
    queueAction([queue] { return queue->processPendingUploads(true); }, QStringLiteral("Image sync started"));
}

void ProductsWebScreenModel::retryFailed()
{
    ProductImageQueue* queue = m_tools.imageQueue;
    queueAction([queue] { return queue->retryFailedUploads(); }, QStringLiteral("Retry started for failed image uploads"));
}

void ProductsWebScreenModel::openEditor(const QString& productId)
{
    const bool isNew = productId.isEmpty();
    const RoutePermissionState allowed = rights();
    // One call covers two rights: a new item needs create, an existing one needs update, and the
    // refusal names the one that is absent.
    if (isNew ? !allowed.canCreate : !allowed.canUpdate) {
        say(PermissionCenter::deniedActionMessage(route, isNew ? PermissionAction::create : PermissionAction::update),
            SnackBarTone::warning);
        return;
    }
    if (isNew) {
        m_tools.editor->openEditor(std::nullopt);
        return;
    }
    // Searches the whole catalogue, not just the page on show. An id no longer in it, for instance
    // after a live update, opens nothing.
    for (const ProductModel& product : m_catalogue.products()) {
        if (product.id == productId) {
            m_tools.editor->openEditor(product);
            return;
        }
    }
}

void ProductsWebScreenModel::openLibrary()
{
    m_tools.imageLibrary->openLibrary();
}

void ProductsWebScreenModel::exportCsv()
{
    if (!m_list || !m_list->hasValue() || m_list->hasError() || m_list->value().isEmpty()) {
        say(QStringLiteral("No menu items to export"), SnackBarTone::warning);
        return;
    }
    // Counted now, because the live list may have changed by the time the export finishes.
    const qsizetype count = m_list->value().size();
    run(
        m_tools.csv->exportToDownloads(m_list->value()),
        [this, count](const std::optional<QString>& path) {
            // No path means no file was written to report, so nothing is said.
            if (path)
                say(QStringLiteral("✅ Exported ") + QString::number(count) + QStringLiteral(" menu items to CSV"),
                    SnackBarTone::success);
        },
        [this](const QString& error) { say(QStringLiteral("Export failed: ") + error, SnackBarTone::error); });
}

void ProductsWebScreenModel::importCsv()
{
    // m_importing is set in startUpload() and cleared on either outcome, so no new import begins
    // during an upload.
    if (m_importing)
        return;
    run(m_tools.csv->importProducts(), [this](const CsvImportResult& parsed) {
        // With no products there is nothing to upload. Row errors still bring up the result, which
        // then counts as Failed; with no errors either, the import ends silently.
        if (parsed.products.isEmpty()) {
            if (parsed.hasErrors())
                showResult(0, parsed.skippedRows, parsed.errors);
            return;
        }
        startUpload(parsed);
    });
}

void ProductsWebScreenModel::startUpload(const CsvImportResult& parsed)
{
    const ProviderHandle<ProductsServiceProvider> writer = services()->get<ProviderScope>().watch<ProductsServiceProvider>();
    // Without a usable service the import ends here. The row errors are kept and the upload error
    // is added, so the result shows 0 added and counts as Failed.
    if (writer->hasError() || !writer->value()) {
        showResult(0, parsed.skippedRows, parsed.errors + QStringList{QStringLiteral("Upload failed: ") + writer->errorText()});
        return;
    }
    const std::shared_ptr<ProductsService> service = writer->value();
    // All figures are reset before the upload starts, so the page begins at "0 / total" and not
    // with the last import's numbers.
    m_importing = true;
    m_importWritten = 0;
    m_importTotal = parsed.products.size();
    m_importSkipped = parsed.skippedRows;
    emit importChanged();
    // The service holds the progress callback and may call it after this model is destroyed; the
    // QPointer is null by then and the call does nothing.
    const QPointer<ProductsWebScreenModel> self(this);
    ProductsService::Progress onProgress = [self](qsizetype written, qsizetype) {
        if (!self)
            return;
        self->m_importWritten = written;
        emit self->importChanged();
    };
    // Copied because `parsed` is only a reference and may be gone when the callbacks run.
    const qsizetype skipped = parsed.skippedRows;
    const QStringList errors = parsed.errors;
    run(
        uploadAll(service, parsed.products, std::move(onProgress)),
        [this, skipped, errors](qsizetype written) {
            // The progress display is ended before the result is shown, on both outcomes.
            m_importing = false;
            emit importChanged();
            showResult(written, skipped, errors);
        },
        [this, skipped, errors](const QString& error) {
            m_importing = false;
            emit importChanged();
            // The last reported progress stands as the number added. If 400 of 1000 were written
            // before the failure, the result shows 400 and counts as Warnings; at 0 written it is
            // Failed.
            showResult(m_importWritten, skipped, errors + QStringList{QStringLiteral("Upload failed: ") + error});
        });
}

QString ProductsWebScreenModel::importProgressText() const
{
    return QString::number(m_importWritten) + QStringLiteral(" / ") + QString::number(m_importTotal) +
           QStringLiteral(" products uploaded");
}

QString ProductsWebScreenModel::importSkippedText() const
{
    return m_importSkipped > 0 ? QString::number(m_importSkipped) + QStringLiteral(" rows skipped") : QString();
}

void ProductsWebScreenModel::showResult(qsizetype added, qsizetype skipped, const QStringList& errors)
{
    m_resultShown = true;
    m_resultAdded = added;
    m_resultSkipped = skipped;
    m_resultErrors = errors;
    emit resultChanged();
}

void ProductsWebScreenModel::closeResult()
{
    // Only the flag is cleared; the counts and errors stay until the next showResult() replaces
    // them.
    m_resultShown = false;
    emit resultChanged();
}

ProductsWebScreenModel::ResultKind ProductsWebScreenModel::resultKind() const
{
    // Errors alone decide: skipped rows without an error still count as Successful. With errors, 0
    // added means Failed and 1 or more means Warnings.
    if (m_resultErrors.isEmpty())
        return ResultKind::Successful;
    return m_resultAdded == 0 ? ResultKind::Failed : ResultKind::Warnings;
}

QString ProductsWebScreenModel::resultTitle() const
{
    switch (resultKind()) {
    case ResultKind::Failed: return QStringLiteral("Import Failed");
    case ResultKind::Warnings: return QStringLiteral("Import Completed with Warnings");
    // Breaks out to the return below, so the function also ends with a value after the switch.
    case ResultKind::Successful: break;
    }
    return QStringLiteral("Import Successful");
}

QString ProductsWebScreenModel::resultAddedText() const
{
    return m_resultAdded > 0 ? QString::number(m_resultAdded) + QStringLiteral(" products added") : QString();
}

QString ProductsWebScreenModel::resultSkippedText() const
{
    return m_resultSkipped > 0 ? QString::number(m_resultSkipped) + QStringLiteral(" rows skipped") : QString();
}
