#pragma once
#include "core/widgets/snack_bar_host.h"
#include "features/products/screens/image_library_dialog_model.h"

// The console's image library page: the dialog's list and filter, with each photo's details
// edited and the photo archived ("Image removed from library" once the cloud took it; a refusal
// keeps it and says why), and the demo restaurant's photos imported once each.
class ImageLibraryScreenModel : public ImageLibraryDialogModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
    Q_PROPERTY(bool importing READ importing NOTIFY importChanged)
    Q_PROPERTY(QString importProgress READ importProgress NOTIFY importChanged)
public:
    explicit ImageLibraryScreenModel(QObject* parent = nullptr);
    explicit ImageLibraryScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~ImageLibraryScreenModel() override;

    SnackBarHost* snackBar() { return &m_snackBar; }
    bool importing() const { return m_importing; }
    // "Importing d/n" while an import runs.
    QString importProgress() const { return m_importProgress; }

    Q_INVOKABLE void archiveImage(const QString& id);
    Q_INVOKABLE void editImage(const QString& id, const QString& name, const QString& description,
                               const QString& category);
    Q_INVOKABLE void importDemoPhotos();

    // The words of a stopped import: how far it came, why, and that running it again resumes.
    static QString importStoppedText(int done, int total, const QString& error);

signals:
    void importChanged();

private:
    std::optional<AdminImageModel> entryOf(const QString& id) const;

    SnackBarHost m_snackBar;
    bool m_importing = false;
    QString m_importProgress;
    int m_done = 0;
    int m_total = 0;
};
