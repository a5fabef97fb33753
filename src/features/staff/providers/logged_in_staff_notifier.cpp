/*
 * Signs a PIN staff member in or out and tells LoggedInStaffProvider to refresh. A demo session
 * lives in DemoStaffSession, tagged with the demo's generation, and a subscription to the staff
 * stream keeps it current. Otherwise the session is written to or removed from the device store by
 * coroutines that are not awaited. The generation is compared when stream results arrive, so a
 * subscription from an earlier demo cannot alter a later one's session.
 */
#include "features/staff/providers/logged_in_staff_notifier.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/platform/key_value_store.h"
#include "core/providers/provider_scope.h"
#include "core/utils/error_text.h"
#include "features/permissions/providers/logged_in_staff_provider.h"
#include "features/permissions/services/demo_staff_session.h"
#include "features/permissions/services/staff_session.h"
#include "features/staff/services/staff_service.h"

#include <QDebug>

#include <algorithm>

namespace {

// The staff record and store id are taken by value because the coroutine can outlive the caller's
// variables; the device store is a reference and must last until the write ends. Nobody awaits the
// result, so failures are logged here.
QCoro::Task<> saveStaffSession(KeyValueStore& device, StaffModel staff, QString storeId)
{
    try {
        co_await StaffSession::write(device, std::move(staff), std::move(storeId));
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Staff session save error: ") + errorText(std::current_exception());
    }
}

// A failed removal is logged and goes no further, so logout carries on.
QCoro::Task<> forgetStaffSession(KeyValueStore& device)
{
    try {
        co_await device.remove(QString::fromLatin1(StaffSession::key));
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Staff session remove error: ") + errorText(std::current_exception());
    }
}

}  // namespace

LoggedInStaffNotifier::LoggedInStaffNotifier(Services services, QObject* parent)
    : QObject(parent), m_services(services)
{
}

void LoggedInStaffNotifier::login(const StaffModel& staff)
{
    // The PIN is stripped before the paths split, so neither kind of session holds it.
    const StaffModel session = staff.withoutPin();
    if (m_services.database.isDemo()) {
        const int generation = m_services.providers.demoGeneration();
        m_services.demoSession.set(generation, session);
        followDemoStaff(generation);
    } else {
        KeyValueStore* device = m_services.storage.preferences();
        const std::optional<QString> storeId = m_services.activeStore.storeId();
        // Without an open device store or an active store nothing is saved; the login is only
        // logged as unsaved, and the refresh below still runs.
        if (!device || !device->isOpen())
            qDebug().noquote() << QStringLiteral("Staff session save error: the device store is not open");
        else if (!storeId)
            qDebug().noquote() << QStringLiteral("Staff session save error: no active store");
        else
            saveStaffSession(*device, session, *storeId);
    }
    refreshShown();
}

void LoggedInStaffNotifier::logout()
{
    if (m_services.database.isDemo()) {
        // The subscription ends together with the session it keeps current.
        m_demoFollow.cancel();
        m_services.demoSession.clear();
    } else if (KeyValueStore* device = m_services.storage.preferences(); device && device->isOpen()) {
        forgetStaffSession(*device);
    }
    refreshShown();
}

void LoggedInStaffNotifier::syncDemoStaff(const QList<StaffModel>& staff)
{
    const int generation = m_services.providers.demoGeneration();
    // With nobody signed in for this generation, a new staff list changes nothing.
    const std::optional<StaffModel> signedIn = m_services.demoSession.staff(generation);
    if (!signedIn)
        return;
    const auto found = std::find_if(staff.cbegin(), staff.cend(),
                                    [&signedIn](const StaffModel& record) { return record.id == signedIn->id; });
    if (found != staff.cend() && found->isActive) {
        // The whole record is replaced, so a changed name or role reaches the session too.
        m_services.demoSession.set(generation, found->withoutPin());
    } else {
        m_demoFollow.cancel();
        m_services.demoSession.clear();
    }
    refreshShown();
}

void LoggedInStaffNotifier::followDemoStaff(int demoGeneration)
{
    // A repeated login drops the earlier subscription first, so only one is followed.
    m_demoFollow.cancel();
    m_demoFollow = m_services.staff.staffStream().listen(
        this,
        [this, demoGeneration](const QList<StaffModel>& staff) {
            // Once the demo has moved on to another generation, this subscription is outdated and
            // ends itself.
            if (m_services.providers.demoGeneration() == demoGeneration)
                syncDemoStaff(staff);
            else
                m_demoFollow.cancel();
        },
        [this, demoGeneration](const std::exception_ptr& error) {
            qDebug().noquote() << QStringLiteral("Demo staff session refresh failed: ") + errorText(error);
            m_demoFollow.cancel();
            // The session is cleared only if the demo is still the same; otherwise a newer demo's
            // login would be lost.
            if (m_services.providers.demoGeneration() != demoGeneration)
                return;
            m_services.demoSession.clear();
            refreshShown();
        });
}

void LoggedInStaffNotifier::refreshShown()
{
    // The provider may not exist yet, and then there is nothing to refresh.
    if (LoggedInStaffProvider* shown = m_services.providers.find<LoggedInStaffProvider>())
        shown->refresh();
}
