/*
 * Puts a right check on "/khata" in front of each write to the credit customers, then picks where
 * the write goes. Adding, editing and deleting a customer branch on the demo flag, while a payment
 * branches on whether it names a credit bill. The phone lookup alone asks for no right. Nothing is
 * kept between calls, so the right and the demo flag are looked up anew each time.
 */
#include "features/khata/services/khata_service.h"

#include "features/onboarding/services/onboarding_service.h"

#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/services/demo/demo_data_service.h"
#include "core/utils/identifiers.h"
#include "features/khata/services/loyalty_service.h"
#include "features/permissions/services/module_mutation_guard.h"

#include <algorithm>

namespace {
const QString khataRoute = QStringLiteral("/khata");
}

QCoro::Task<QString> KhataService::addCustomer(CustomerModel customer) const
{
    co_await m_guard.requireAction(khataRoute, PermissionAction::create);
    if (m_database.isDemo()) {
        const QString id = co_await m_demoData.addCustomer(customer);
        co_return id;
    }
    // A fresh record takes over just the four fields below from the caller's. A field added to the
    // customer form has to be copied here too, or it is lost outside a demo.
    CustomerModel fresh;
    fresh.id = generateSafeId(QStringLiteral("customer"), m_clock);
    fresh.name = customer.name;
    fresh.phone = customer.phone;
    fresh.address = customer.address;
    fresh.balance = customer.balance;
    fresh.createdAt = m_clock.now();
    co_await m_storage.addCustomer(fresh);
    // Comes after the awaited write, so a customer that could not be stored does not tick off the
    // onboarding step.
    OnboardingService::markFirstCustomerAddedInCurrent();
    co_return QString(fresh.id);
}

QCoro::Task<> KhataService::updateCustomer(CustomerModel customer, double openedBalance) const
{
    co_await m_guard.requireAction(khataRoute, PermissionAction::update);
    if (m_database.isDemo())
        co_await m_demoData.updateCustomer(customer);
    else
        co_await m_storage.updateCustomerDetails(customer, openedBalance);
}

QCoro::Task<> KhataService::deleteCustomer(QString customerId) const
{
    co_await m_guard.requireAction(khataRoute, PermissionAction::delete_);
    if (m_database.isDemo())
        co_await m_demoData.deleteCustomer(customerId);
    else {
        // The order matters: the second call takes no id and clears up after whatever deletions
        // are unfinished. If it fails, the first has already gone through, and finishDeletions can
        // take up the rest later.
        co_await m_storage.deleteCustomer(customerId);
        co_await m_storage.finishCustomerDeletions();
    }
}

QCoro::Task<> KhataService::finishDeletions() const
{
    co_await m_guard.requireAction(khataRoute, PermissionAction::delete_);
    if (!m_database.isDemo())
        co_await m_storage.finishCustomerDeletions();
}

QCoro::Task<bool> KhataService::phoneTaken(QString phone, QString exceptId) const
{
    // The customer being edited may keep their own number: holders c1 and c7 with `exceptId` c1
    // give true because of c7, while c1 alone gives false.
    QCoro::Task<QStringList> asked = m_storage.customerIdsWithPhone(phone);
    const QStringList holders = co_await std::move(asked);
    co_return std::any_of(holders.cbegin(), holders.cend(), [&](const QString& id) { return id != exceptId; });
}

QCoro::Task<> KhataService::addCredit(QString customerId, std::optional<QString> note, double amount) const
{
    co_await m_guard.requireAction(khataRoute, PermissionAction::create);
    co_await m_storage.addCreditAtomic(customerId, note, amount);
}

QCoro::Task<> KhataService::recordPaymentAtomic(std::optional<QString> creditBillId, std::optional<QString> collectionId,
                                                QString customerId, std::optional<QString> note, QString paymentMode,
                                                double amount) const
{
    co_await m_guard.requireAction(khataRoute, PermissionAction::update);
    // An absent and an empty bill id both mean a general payment. With a bill, a missing
    // collection id is passed on as an empty one, which collectCredit refuses before it books
    // anything.
    if (creditBillId && !creditBillId->isEmpty()) {
        CreditCollection collection{*creditBillId, collectionId.value_or(QString()), customerId, note,
                                    paymentMode, amount};
        co_await m_loyalty.collectCredit(std::move(collection));
        co_return;
    }
    // A collection id given without a bill is dropped here, so it does not guard a general payment
    // against being booked twice.
    co_await m_storage.recordPaymentAtomic(std::nullopt, std::nullopt, customerId, note, paymentMode, amount);
}
