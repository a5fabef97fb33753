#include "features/products/screens/vendors_screen_model.h"

#include "core/modules/service_set.h"
#include "core/utils/formatters.h"
#include "core/utils/identifiers.h"
#include "core/utils/validators.h"
#include "domain/permissions/permission_modules.h"
#include "features/products/services/vendor_service.h"
#include "features/products/services/vendor_settlement_service.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"

#include <cmath>

namespace {
QCoro::Task<> createdVendor(const VendorService* service, VendorModel vendor)
{
    co_await service->createVendor(std::move(vendor));
}

QCoro::Task<> deletedVendor(const VendorService* service, QString id)
{
    co_await service->deleteVendor(std::move(id));
}

QCoro::Task<> recordedSettlement(const VendorSettlementService* service, bool purchase, QString vendorId,
                                 double amount, std::optional<QString> note)
{
    if (purchase)
        co_await service->recordPurchase(std::move(vendorId), amount, std::move(note));
    else
        co_await service->recordPayment(std::move(vendorId), amount, std::move(note));
}

std::optional<QString> typedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QString withNote(QString date, const QVariant& note)
{
    if (!note.isNull() && !note.toString().isEmpty())
        date += QStringLiteral(" | ") + note.toString();
    return date;
}
}  // namespace

VendorRow VendorRow::of(const VendorModel& vendor)
{
    VendorRow row;
    row.id = vendor.id;
    row.name = vendor.name;
    row.initial = vendor.name.isEmpty() ? QStringLiteral("?") : vendor.name.left(1).toUpper();
    row.phone = vendor.phone.value_or(QString());
    row.email = vendor.email.value_or(QString());
    row.address = vendor.address.value_or(QString());
    row.gstNumber = vendor.gstNumber.value_or(QString());
    row.supplyItems = vendor.supplyItems;
    row.subtitle = (vendor.phone ? *vendor.phone : QStringLiteral("No phone")) + QStringLiteral(" | ") +
                   (vendor.supplyItems.isEmpty() ? QStringLiteral("General") : vendor.supplyItems.join(QStringLiteral(", ")));
    row.amountText = Formatters::wholeRupees(std::fabs(vendor.balance));
    row.owing = vendor.balance > 0 ? 1 : (vendor.balance < 0 ? -1 : 0);
    row.caption = row.owing > 0 ? QStringLiteral("you owe") : (row.owing < 0 ? QStringLiteral("they owe") : QString());
    row.detailCaption = row.owing == 0 ? QStringLiteral("settled") : row.caption;
    row.addedText = QStringLiteral("Added ") + Formatters::dayMonthYear(vendor.createdAt);
    return row;
}

SettlementRow SettlementRow::of(const QVariantMap& entry)
{
    SettlementRow row;
    row.id = entry.value(QStringLiteral("id")).toString();
    row.purchase = entry.value(QStringLiteral("type")).toString() == QLatin1String("purchase");
    row.title = row.purchase ? QStringLiteral("Purchase") : QStringLiteral("Payment");
    row.rupees = Formatters::wholeRupees(entry.value(QStringLiteral("amount")).toDouble());
    row.amountText = (row.purchase ? QStringLiteral("+") : QStringLiteral("-")) + row.rupees;
    row.subtitle = withNote(Formatters::dayMonthYear(entry.value(QStringLiteral("createdAt")).value<Timestamp>()),
                            entry.value(QStringLiteral("note")));
    return row;
}

VendorsScreenModel::VendorsScreenModel(QObject* parent) : CataloguePageModel(PermissionModules::vendors, parent) {}

VendorsScreenModel::VendorsScreenModel(const ServiceSet& services, QObject* parent) : VendorsScreenModel(parent)
{
    attachTo(&services);
}

VendorsScreenModel::~VendorsScreenModel()
{
    m_historyStream.cancel();
}

void VendorsScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    followRights(*services);
    m_list = services->get<ProviderScope>().watch<VendorsProvider>();
    connect(m_list.get(), &ProviderBase::changed, this, &VendorsScreenModel::showVendors);
    showVendors();
}

void VendorsScreenModel::showVendors()
{
    showList(*m_list, m_rows, &VendorRow::of);
}

QString VendorsScreenModel::notice() const
{
    return listNotice(QStringLiteral("No vendors yet"));
}

QString VendorsScreenModel::nameError(const QString& name)
{
    return Validators::required(name).value_or(QString());
}

QString VendorsScreenModel::emailError(const QString& email)
{
    // The e-mail is optional here: only a typed one is checked.
    if (email.trimmed().isEmpty())
        return {};
    return Validators::email(email).value_or(QString());
}

bool VendorsScreenModel::mayAdd()
{
    return allowed(PermissionAction::create);
}

void VendorsScreenModel::clearAddError()
{
    m_addError.clear();
    emit addChanged();
}

void VendorsScreenModel::addVendor(const QString& name, const QString& phone, const QString& email,
                                   const QString& address, const QStringList& supplyItems, const QString& typedItem)
{
    if (saving() || !services() || !nameError(name).isEmpty() || !emailError(email).isEmpty())
        return;
    m_addError.clear();
    emit addChanged();
    VendorModel vendor;
    vendor.id = generateSafeId(QStringLiteral("vendor"), services()->get<Clock>());
    vendor.name = name.trimmed();
    vendor.phone = typedOrNone(phone);
    vendor.email = typedOrNone(email);
    vendor.address = typedOrNone(address);
    vendor.supplyItems = supplyItems;
    if (const std::optional<QString> typed = typedOrNone(typedItem))
        vendor.supplyItems.append(*typed);
    vendor.createdAt = services()->get<Clock>().now();
    run(
        addAction, [this, vendor = std::move(vendor)] { return createdVendor(&services()->get<const VendorService>(), vendor); },
        [this] { emit vendorAdded(); },
        [this](const QString& error) {
            m_addError = QStringLiteral("Failed to add vendor: ") + error;
            emit addChanged();
        });
}

void VendorsScreenModel::openVendor(const QString& id)
{
    closeVendor();
    for (const VendorRow& row : m_rows.records()) {
        if (row.id == id)
            m_selected = row;
    }
    emit selectedChanged();
    if (!m_selected || !services())
        return;
    m_historyLoading = true;
    m_historyError.clear();
    emit historyChanged();
    m_historyStream = services()->get<const VendorSettlementService>().settlementHistoryStream(id).listen(
        this, [this](const QList<QVariantMap>& entries) { showHistory(entries); },
        [this](std::exception_ptr failure) {
            m_historyLoading = false;
            m_historyError = ::errorText(failure);
            emit historyChanged();
        });
}

void VendorsScreenModel::showHistory(const QList<QVariantMap>& entries)
{
    QList<SettlementRow> all;
    QList<SettlementRow> bought;
    for (const QVariantMap& entry : entries) {
        all.append(SettlementRow::of(entry));
        if (all.last().purchase)
            bought.append(all.last());
    }
    m_history.setRecords(all);
    m_purchases.setRecords(bought);
    m_historyLoading = false;
    m_historyError.clear();
    emit historyChanged();
}

void VendorsScreenModel::closeVendor()
{
    m_historyStream.cancel();
    m_historyStream = StreamSubscription();
    m_selected.reset();
    m_history.setRecords({});
    m_purchases.setRecords({});
    m_historyLoading = false;
    m_historyError.clear();
    emit selectedChanged();
    emit historyChanged();
}

bool VendorsScreenModel::mayRecord()
{
    return allowed(PermissionAction::update);
}

QString VendorsScreenModel::purchaseHint(const QString& name)
{
    return QStringLiteral("Purchase from ") + name + QStringLiteral(" increases the amount you owe them.");
}

QString VendorsScreenModel::paymentHint(const QString& name)
{
    return QStringLiteral("Payment to ") + name + QStringLiteral(" reduces the amount you owe them.");
}

void VendorsScreenModel::recordPurchase(const QString& amountText, const QString& note)
{
    record(true, amountText, note);
}

void VendorsScreenModel::recordPayment(const QString& amountText, const QString& note)
{
    record(false, amountText, note);
}

void VendorsScreenModel::record(bool purchase, const QString& amountText, const QString& note)
{
    const std::optional<double> amount = Validators::readDecimal(amountText);
    if (!m_selected || !services() || !amount || *amount <= 0)
        return;
    const QString done = (purchase ? QStringLiteral("Purchase of ") : QStringLiteral("Payment of ")) +
                         Formatters::wholeRupees(*amount) + QStringLiteral(" recorded");
    run(
        recordAction,
        [&] {
            return recordedSettlement(&services()->get<const VendorSettlementService>(), purchase, m_selected->id, *amount,
                                      typedOrNone(note));
        },
        [this, done] {
            emit recorded();
            say(done);
        },
        [this](const QString& error) { say(error, SnackBarTone::error); });
}

QString VendorsScreenModel::deleteQuestion(const QString& name)
{
    return QStringLiteral("Delete ") + name + QStringLiteral("? This will also remove the vendor record.");
}

void VendorsScreenModel::deleteSelected()
{
    if (!m_selected || !services())
        return;
    const QString name = m_selected->name;
    run(
        deleteAction, [this] { return deletedVendor(&services()->get<const VendorService>(), m_selected->id); },
        [this, name] {
            emit vendorDeleted();
            say(name + QStringLiteral(" deleted"));
        },
        [this](const QString& error) { say(QStringLiteral("Failed to delete vendor: ") + error, SnackBarTone::error); });
}
