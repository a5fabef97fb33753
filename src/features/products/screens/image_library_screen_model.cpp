#include "features/products/screens/image_library_screen_model.h"

#include "features/products/services/admin_image_library_service.h"

#include <QPointer>

ImageLibraryScreenModel::ImageLibraryScreenModel(QObject* parent) : ImageLibraryDialogModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

ImageLibraryScreenModel::ImageLibraryScreenModel(const ServiceSet& services, QObject* parent)
    : ImageLibraryDialogModel(services, false, parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

ImageLibraryScreenModel::~ImageLibraryScreenModel() = default;

std::optional<AdminImageModel> ImageLibraryScreenModel::entryOf(const QString& id) const
{
    const QVariant found = entry(id);
    if (!found.canConvert<AdminImageModel>())
        return std::nullopt;
    return found.value<AdminImageModel>();
}

void ImageLibraryScreenModel::archiveImage(const QString& id)
{
    const std::optional<AdminImageModel> image = entryOf(id);
    if (!attached() || !image)
        return;
    // The card stays until the list hears of the archive.
    run(library().archiveImage(*image),
        [this] { say(QStringLiteral("Image removed from library"), SnackBarTone::success); },
        [this](const QString& error) { say(QStringLiteral("Could not remove image: ") + error, SnackBarTone::error); });
}

void ImageLibraryScreenModel::editImage(const QString& id, const QString& name, const QString& description,
                                        const QString& category)
{
    const std::optional<AdminImageModel> image = entryOf(id);
    if (!attached() || !image)
        return;
    run(library().updateImageDetails(*image, name.trimmed(), description.trimmed(), category.trimmed()),
        [this] { say(QStringLiteral("Image details saved"), SnackBarTone::success); },
        [this](const QString& error) { say(QStringLiteral("Could not save image details: ") + error, SnackBarTone::error); });
}

QString ImageLibraryScreenModel::importStoppedText(int done, int total, const QString& error)
{
    return QStringLiteral("Import stopped after %1/%2: %3. Import again to resume; photos already in the library are skipped.")
        .arg(done)
        .arg(total)
        .arg(error);
}

void ImageLibraryScreenModel::importDemoPhotos()
{
    if (!attached() || m_importing)
        return;
    m_importing = true;
    m_done = 0;
    m_total = 0;
    m_importProgress = QStringLiteral("Importing…");
    emit importChanged();
    QPointer<ImageLibraryScreenModel> self(this);
    const auto progress = [self](int done, int total) {
        if (!self)
            return;
        self->m_done = done;
        self->m_total = total;
        self->m_importProgress = QStringLiteral("Importing %1/%2").arg(done).arg(total);
        emit self->importChanged();
    };
    const auto finish = [this] {
        m_importing = false;
        m_importProgress.clear();
        emit importChanged();
    };
    run(library().importDemoImages(progress),
        [this, finish](int created) {
            finish();
            say(created == 0 ? QStringLiteral("Every demo photo is already in the library")
                             : QStringLiteral("Imported %1 demo photos").arg(created),
                SnackBarTone::success);
        },
        [this, finish](const QString& error) {
            const QString text = importStoppedText(m_done, m_total, error);
            finish();
            say(text, SnackBarTone::error, 8000);
        });
}
