#pragma once
#include "core/providers/record_list_model.h"
#include "features/compliance/providers/register_providers.h"
#include "features/permissions/widgets/rights_page_model.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One piece of equipment as its card shows it.
struct EquipmentRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(bool serviceDue MEMBER serviceDue)
    Q_PROPERTY(QString nextServiceText MEMBER nextServiceText)
    Q_PROPERTY(QString amcVendorText MEMBER amcVendorText)
    Q_PROPERTY(QString amcPhone MEMBER amcPhone)
    Q_PROPERTY(QVariantList services MEMBER services)
public:
    // How many services a card shows.
    static constexpr int shownServices = 5;

    QString id;
    QString name;
    QString subtitle;          // "Brand • Serial", "No brand • No serial"
    bool serviceDue = false;
    QString nextServiceText;   // "Next service: 5/3/2026", or empty
    QString amcVendorText;     // "AMC Vendor: …", or empty
    QString amcPhone;
    // The five newest services, newest first: maps of "description", "line" ("5/3/2026 • ₹1500")
    // and "vendorName".
    QVariantList services;

    static EquipmentRow of(const EquipmentModel& equipment, const Clock& clock);
    friend bool operator==(const EquipmentRow&, const EquipmentRow&) = default;
};

Q_DECLARE_METATYPE(EquipmentRow)

// "/equipment": the store's equipment by name with services due flagged, the add sheet and the
// log-service dialog. Each write goes with the rights read when its form opened.
class EquipmentScreenModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* equipment READ equipment CONSTANT)
    Q_PROPERTY(QString notice READ notice NOTIFY statusChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY runningActionsChanged)
public:
    static inline const QString addAction = QStringLiteral("addEquipment");
    static inline const QString serviceAction = QStringLiteral("logService");

    explicit EquipmentScreenModel(QObject* parent = nullptr);
    explicit EquipmentScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    RecordListModel* equipment() { return &m_rows; }
    const QList<EquipmentRow>& shownEquipment() const { return m_rows.records(); }
    // "Error: " and the error, or "No equipment tracked"; else empty.
    QString notice() const;
    bool saving() const { return isRunning(addAction) || isRunning(serviceAction); }

    // The add sheet opens only with the create right.
    Q_INVOKABLE bool openForm();
    // "Add Equipment": nothing while the name is blank. `equipmentAdded` closes the sheet; a
    // failure shows in red and keeps it.
    Q_INVOKABLE void addEquipment(const QString& name, const QString& brand, const QString& serialNumber);
    // The log-service dialog opens only with the update right.
    Q_INVOKABLE bool openServiceForm(const QString& equipmentId);
    // "Log": nothing while the description is blank; a cost that is no number is 0.
    // `serviceLogged` closes the dialog; a failure shows in red and keeps it.
    Q_INVOKABLE void logService(const QString& description, const QString& cost, const QString& vendorName);

signals:
    void equipmentAdded();
    void serviceLogged();

private:
    void attach(const ServiceSet* services) override;
    void showEquipment();

    ProviderHandle<EquipmentProvider> m_list;
    RecordList<EquipmentRow> m_rows;
    RoutePermissionState m_formRights;
    QString m_servicing;
};
