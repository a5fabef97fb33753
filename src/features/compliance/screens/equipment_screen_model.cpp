/*
 * Feeds the equipment page: it turns the watched equipment list into rows and starts the two
 * writes, adding a piece and logging a service. Each form has to be opened first, since opening
 * checks the right and keeps the rights, and for a service also the equipment's id, that the later
 * write uses. The rows are rebuilt whole whenever the provider reports a change.
 */
#include "features/compliance/screens/equipment_screen_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "core/utils/validators.h"
#include "core/utils/formatters.h"
#include "core/utils/identifiers.h"
#include "features/compliance/compliance_routes.h"
#include "features/compliance/screens/register_texts.h"

#include <algorithm>

namespace {
QCoro::Task<> createdEquipment(const EquipmentService* service, EquipmentModel equipment, RoutePermissionState rights)
{
    co_await service->createEquipment(std::move(equipment), rights);
}

// Id, record and rights are taken by value, so the write keeps its own copies however the form
// changes while it runs.
QCoro::Task<> loggedService(const EquipmentService* service, QString id, ServiceRecord record,
                            RoutePermissionState rights)
{
    co_await service->addServiceRecord(std::move(id), std::move(record), rights);
}
}  // namespace

// The clock is needed for the overdue flag, which is settled when the row is made and isn't worked
// out again until the list is shown anew.
EquipmentRow EquipmentRow::of(const EquipmentModel& equipment, const Clock& clock)
{
    EquipmentRow row;
    row.id = equipment.id;
    row.name = equipment.name;
    row.subtitle = equipment.brand.value_or(QStringLiteral("No brand")) + QStringLiteral(" • ") +
                   equipment.serialNumber.value_or(QStringLiteral("No serial"));
    row.serviceDue = equipment.isServiceOverdue(clock);
    if (equipment.nextServiceDue)
        row.nextServiceText = QStringLiteral("Next service: ") + Formatters::dayMonthYear(*equipment.nextServiceDue);
    if (equipment.amcVendor)
        row.amcVendorText = QStringLiteral("AMC Vendor: ") + *equipment.amcVendor;
    row.amcPhone = equipment.amcPhone.value_or(QString());
    // Newest first; services of one moment keep their logged order, the later one first.
    QList<ServiceRecord> newest(equipment.serviceHistory.crbegin(), equipment.serviceHistory.crend());
    // The list was reversed above, and a stable sort leaves equal dates in that order: A on 1 May,
    // then B and C both on 3 May, become C, B, A. A plain `std::sort` could swap B and C.
    std::stable_sort(newest.begin(), newest.end(),
                     [](const ServiceRecord& a, const ServiceRecord& b) { return a.date > b.date; });
    // With seven services this takes the first five; with three, `mid` gives all three.
    for (const ServiceRecord& service : newest.mid(0, shownServices)) {
        row.services.append(QVariantMap{
            {QStringLiteral("description"), service.description},
            {QStringLiteral("line"), Formatters::dayMonthYear(service.date) + QStringLiteral(" • ") +
                                         Formatters::wholeRupees(service.cost)},
            {QStringLiteral("vendorName"), service.vendorName.value_or(QString())}});
    }
    return row;
}

EquipmentScreenModel::EquipmentScreenModel(QObject* parent) : RightsPageModel(ComplianceRoutes::equipment(), parent) {}

EquipmentScreenModel::EquipmentScreenModel(const ServiceSet& services, QObject* parent) : EquipmentScreenModel(parent)
{
    attachTo(&services);
}

void EquipmentScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    followRights(*services);
    m_list = services->get<ProviderScope>().watch<EquipmentProvider>();
    connect(m_list.get(), &ProviderBase::changed, this, &EquipmentScreenModel::showEquipment);
    // Shows the state the provider has now; the connection above reports just the changes after
    // it.
    showEquipment();
}

void EquipmentScreenModel::showEquipment()
{
    // `value()` is read only past this check; when it fails, the rows of the last good list stay
    // in the model.
    if (!showProviderState(*m_list))
        return;
    QList<EquipmentRow> rows;
    for (const EquipmentModel& equipment : m_list->value())
        rows.append(EquipmentRow::of(equipment, services()->get<Clock>()));
    m_rows.setRecords(rows);
    // Set after the rows, so whoever reacts to the status finds the rows that belong to it.
    setStatus(rows.isEmpty() ? Status::Empty : Status::Ready);
}

QString EquipmentScreenModel::notice() const
{
    return listNotice(QStringLiteral("No equipment tracked"));
}

bool EquipmentScreenModel::openForm()
{
    if (!allowed(PermissionAction::create))
        return false;
    // Both forms use this member, so opening one replaces the rights kept for the other.
    m_formRights = rights();
    return true;
}

void EquipmentScreenModel::addEquipment(const QString& name, const QString& brand, const QString& serialNumber)
{
    const std::optional<QString> typedName = registerText(name);
    if (!typedName || !services())
        return;
    const Clock& clock = services()->get<Clock>();
    EquipmentModel equipment;
    equipment.id = generateSafeId(QStringLiteral("equip"), clock);
    equipment.name = *typedName;
    equipment.brand = registerText(brand);
    equipment.serialNumber = registerText(serialNumber);
    // The form asks for no purchase date, so the moment of adding is stored as one.
    equipment.purchaseDate = clock.now();
    equipment.createdAt = clock.now();
    run(
        addAction,
        [this, equipment] {
            return createdEquipment(&services()->get<const EquipmentService>(), equipment, m_formRights);
        },
        [this] { emit equipmentAdded(); }, [this](const QString& error) { say(error, SnackBarTone::error); });
}

bool EquipmentScreenModel::openServiceForm(const QString& equipmentId)
{
    if (!allowed(PermissionAction::update))
        return false;
    // Rights and id are stored after the check, so a refused opening leaves the former ones as
    // they were.
    m_formRights = rights();
    m_servicing = equipmentId;
    return true;
}

void EquipmentScreenModel::logService(const QString& description, const QString& cost, const QString& vendorName)
{
    const std::optional<QString> typed = registerText(description);
    // The id is empty until a service form has been opened, so nothing can be logged without a
    // piece of equipment.
    if (!typed || m_servicing.isEmpty() || !services())
        return;
    ServiceRecord record;
    record.date = services()->get<Clock>().now();
    record.description = *typed;
    // Text such as "abc" has no decimal value and is logged as a cost of 0 instead of stopping the
    // entry.
    record.cost = Validators::readDecimal(cost).value_or(0);
    record.vendorName = registerText(vendorName);
    run(
        serviceAction,
        [this, record] {
            // The record is captured, while id and rights are read from the members at this call.
            // From here on the coroutine holds its own copies, so opening another form doesn't
            // redirect a running write.
            return loggedService(&services()->get<const EquipmentService>(), m_servicing, record, m_formRights);
        },
        [this] { emit serviceLogged(); }, [this](const QString& error) { say(error, SnackBarTone::error); });
}
