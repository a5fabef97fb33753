/*
 * Keeps the image library's entries from a live stream and shows the part that passes the search
 * and category. Every delivery replaces the full list, and each delivery, search or category
 * change then rebuilds the shown rows through one refilter. Stream errors set a failed state that
 * the next delivery clears. Adding and removing go to the library service and leave the local
 * lists alone.
 */
#include "features/products/screens/image_library_dialog_model.h"

#include "core/modules/service_set.h"
#include "core/async/unobserved.h"
#include "features/products/services/admin_image_library_service.h"

ImageLibraryDialogModel::ImageLibraryDialogModel(QObject* parent) : ScreenModel(parent) {}

ImageLibraryDialogModel::ImageLibraryDialogModel(const ServiceSet& services, bool selectionMode, QObject* parent)
    : ScreenModel(parent)
{
    m_selectionMode = selectionMode;
    attachTo(&services);
}

ImageLibraryDialogModel::~ImageLibraryDialogModel() = default;

AdminImageLibraryService& ImageLibraryDialogModel::library() const
{
    return m_services->get<AdminImageLibraryService>();
}

void ImageLibraryDialogModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_services = services;
    // Opening the stream can throw before any handler is in place, so the catch sets the same
    // failed state as the stream's error handler.
    try {
        m_listening = library().watchImages().listen(
            this, [this](const QList<AdminImageModel>& entries) { show(entries); },
            [this](const std::exception_ptr& error) {
                // The entries already received stay in place; a failure changes the flag, the
                // texts and the status.
                m_failed = true;
                m_streamError = ::errorText(error);
                setStatus(Status::Failed, QStringLiteral("Could not load image library."));
                emit listChanged();
            });
    } catch (...) {
        m_failed = true;
        m_streamError = ::errorText(std::current_exception());
        setStatus(Status::Failed, QStringLiteral("Could not load image library."));
    }
    emit listChanged();
}

bool ImageLibraryDialogModel::isOperator() const
{
    return m_services && m_services->get<AdminImageLibraryService>().isOperator();
}

void ImageLibraryDialogModel::show(const QList<AdminImageModel>& entries)
{
    m_failed = false;
    m_streamError.clear();
    m_all = entries;
    // The status follows the whole library, not the filter: a search without hits stays Ready and
    // shows through nothingFound instead.
    setStatus(entries.isEmpty() ? Status::Empty : Status::Ready);
    refilter();
}

void ImageLibraryDialogModel::refilter()
{
    // Uses the effective category, so a chosen one that vanishes from the entries falls back to
    // "All". The choice itself is kept and applies again if the category returns.
    m_shown.setRecords(filter(m_all, m_search, effectiveCategory()));
    emit listChanged();
}

void ImageLibraryDialogModel::setSearchText(const QString& text)
{
    // The filter lowers the entry's text but not the search, so the search must be stored in lower
    // case: "  Soup " becomes "soup".
    m_search = text.trimmed().toLower();
    refilter();
}

void ImageLibraryDialogModel::selectCategory(const QString& category)
{
    m_category = category;
    refilter();
}

QStringList ImageLibraryDialogModel::categoriesOf(const QList<AdminImageModel>& entries)
{
    QStringList categories{allCategories};
    for (const AdminImageModel& entry : entries) {
        // The list starts with "All", so an entry whose own category is "All" adds no second one.
        if (!entry.category.isEmpty() && !categories.contains(entry.category))
            categories << entry.category;
    }
    return categories;
}

QString ImageLibraryDialogModel::effectiveCategoryOf(const QStringList& categories, const QString& selected)
{
    return categories.contains(selected) ? selected : allCategories;
}

QList<AdminImageModel> ImageLibraryDialogModel::filter(const QList<AdminImageModel>& entries, const QString& search,
                                                       const QString& category)
{
    QList<AdminImageModel> passed;
    for (const AdminImageModel& entry : entries) {
        if (category != allCategories && entry.category != category)
            continue;
        const QString text = (entry.name + QLatin1Char(' ') + entry.description + QLatin1Char(' ') + entry.category).toLower();
        // An empty search is contained in every text and so passes all entries of the category.
        // The joined text also lets a search run across fields: name "Soup" and description "Hot"
        // match "soup hot".
        if (text.contains(search))
            passed << entry;
    }
    return passed;
}

void ImageLibraryDialogModel::addImage(const QString& name, const QString& description, const QString& category)
{
    if (!m_services || uploading())
        return;
    // Clears the previous attempt's error before the new upload starts.
    m_uploadError.clear();
    emit uploadingChanged();
    run(
        addAction, [&] { return library().addImage(name, description, category); },
        [](const std::optional<AdminImageModel>&) {},
        [this](const QString& error) {
            m_uploadError = QStringLiteral("Upload failed: ") + error;
            emit uploadingChanged();
        });
}

void ImageLibraryDialogModel::removeImage(const QString& id)
{
    if (!m_services)
        return;
    for (const AdminImageModel& entry : std::as_const(m_all)) {
        if (entry.id == id) {
            // Removed at once, without a word; a refusal goes to the error capture.
            startUnobserved(library().archiveImage(entry));
            return;
        }
    }
}

QVariant ImageLibraryDialogModel::entry(const QString& id) const
{
    for (const AdminImageModel& entry : m_all) {
        if (entry.id == id)
            return QVariant::fromValue(entry);
    }
    // An unknown id gives an invalid QVariant, which callers can tell from an entry.
    return {};
}
