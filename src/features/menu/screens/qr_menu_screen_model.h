#pragma once
#include "core/data/current_hotel_id_provider.h"
#include "core/providers/record_list_model.h"
#include "features/auth/providers/auth_providers.h"
#include "features/hotels/providers/hotel_providers.h"
#include "features/menu/models/menu_preview.h"
#include "features/menu/providers/menu_template_provider.h"
#include "features/permissions/widgets/rights_page_model.h"
#include "features/products/providers/products_provider.h"

#include <QtQml/qqmlregistration.h>

// "/qr-menu": the chosen store's public menu link with its QR code, the store's template, the
// header and the inline preview of what guests see. The status is the preview's.
class QrMenuScreenModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasStore READ hasStore NOTIFY pageChanged)
    Q_PROPERTY(QString storeId READ storeId NOTIFY pageChanged)
    Q_PROPERTY(QString restaurantName READ restaurantName NOTIFY pageChanged)
    Q_PROPERTY(QString logoPath READ logoPath NOTIFY pageChanged)
    Q_PROPERTY(bool isDemo READ isDemo NOTIFY pageChanged)
    Q_PROPERTY(QString intro READ intro NOTIFY pageChanged)
    Q_PROPERTY(QString demoNote READ demoNote NOTIFY pageChanged)
    Q_PROPERTY(QString link READ link NOTIFY pageChanged)
    Q_PROPERTY(QString qrNote READ qrNote NOTIFY pageChanged)
    Q_PROPERTY(QString previewPath READ previewPath NOTIFY pageChanged)
    Q_PROPERTY(QString templateKey READ templateKey NOTIFY pageChanged)
    Q_PROPERTY(bool templateLoaded READ templateLoaded NOTIFY pageChanged)
    Q_PROPERTY(bool templateFailed READ templateFailed NOTIFY pageChanged)
    Q_PROPERTY(QString templateLine READ templateLine NOTIFY pageChanged)
    Q_PROPERTY(RecordListModel* previewRows READ previewRows CONSTANT)
    Q_PROPERTY(QString previewNotice READ previewNotice NOTIFY statusChanged)
public:
    static inline const QString demoNoteText = QStringLiteral(
        "Opens a fresh sample menu with the selected design. Demo item edits are not shared. Orders stay on this "
        "device and are not sent to a restaurant.");

    static inline const QString thisMachineOnlyText = QStringLiteral(
        "This menu opens only on this machine until the store is opened to the network.");

    explicit QrMenuScreenModel(QObject* parent = nullptr);
    explicit QrMenuScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    bool hasStore() const { return !m_storeId.isEmpty(); }
    QString storeId() const { return m_storeId; }
    QString restaurantName() const;
    QString logoPath() const;
    bool isDemo() const;
    QString intro() const;
    QString demoNote() const { return isDemo() ? demoNoteText : QString(); }
    // The link guests' phones open: on the store's guest address while the local cloud is open to
    // the network, else on the web app's host.
    QString link() const;
    // Above the QR code: the demo's note, or thisMachineOnlyText while no phone can open the link.
    QString qrNote() const;
    // "Menu Preview" opens the store's guest menu here, as a preview.
    QString previewPath() const;
    QString templateKey() const;
    bool templateLoaded() const;
    bool templateFailed() const;
    QString templateLine() const;
    // The preview's headings and cards, one row each, so its list makes only those in sight.
    RecordListModel* previewRows() { return &m_previewRows; }
    // "Could not load menu items." or "No menu items available."; else empty.
    QString previewNotice() const;
    const QList<MenuPreviewGroup>& previewGroups() const { return m_previewGroups; }

    // "₹" and the price in whole rupees.
    Q_INVOKABLE static QString priceText(double price);
    // Veg and jain dishes are green, the others red.
    Q_INVOKABLE static bool isVegetarian(const QString& dietaryTag);

    Q_INVOKABLE void retryTemplate();
    Q_INVOKABLE void copyLink();
    // The picker saved `key`.
    Q_INVOKABLE void templateSaved(const QString& key);

signals:
    void pageChanged();

private:
    void attach(const ServiceSet* services) override;
    void follow();
    void showProducts();
    // The preview of a new list, put together on the thread pool: a catalogue of thousands takes
    // longer than a frame. A list that came meanwhile wins.
    void preparePreview(const QList<ProductModel>& products);
    void showPreview(QList<MenuPreviewGroup> groups, QList<MenuPreviewRow> rows);

    ProviderHandle<CurrentHotelIdProvider> m_storeChoice;
    ProviderHandle<CurrentHotelProvider> m_store;
    ProviderHandle<SelectedShopLogoProvider> m_logo;
    ProviderHandle<IsDemoModeProvider> m_demo;
    ProviderHandle<MenuTemplateProvider> m_template;
    ProviderHandle<ProductsProvider> m_products;
    QString m_storeId;
    QList<MenuPreviewGroup> m_previewGroups;
    RecordList<MenuPreviewRow> m_previewRows;
    // Counts the lists shown, so a preparation of an earlier one lands nowhere.
    quint64 m_previewTurn = 0;
};
