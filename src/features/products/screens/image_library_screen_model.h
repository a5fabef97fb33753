#pragma once
#include "core/widgets/snack_bar_host.h"
#include "features/products/screens/image_library_dialog_model.h"

// The console's image library page: the dialog's list and filter; one operation at a time, an
// upload or the demo import. Each photo's details are edited, a photo archived ("Image removed
// from library" once the cloud took it; a refusal keeps it and says why), and the demo
// restaurant's photos imported once each, counting its way through them.
class ImageLibraryScreenModel : public ImageLibraryDialogModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY operationChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY operationChanged)
    Q_PROPERTY(QString importButtonText READ importButtonText NOTIFY operationChanged)
    Q_PROPERTY(QString importQuestion READ importQuestion NOTIFY operationChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY listChanged)
public:
    static inline const QString importLabel = QStringLiteral("Import Demo Products");
    static inline const QString removedText = QStringLiteral("Image removed from library");

    explicit ImageLibraryScreenModel(QObject* parent = nullptr);
    explicit ImageLibraryScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~ImageLibraryScreenModel() override;

    SnackBarHost* snackBar() { return &m_snackBar; }
    // An upload or an import runs.
    bool busy() const { return uploading() || m_importing; }
    bool importing() const { return m_importing; }
    // "Importing d/n" while the import runs; n is the last import's total, at first the photo set's.
    QString importButtonText() const;
    QString importQuestion() const;
    // "Could not load image library: " and the stream's error; empty while it stands.
    QString loadError() const;

    // The details dialog's texts; the photo is picked next.
    Q_INVOKABLE void uploadImage(const QString& name, const QString& description, const QString& category);
    Q_INVOKABLE void archiveImage(const QString& id);
    Q_INVOKABLE void editImage(const QString& id, const QString& name, const QString& description,
                               const QString& category);
    // After "Import" in the confirmation.
    Q_INVOKABLE void importDemoPhotos();

    static QString importedText(int created);
    static QString importStoppedText(int done, int total, const QString& error);

signals:
    void operationChanged();

private:
    void attach(const ServiceSet* services) override;
    std::optional<AdminImageModel> entryOf(const QString& id) const;

    SnackBarHost m_snackBar;
    bool m_importing = false;
    int m_done = 0;
    int m_total = 0;
};
