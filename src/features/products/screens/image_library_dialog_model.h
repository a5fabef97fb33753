#pragma once
#include "core/data/db/snapshot_stream.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "models/admin_image_model.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AdminImageLibraryService;
class SnackBarHost;

// The shared image library dialog: the active photos, filtered by a search over name,
// description and category and by one category; operators add and remove photos. In selection
// mode each card offers "Use Image", which closes the dialog with that entry.
class ImageLibraryDialogModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool selectionMode MEMBER m_selectionMode NOTIFY selectionModeChanged)
    Q_PROPERTY(bool isOperator READ isOperator NOTIFY listChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY listChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY listChanged)
    Q_PROPERTY(QStringList categories READ categories NOTIFY listChanged)
    Q_PROPERTY(QString effectiveCategory READ effectiveCategory NOTIFY listChanged)
    Q_PROPERTY(RecordListModel* entries READ entries CONSTANT)
    Q_PROPERTY(bool nothingFound READ nothingFound NOTIFY listChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY runningActionsChanged)
    Q_PROPERTY(QString uploadError READ uploadError NOTIFY uploadingChanged)
public:
    static inline const QString allCategories = QStringLiteral("All");
    // The dialog's upload, as its button names it.
    static inline const QString addAction = QStringLiteral("addImage");

    explicit ImageLibraryDialogModel(QObject* parent = nullptr);
    ImageLibraryDialogModel(const ServiceSet& services, bool selectionMode, QObject* parent = nullptr);
    ~ImageLibraryDialogModel() override;

    bool isOperator() const;
    bool failed() const { return m_failed; }
    // Why the list's stream failed; empty while it stands.
    QString streamError() const { return m_streamError; }
    QString searchText() const { return m_search; }
    // Kept trimmed and in lower case.
    void setSearchText(const QString& text);
    QStringList categories() const { return categoriesOf(m_all); }
    QString effectiveCategory() const { return effectiveCategoryOf(categories(), m_category); }
    Q_INVOKABLE void selectCategory(const QString& category);
    RecordListModel* entries() { return &m_shown; }
    const QList<AdminImageModel>& shownEntries() const { return m_shown.records(); }
    bool nothingFound() const { return m_shown.records().isEmpty(); }
    bool uploading() const { return isRunning(addAction); }
    QString uploadError() const { return m_uploadError; }

    // "All", then the entries' distinct non-empty categories in the order they first come.
    static QStringList categoriesOf(const QList<AdminImageModel>& entries);
    // The selected category when it is offered, else "All".
    static QString effectiveCategoryOf(const QStringList& categories, const QString& selected);
    // The entries of the category ("All": every one) whose lower-case "name description
    // category" contains the search text.
    static QList<AdminImageModel> filter(const QList<AdminImageModel>& entries, const QString& search,
                                         const QString& category);

    // The details dialog's texts; the photo is picked next. A failure shows under the title.
    Q_INVOKABLE void addImage(const QString& name, const QString& description, const QString& category);
    Q_INVOKABLE void removeImage(const QString& id);
    // "Use Image": the entry, which closes the dialog with it.
    Q_INVOKABLE QVariant entry(const QString& id) const;

signals:
    void selectionModeChanged();
    void listChanged();
    void uploadingChanged();

protected:
    AdminImageLibraryService& library() const;
    bool attached() const { return m_services; }
    void attach(const ServiceSet* services) override;

private:
    void show(const QList<AdminImageModel>& entries);
    void refilter();

    const ServiceSet* m_services = nullptr;
    bool m_selectionMode = false;
    bool m_failed = false;
    QString m_streamError;
    QString m_search;
    QString m_category = allCategories;
    QList<AdminImageModel> m_all;
    RecordList<AdminImageModel> m_shown;
    QString m_uploadError;
    StreamSubscription m_listening;
};
