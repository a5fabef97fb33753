#pragma once
#include "core/providers/record_list_model.h"
#include "features/products/models/catalogue_search.h"
#include "features/products/providers/products_provider.h"
#include "features/products/screens/catalogue_page_model.h"
#include "features/products/services/catalogue_tools.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <QtQml/qqmlregistration.h>

class ProductCsvService;
struct CsvImportResult;

// "/products": the store's whole catalogue with search and pages of 20, as a table, a card
// grid or phone cards; the CSV export and import with its progress and result; the image
// upload queue's line; the ways to the editor and the image library. The list's state is the
// model's status: loading, failed ("Something went wrong"), empty, ready.
class ProductsWebScreenModel : public CataloguePageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchText READ searchText NOTIFY pageChanged)
    Q_PROPERTY(bool gridView READ gridView WRITE setGridView NOTIFY gridViewChanged)
    Q_PROPERTY(RecordListModel* products READ products CONSTANT)
    Q_PROPERTY(QVariantMap pendingWrites READ pendingWrites NOTIFY pendingWritesChanged)
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY pageChanged)
    Q_PROPERTY(bool hasPrevious READ hasPrevious NOTIFY pageChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY pageChanged)
    Q_PROPERTY(QString footerText READ footerText NOTIFY pageChanged)
    Q_PROPERTY(QString phoneFooterText READ phoneFooterText NOTIFY pageChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY pageChanged)
    Q_PROPERTY(bool emptyOffersAdd READ emptyOffersAdd NOTIFY pageChanged)
    Q_PROPERTY(bool bannerVisible READ bannerVisible NOTIFY queueChanged)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY queueChanged)
    Q_PROPERTY(bool bannerFailed READ bannerFailed NOTIFY queueChanged)
    Q_PROPERTY(bool showSyncNow READ showSyncNow NOTIFY queueChanged)
    Q_PROPERTY(bool showRetryFailed READ showRetryFailed NOTIFY queueChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY importChanged)
    Q_PROPERTY(double importProgress READ importProgress NOTIFY importChanged)
    Q_PROPERTY(QString importProgressText READ importProgressText NOTIFY importChanged)
    Q_PROPERTY(QString importSkippedText READ importSkippedText NOTIFY importChanged)
    Q_PROPERTY(bool resultShown READ resultShown NOTIFY resultChanged)
    Q_PROPERTY(ResultKind resultKind READ resultKind NOTIFY resultChanged)
    Q_PROPERTY(QString resultTitle READ resultTitle NOTIFY resultChanged)
    Q_PROPERTY(QString resultAddedText READ resultAddedText NOTIFY resultChanged)
    Q_PROPERTY(QString resultSkippedText READ resultSkippedText NOTIFY resultChanged)
    Q_PROPERTY(QStringList resultErrors READ resultErrors NOTIFY resultChanged)
public:
    enum class ResultKind { Successful, Warnings, Failed };
    Q_ENUM(ResultKind)

    static inline const QString listFailedText = QStringLiteral("Something went wrong");
    static inline const QString offlineText = QStringLiteral("You are offline. Images will sync when internet is back.");

    // What the screen opens and shows; each one not given is the products module's.
    struct Tools
    {
        ProductEditorLauncher* editor = nullptr;
        ProductImageQueue* imageQueue = nullptr;
        ImageLibraryLauncher* imageLibrary = nullptr;
        ProductCsvService* csv = nullptr;
    };

    explicit ProductsWebScreenModel(QObject* parent = nullptr);
    ProductsWebScreenModel(const ServiceSet& services, Tools tools, QObject* parent = nullptr);
    ~ProductsWebScreenModel() override;

    // A price as the catalogue shows it ("₹1,200").
    Q_INVOKABLE static QString priceText(double price);

    QString searchText() const { return m_search; }
    // Lower-cases the text and goes back to the first page.
    Q_INVOKABLE void setSearchText(const QString& text);
    bool gridView() const { return m_gridView; }
    void setGridView(bool grid);
    RecordListModel* products() { return &m_page; }
    const QList<ProductModel>& shownProducts() const { return m_page.records(); }
    // Product id → true while its writes wait for the store of record (the rows' sync badge).
    QVariantMap pendingWrites() const { return m_pendingWrites; }
    int page() const { return m_shown.page; }
    int pageCount() const { return m_shown.pageCount; }
    bool hasPrevious() const { return m_shown.hasPrevious(); }
    bool hasNext() const { return m_shown.hasNext(); }
    QString footerText() const { return m_shown.footer(false); }
    QString phoneFooterText() const { return m_shown.footer(true); }
    Q_INVOKABLE void previousPage();
    Q_INVOKABLE void nextPage();
    // "No data available" while searching, else "Add your first menu item to get started".
    QString emptyMessage() const;
    bool emptyOffersAdd() const;
    Q_INVOKABLE void reload();

    bool bannerVisible() const { return !m_queueStats.isEmpty(); }
    QString bannerText() const;
    bool bannerFailed() const { return m_queueStats.failed > 0; }
    bool showSyncNow() const { return m_queueStats.pending > 0 && !m_queueStats.processing; }
    bool showRetryFailed() const { return m_queueStats.failed > 0; }
    Q_INVOKABLE void syncNow();
    Q_INVOKABLE void retryFailed();

    // An empty id opens the editor for a new item; the right it needs is checked first.
    Q_INVOKABLE void openEditor(const QString& productId);
    Q_INVOKABLE void openLibrary();

    Q_INVOKABLE void exportCsv();
    Q_INVOKABLE void importCsv();
    bool importing() const { return m_importing; }
    double importProgress() const { return m_importTotal > 0 ? double(m_importWritten) / double(m_importTotal) : 0; }
    qsizetype importWritten() const { return m_importWritten; }
    QString importProgressText() const;
    QString importSkippedText() const;

    bool resultShown() const { return m_resultShown; }
    ResultKind resultKind() const;
    QString resultTitle() const;
    QString resultAddedText() const;
    QString resultSkippedText() const;
    QStringList resultErrors() const { return m_resultErrors; }
    qsizetype resultAdded() const { return m_resultAdded; }
    Q_INVOKABLE void closeResult();

signals:
    void gridViewChanged();
    void pendingWritesChanged();
    void pageChanged();
    void queueChanged();
    void importChanged();
    void resultChanged();

private:
    void attach(const ServiceSet* services) override;
    void followList();
    void followSyncStatus();
    void followQueue();
    void showPage(int requestedPage);
    void startUpload(const CsvImportResult& parsed);
    void showResult(qsizetype added, qsizetype skipped, const QStringList& errors);
    // Queue calls start as soon as they are made, so they are made only once online.
    void queueAction(const std::function<QCoro::Task<>()>& action, const QString& done);

    Tools m_tools;
    ProviderHandle<ProductsProvider> m_list;
    ProviderHandle<ProductsSyncStatusProvider> m_syncStatus;
    QVariantMap m_pendingWrites;
    CatalogueSearch m_catalogue;
    QList<qsizetype> m_matches;
    CataloguePage m_shown;
    RecordList<ProductModel> m_page;
    QString m_search;
    bool m_gridView = false;
    PendingImageQueueStats m_queueStats;
    bool m_importing = false;
    qsizetype m_importWritten = 0;
    qsizetype m_importTotal = 0;
    qsizetype m_importSkipped = 0;
    bool m_resultShown = false;
    qsizetype m_resultAdded = 0;
    qsizetype m_resultSkipped = 0;
    QStringList m_resultErrors;
};
