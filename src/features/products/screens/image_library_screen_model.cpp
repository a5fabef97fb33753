/*
 * Extends the dialog's list and filter with a page's operations: upload, archive, edit and a demo
 * import with progress. Each operation runs through the inherited run(), and its outcome is
 * reported with say(), whose messages reach the snack bar by the connection made in the
 * constructors. The import keeps its own flag and counters, and operationChanged tells QML to read
 * them and the busy state again. Uploads and imports exclude each other, while archiving and
 * editing are barred only during an import.
 */
#include "features/products/screens/image_library_screen_model.h"

#include "features/products/services/admin_image_library_service.h"

#include <QPointer>

ImageLibraryScreenModel::ImageLibraryScreenModel(QObject* parent) : ImageLibraryDialogModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
    connect(this, &ScreenModel::runningActionsChanged, this, &ImageLibraryScreenModel::operationChanged);
}

ImageLibraryScreenModel::ImageLibraryScreenModel(const ServiceSet& services, QObject* parent)
    : ImageLibraryDialogModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
    connect(this, &ScreenModel::runningActionsChanged, this, &ImageLibraryScreenModel::operationChanged);
    // Attaching waits for this constructor because a virtual call during the base's construction
    // would reach the base's attach() and leave the photo total unset.
    attachTo(&services);
}

ImageLibraryScreenModel::~ImageLibraryScreenModel() = default;

void ImageLibraryScreenModel::attach(const ServiceSet* services)
{
    ImageLibraryDialogModel::attach(services);
    // The base returns early without services, so library() may be used only after this check.
    if (attached())
        m_total = library().demoPhotoCount();
    emit operationChanged();
}

QString ImageLibraryScreenModel::importButtonText() const
{
    // With 3 done of 40 the button reads "Importing 3/40".
    return m_importing ? QStringLiteral("Importing %1/%2").arg(m_done).arg(m_total) : importLabel;
}

QString ImageLibraryScreenModel::importQuestion() const
{
    return QStringLiteral("Copy %1 food photos with their names, descriptions and categories into the shared Library. "
                          "Existing entries are kept. Already imported demo items are skipped.")
        .arg(m_total);
}

QString ImageLibraryScreenModel::loadError() const
{
    return failed() ? QStringLiteral("Could not load image library: ") + streamError() : QString();
}

std::optional<AdminImageModel> ImageLibraryScreenModel::entryOf(const QString& id) const
{
    const QVariant found = entry(id);
    // The base answers an unknown id with an invalid QVariant, which cannot convert and becomes
    // none here.
    if (!found.canConvert<AdminImageModel>())
        return std::nullopt;
    return found.value<AdminImageModel>();
}

void ImageLibraryScreenModel::uploadImage(const QString& name, const QString& description, const QString& category)
{
    // An import counts as busy too, so this check is stricter than the base's addImage, which
    // looks at uploads alone.
    if (!attached() || busy())
        return;
    // A closed file choice adds nothing and says nothing.
    run(
        addAction, [&] { return library().addImage(name, description, category); },
        [](const std::optional<AdminImageModel>&) {},
        [this](const QString& error) { say(QStringLiteral("Upload failed: ") + error, SnackBarTone::error); });
}

void ImageLibraryScreenModel::archiveImage(const QString& id)
{
    // This is a copy, so a list delivery that replaces the entries does not change the image being
    // archived.
    const std::optional<AdminImageModel> image = entryOf(id);
    if (!attached() || !image || m_importing)
        return;
    // The card stays until the list hears of the archive.
    run(library().archiveImage(*image), [this] { say(removedText, SnackBarTone::success, 4000); },
        [this](const QString& error) { say(QStringLiteral("Could not remove image: ") + error, SnackBarTone::error); });
}

void ImageLibraryScreenModel::editImage(const QString& id, const QString& name, const QString& description,
                                        const QString& category)
{
    const std::optional<AdminImageModel> image = entryOf(id);
    if (!attached() || !image || m_importing)
        return;
    // Success says nothing; only a failure brings a message.
    run(library().updateImageDetails(*image, name, description, category), [] {},
        [this](const QString& error) { say(QStringLiteral("Update failed: ") + error, SnackBarTone::error); });
}

QString ImageLibraryScreenModel::importedText(int created)
{
    return QString::number(created) + QStringLiteral(" demo food images added. Existing library entries were kept.");
}

QString ImageLibraryScreenModel::importStoppedText(int done, int total, const QString& error)
{
    // Each arg() fills the lowest marker left, so the error goes in last and a "%1" inside it is
    // not taken for a marker. With 3, 40 and "offline" the text starts "Import stopped after 3/40
    // items: offline."
    return QStringLiteral("Import stopped after %1/%2 items: %3. Run Import Demo Products again to resume.")
        .arg(done)
        .arg(total)
        .arg(error);
}

void ImageLibraryScreenModel::importDemoPhotos()
{
    if (!attached() || busy())
        return;
    // Set before the work starts, so busy() already refuses a second import or an upload.
    m_importing = true;
    m_done = 0;
    emit operationChanged();
    // The service holds the progress callback and could call it after the page is gone; the
    // QPointer is then null and the call does nothing.
    QPointer<ImageLibraryScreenModel> self(this);
    const auto progress = [self](int done, int total) {
        if (!self)
            return;
        self->m_done = done;
        // The reported total replaces the one read at attach and stays after the import, so the
        // question text uses it too.
        self->m_total = total;
        emit self->operationChanged();
    };
    const auto finish = [this] {
        m_importing = false;
        emit operationChanged();
    };
    run(library().importDemoImages(progress),
        [this, finish](int created) {
            finish();
            say(importedText(created), SnackBarTone::success);
        },
        [this, finish](const QString& error) {
            // Built before finish() emits operationChanged, so a listener that starts another
            // import at once cannot reset the counters this text reports.
            const QString text = importStoppedText(m_done, m_total, error);
            finish();
            say(text, SnackBarTone::error, 8000);
        });
}
