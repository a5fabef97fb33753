/*
 * Holds the state of the sheet that adds or edits a menu item, from the first field to the saved
 * record. Numbers stay text while they are typed; buildRecord parses them and merges the form with
 * the item being edited, and submit checks rights and name before it saves. A picture is either a
 * reference or an offline draft, which saveRecord links to the item once that has an id. Uploads,
 * library choices, saves and deletions go through run, and close() resets those still under way.
 * After closing, the methods that start work return at once.
 */
#include "features/products/screens/add_product_modal_model.h"

#include "core/modules/service_set.h"
#include "core/data/active_store_manager.h"
#include "core/async/unobserved.h"
#include "core/services/images/image_service.h"
#include "core/services/images/offline_image_upload_exception.h"
#include "core/utils/csv.h"
#include "core/utils/validators.h"
#include "core/widgets/snack_bar_host.h"
#include "features/permissions/services/permission_center.h"
#include "features/products/services/products_service.h"
#include "features/products/services/image_library_requests.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "features/products/services/pending_product_image_upload_service.h"

#include <QSet>
#include <algorithm>

namespace {

const QString itemNameField = QStringLiteral("Item name");
// Begins with a full stop because it is joined to a finished message: "Product added. Image sync
// is pending…".
const QString pendingSuffix = QStringLiteral(". Image sync is pending until internet is available.");

// "  Tea " gives "Tea", and text of blanks alone gives none, so optional fields are never stored
// as empty strings.
std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Empty text is none; text that is no number is none too.
std::optional<double> realOrNone(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Parsing follows the C locale and not the user's: "12.5" gives 12.5, while "12,5" is no
    // number and gives none.
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The way back from realOrNone: no value becomes empty text, which is read as no value again.
QString realText(const std::optional<double>& value)
{
    return value ? Csv::number(*value) : QString();
}

// The references the image box can show: web addresses and the app's own assets.
std::optional<QString> shownReference(const std::optional<QString>& reference)
{
    // The prefix "http" also covers "https". Any other reference counts as no picture.
    if (!reference || !(reference->startsWith(QLatin1String("http")) || reference->startsWith(QLatin1String("assets/"))))
        return std::nullopt;
    return reference;
}

template <typename E>
QVariantList choicesOf(std::initializer_list<E> values)
{
    // The first row has an empty value, which setDietaryTag and setSpiceLevel read as no choice.
    QVariantList rows{QVariantMap{{QStringLiteral("value"), QString()}, {QStringLiteral("text"), QStringLiteral("None")}}};
    for (E value : values) {
        const QString symbol = enumEmoji(value);
        rows << QVariantMap{{QStringLiteral("value"), enumName(value)},
                            {QStringLiteral("text"), symbol + QLatin1Char(' ') + enumLabel(value)}};
    }
    return rows;
}

// Writes the record and links a draft to it; the item's id. An edit leaves the stock to what
// the database holds, so a sale made meanwhile keeps its decrement.
QCoro::Task<QString> saveRecord(std::shared_ptr<ProductsService> writer, ProductModel record, bool editing,
                                std::optional<QString> draftId, std::optional<QString> storeId,
                                PendingProductImageUploadService* queue)
{
    // An edit keeps its id; a new item gets its id from addProduct below, since the draft can only
    // be linked once the item has one.
    QString id = record.id;
    if (editing) {
        // The whole record is written apart from the stock, so fields the form does not show go
        // back with the values the record was loaded with.
        QVariantMap fields = record.toFirestore();
        fields.remove(QStringLiteral("stock"));
        co_await writer->updateProductFields(record.id, fields);
    } else {
        id = co_await writer->addProduct(record);
    }
    // Skipped without an id, as there would be no item to link the draft to. The link is awaited,
    // so a failure there makes the whole save fail although the record has been written.
    if (draftId && !id.isEmpty()) {
        co_await queue->attachDraftToProduct(*draftId, id, storeId);
        // Started but not awaited: the sheet can close without waiting for the picture to upload.
        startUnobserved(queue->processPendingUploads(false));
    }
    co_return id;
}

// Takes the writer and the id by value, so the coroutine keeps both alive even if the sheet goes
// away while it waits.
QCoro::Task<> removeEditedProduct(std::shared_ptr<ProductsService> writer, QString id)
{
    co_await writer->deleteProduct(id);
}

}

// Carries one of three results out of the upload: an address after success, keptOffline with a
// draft, or neither when the picker was closed.
struct AddProductModalModel::UploadOutcome
{
    std::optional<QString> address;  // none and not kept offline: the picker was closed
    bool keptOffline = false;
    QString message;
    std::optional<QString> draftId;
    std::optional<QByteArray> draftBytes;
};

AddProductModalModel::AddProductModalModel(QObject* parent) : CataloguePageModel(parent)
{
    // The rights decide submitEnabled, so a change of rights is announced as a change of state.
    connect(this, &CataloguePageModel::rightsChanged, this, &AddProductModalModel::stateChanged);
    // The page's snack bar, which the sheet shows over itself, outlives the sheet.
    connect(this, &ScreenModel::message, this, [this](const QString& text, SnackBarTone tone, int durationMs) {
        if (m_pageSnackBar)
            m_pageSnackBar->showMessage(text, tone, durationMs);
    });
}

AddProductModalModel::AddProductModalModel(const ServiceSet& services, const std::optional<ProductModel>& product,
                                           QObject* parent)
    : AddProductModalModel(parent)
{
    // Fills the form before the services are attached, so a product passed in is already in place
    // when attaching begins.
    if (product)
        fillFrom(*product);
    attachTo(&services);
}

AddProductModalModel::~AddProductModalModel() = default;

void AddProductModalModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    followRights(*services);
    // m_products is held as a member, so the list stays watched while the sheet is in use.
    m_products = services->get<ProviderScope>().watch<ProductsProvider>();
    // The category entries are computed from the product list, so each change of the list makes
    // them out of date.
    connect(m_products.get(), &ProviderBase::changed, this, &AddProductModalModel::categoriesChanged);
    setStatus(Status::Ready);
    emit categoriesChanged();
}

QVariant AddProductModalModel::productValue() const
{
    return m_editing ? QVariant::fromValue(*m_editing) : QVariant();
}

void AddProductModalModel::setProduct(const QVariant& product)
{
    // A value that is null or no product leaves the form untouched, so an unset property does not
    // clear it.
    if (!product.canConvert<ProductModel>() || product.isNull())
        return;
    fillFrom(product.value<ProductModel>());
}

void AddProductModalModel::fillFrom(const ProductModel& product)
{
    // The whole record is kept because buildRecord starts from it when an item is edited.
    m_editing = product;
    m_name = product.name;
    // Numbers become text here and are parsed again only in buildRecord, so half-typed input can
    // stay in the field.
    m_price = Csv::number(product.price);
    m_purchasePrice = realText(product.purchasePrice);
    m_subCategory = product.subCategory.value_or(QString());
    m_descriptionEn = product.descriptionEn.value_or(QString());
    m_descriptionHi = product.descriptionHi.value_or(QString());
    m_descriptionTe = product.descriptionTe.value_or(QString());
    m_gstRate = realText(product.gstRate);
    m_discount = realText(product.discount);
    m_barcode = product.barcode.value_or(QString());
    m_category = product.category;
    m_dietaryTag = product.dietaryTag;
    m_spiceLevel = product.spiceLevel;
    m_allergens = product.allergens;
    m_available = product.isAvailable;
    m_imageReference = shownReference(product.imageUrl);
    emit formChanged();
    emit stateChanged();
    emit categoriesChanged();
}

void AddProductModalModel::setPageSnackBar(SnackBarHost* host)
{
    m_pageSnackBar = host;
}

QString AddProductModalModel::title() const
{
    return isEditing() ? QStringLiteral("Edit Menu Item") : QStringLiteral("Add Menu Item");
}

QString AddProductModalModel::submitText() const
{
    return isEditing() ? QStringLiteral("✅ UPDATE PRODUCT") : QStringLiteral("✅ ADD PRODUCT");
}

bool AddProductModalModel::submitEnabled() const
{
    // The two modes need different rights: update for an existing item, create for a new one.
    return isEditing() ? canUpdate() : canCreate();
}

// With products in "Tea", "Snacks" and "Tea" and "Juice" newly chosen, the entries are "Snacks",
// "Tea", "Juice" and the marker for a new category. Before the products have loaded, only the
// chosen category and the marker are listed.
QStringList AddProductModalModel::categoryEntries() const
{
    QStringList entries;
    if (m_products && m_products->hasValue()) {
        QSet<QString> seen;
        for (const ProductModel& product : m_products->value()) {
            // The comparison is exact, so "tea" and "Tea" are two entries.
            if (product.category && !product.category->isEmpty() && !seen.contains(*product.category)) {
                seen.insert(*product.category);
                entries << *product.category;
            }
        }
        // Code-unit order, as the catalogue's other lists sort names.
        std::sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseSensitive) < 0;
        });
    }
    // A category that no product uses yet must still be listed, or the selection would have no
    // entry to show. It follows the sorted names.
    if (m_category && !m_category->isEmpty() && !entries.contains(*m_category))
        entries << *m_category;
    entries << addNewMarker;
    return entries;
}

// True means the entry was the marker: nothing has changed, and the caller has to ask for a name
// and pass it to addCategory. False means the category was set.
bool AddProductModalModel::chooseCategory(const QString& entry)
{
    if (entry == addNewMarker)
        return true;
    m_category = entry;
    emit formChanged();
    emit categoriesChanged();
    return false;
}

void AddProductModalModel::addCategory(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    // Uses the same path as a pick from the list, so both signals go out and the new name appears
    // among the entries.
    chooseCategory(trimmed);
}

QString AddProductModalModel::dietaryTag() const
{
    return m_dietaryTag ? enumName(*m_dietaryTag) : QString();
}

void AddProductModalModel::setDietaryTag(const QString& value)
{
    // The empty value must be caught before enumFromString, because it means no choice and names
    // no tag.
    m_dietaryTag = value.isEmpty() ? std::nullopt : std::optional<DietaryTag>(enumFromString<DietaryTag>(value));
    emit formChanged();
}

QString AddProductModalModel::spiceLevel() const
{
    return m_spiceLevel ? enumName(*m_spiceLevel) : QString();
}

void AddProductModalModel::setSpiceLevel(const QString& value)
{
    m_spiceLevel = value.isEmpty() ? std::nullopt : std::optional<SpiceLevel>(enumFromString<SpiceLevel>(value));
    emit formChanged();
}

QVariantList AddProductModalModel::dietChoices()
{
    // DietaryTag::none is a choice besides the empty "None" row. Both are saved alike, since
    // buildRecord turns no choice into DietaryTag::none.
    return choicesOf({DietaryTag::veg, DietaryTag::nonVeg, DietaryTag::egg, DietaryTag::jain, DietaryTag::none});
}

QVariantList AddProductModalModel::spiceChoices()
{
    return choicesOf({SpiceLevel::mild, SpiceLevel::medium, SpiceLevel::hot, SpiceLevel::extraHot, SpiceLevel::na});
}

QStringList AddProductModalModel::allergenChoices()
{
    return {QStringLiteral("Gluten"), QStringLiteral("Dairy"), QStringLiteral("Nuts"), QStringLiteral("Eggs"),
            QStringLiteral("Soy"), QStringLiteral("Shellfish"), QStringLiteral("Fish"), QStringLiteral("Sesame")};
}

void AddProductModalModel::setAllergen(const QString& allergen, bool selected)
{
    // The check keeps each allergen in the list once, however often it is selected.
    if (selected && !m_allergens.contains(allergen))
        m_allergens << allergen;
    else if (!selected)
        m_allergens.removeAll(allergen);
    emit formChanged();
}

// The order decides what is shown: a running upload hides the picture, and a picture hides a
// draft.
AddProductModalModel::ImageState AddProductModalModel::imageState() const
{
    if (uploading())
        return ImageState::Uploading;
    if (m_imageReference && !m_imageReference->isEmpty())
        return ImageState::Picture;
    if (m_draftBytes)
        return ImageState::Draft;
    return ImageState::Empty;
}

// Embeds the bytes in a data URL, so the view can show a draft that has no web address yet.
QString AddProductModalModel::draftImage() const
{
    return m_draftBytes ? QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(m_draftBytes->toBase64())
                        : QString();
}

// None before services are attached, and also when no store is active.
std::optional<QString> AddProductModalModel::storeId() const
{
    return services() ? services()->get<ActiveStoreManager>().storeId() : std::nullopt;
}

QCoro::Task<AddProductModalModel::UploadOutcome> AddProductModalModel::uploadOutcome(ImageService& images,
                                                                                  std::optional<QString> storeId)
{
    UploadOutcome outcome;
    // An upload kept offline is a result here and not a failure: it becomes an outcome with its
    // draft, so finishUpload handles it. Other exceptions pass through and end in startUpload's
    // error message.
    try {
        outcome.address = co_await images.pickAndUploadProductImage(storeId);
    } catch (const OfflineImageUploadException& kept) {
        outcome.keptOffline = true;
        outcome.message = kept.message();
        outcome.draftId = kept.draftId();
        outcome.draftBytes = kept.draftBytes();
    }
    co_return outcome;
}

void AddProductModalModel::uploadImage()
{
    if (uploading() || m_closed || !services())
        return;
    startUpload();
}

void AddProductModalModel::reuploadImage()
{
    if (uploading() || m_closed || !services())
        return;
    // The old reference goes first, so the box no longer shows the old picture once the upload has
    // ended.
    m_imageReference.reset();
    startUpload();
}

void AddProductModalModel::startUpload()
{
    // The state change is announced here only if run accepted the work; finishUpload and the error
    // handler announce the end.
    if (!run(
            uploadAction, [this] { return uploadOutcome(services()->get<ImageService>(), storeId()); },
            [this](const UploadOutcome& outcome) { finishUpload(outcome); },
            [this](const QString& error) {
                // "Exception: no network" is shown as "Upload failed: no network".
                say(QStringLiteral("Upload failed: ") + QString(error).remove(QStringLiteral("Exception: ")),
                    SnackBarTone::error, 5000);
                emit stateChanged();
            }))
        return;
    emit stateChanged();
}

// A closed picker gives neither a draft nor an address, so picture and draft stay as they were and
// nothing is said.
void AddProductModalModel::finishUpload(const UploadOutcome& outcome)
{
    if (outcome.keptOffline) {
        m_draftId = outcome.draftId;
        m_draftBytes = outcome.draftBytes;
        // The draft takes the place of the reference, or the record would be saved with the old
        // picture's address. The other branch drops the draft for the same reason, so that submit
        // does not link it.
        m_imageReference.reset();
        say(outcome.message, SnackBarTone::warning, 5000);
    } else if (outcome.address) {
        m_imageReference = outcome.address;
        m_draftId.reset();
        m_draftBytes.reset();
        say(QStringLiteral("✅ Image uploaded"), SnackBarTone::success, 4000);
    }
    emit stateChanged();
}

// Drops the draft along with the reference, so a save that follows stores no picture and links no
// draft.
void AddProductModalModel::clearImage()
{
    m_imageReference.reset();
    m_draftId.reset();
    m_draftBytes.reset();
    emit stateChanged();
}

void AddProductModalModel::chooseFromLibrary()
{
    if (uploading() || m_closed || !services())
        return;
    // The request ends with an entry or, when nothing was chosen, with none, which leaves the form
    // alone. A failure is passed over without a message.
    QCoro::Task<std::optional<AdminImageModel>> chosen = services()->get<ImageLibraryRequests>().choose();
    run(std::move(chosen), [this](const std::optional<AdminImageModel>& entry) {
        if (entry)
            applyLibraryImage(entry->name, entry->category, entry->description, entry->imageUrl);
    }, [](const QString&) {});
}

void AddProductModalModel::applyLibraryImage(const QString& name, const QString& category, const QString& description,
                                             const QString& imageUrl)
{
    // Empty texts do not overwrite what was typed: an entry with only a name replaces the name and
    // the picture and leaves category and description.
    if (!name.isEmpty())
        m_name = name;
    if (!category.isEmpty())
        m_category = category;
    if (!description.isEmpty())
        m_descriptionEn = description;
    m_imageReference = imageUrl;
    // A draft from an earlier offline upload must go, or submit would link it to an item that now
    // has a library picture.
    m_draftId.reset();
    m_draftBytes.reset();
    emit formChanged();
    emit stateChanged();
    emit categoriesChanged();
}

ProductModel AddProductModalModel::buildRecord() const
{
    ProductModel record;
    if (m_editing) {
        // What the form does not show stays as the item had it.
        record = *m_editing;
        // An item without a low-stock limit is given 5, the same as a new item.
        record.lowStockAlert = m_editing->lowStockAlert.value_or(5);
        record.barcode = trimmedOrNone(m_barcode);
    } else {
        // A new item starts without stock; the form sets no amount.
        record.stock = 0;
        record.lowStockAlert = 5;
        record.unit = ProductUnit::piece;
        // Taken from the app's clock; without services the timestamp is the default one, but
        // submit does not get this far without them.
        record.createdAt = services() ? services()->get<Clock>().now() : Timestamp();
        record.showInQrMenu = true;
        record.isSpecial = false;
    }
    record.name = m_name.trimmed();
    // The price is required in the record, so empty or unreadable text becomes 0, while purchase
    // price, tax rate and discount become none.
    record.price = realOrNone(m_price).value_or(0);
    record.purchasePrice = realOrNone(m_purchasePrice);
    record.imageUrl = m_imageReference;
    record.category = m_category ? trimmedOrNone(*m_category) : std::nullopt;
    record.subCategory = trimmedOrNone(m_subCategory);
    record.descriptionEn = trimmedOrNone(m_descriptionEn);
    record.descriptionHi = trimmedOrNone(m_descriptionHi);
    record.descriptionTe = trimmedOrNone(m_descriptionTe);
    record.isAvailable = m_available;
    // No choice is stored as an explicit none, so a saved record always has a tag; the spice level
    // does the same with na.
    record.dietaryTag = m_dietaryTag.value_or(DietaryTag::none);
    record.spiceLevel = m_spiceLevel.value_or(SpiceLevel::na);
    record.allergens = m_allergens;
    record.gstRate = realOrNone(m_gstRate);
    record.discount = realOrNone(m_discount);
    return record;
}

// The checks run in a fixed order: state of the sheet, rights, name, writer. Each one that fails
// stops the save with the form left as it is.
void AddProductModalModel::submit()
{
    if (saving() || m_closed || !services())
        return;
    // Chosen first because the refusal message has to name the right that is missing.
    const PermissionAction action = isEditing() ? PermissionAction::update : PermissionAction::create;
    if (!submitEnabled()) {
        say(PermissionCenter::deniedActionMessage(route, action), SnackBarTone::warning);
        return;
    }
    // Set on each attempt, so an error from an earlier attempt disappears once the name is valid.
    // The signal goes out in both cases to show or clear it.
    m_nameError = Validators::name(m_name, itemNameField).value_or(QString());
    emit stateChanged();
    if (!m_nameError.isEmpty())
        return;
    const std::shared_ptr<ProductsService> writer = productsWriter(QStringLiteral("Failed: "));
    if (!writer)
        return;
    // Remembered before the save starts, because the message at the end must fit what was
    // submitted and not what the form holds by then.
    const bool withDraft = m_draftId.has_value();
    const bool editing = isEditing();
    run(
        saveAction,
        [&] {
            // The lambda around this call refers to submit's locals, so run must call it before
            // submit returns. saveRecord takes its arguments by value and does not depend on them
            // afterwards.
            return saveRecord(writer, buildRecord(), editing, m_draftId, storeId(),
                              &services()->get<PendingProductImageUploadService>());
        },
        [this, withDraft, editing](const QString&) {
            // The store's own write shows in the list now, not at the next poll.
            if (m_products)
                m_products->refresh();
            // With a draft linked the text is "Product added" plus the pending suffix, in the
            // warning tone; without one it is the plain text in the success tone.
            const QString done = editing ? QStringLiteral("Product updated") : QStringLiteral("Product added");
            closeWith(withDraft ? done + pendingSuffix : done, withDraft ? SnackBarTone::warning : SnackBarTone::success);
        },
        [this](const QString& error) {
            // The sheet stays open with its input, so the user can try again.
            say(QStringLiteral("Failed: ") + error, SnackBarTone::error);
        });
}

// More than a query: when the right is missing it also shows the refusal, so call it only when the
// user has asked to delete.
bool AddProductModalModel::mayDelete()
{
    if (canDelete())
        return true;
    say(PermissionCenter::deniedActionMessage(route, PermissionAction::delete_), SnackBarTone::warning);
    return false;
}

void AddProductModalModel::deleteProduct()
{
    // The right is checked last, so the refusal appears only when there is an item to delete and
    // the sheet is still open.
    if (!m_editing || m_closed || !mayDelete())
        return;
    const std::shared_ptr<ProductsService> writer = productsWriter();
    if (!writer)
        return;
    // It waits for the database without a limit; a failure shows nothing and the sheet stays.
    run(removeEditedProduct(writer, m_editing->id), [this] { close(); }, [](const QString&) {});
}

void AddProductModalModel::closeWith(const QString& text, SnackBarTone tone)
{
    // The sheet closes first, and the message then goes to the page's snack bar, which remains on
    // screen.
    close();
    say(text, tone);
}

void AddProductModalModel::close()
{
    if (m_closed)
        return;
    // Set before the runs are reset and the signals go out, so a listener that calls close() again
    // returns at once and closedChanged is sent only once.
    m_closed = true;
    // Whatever is still on its way belongs to a sheet that is gone.
    resetRuns();
    emit closedChanged();
    emit stateChanged();
}
