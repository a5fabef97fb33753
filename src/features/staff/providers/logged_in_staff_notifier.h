#pragma once
#include "core/data/db/snapshot_stream.h"
#include "models/staff_model.h"

#include <QList>
#include <QObject>

class ActiveStoreManager;
class AppDatabase;
class DemoStaffSession;
class OfflineStorageService;
class ProviderScope;
class StaffService;

// Signs PIN staff in and out on this device; LoggedInStaffProvider shows the outcome. Outside
// a demo the session goes to the device store (no PIN material) and outlives restarts; during
// a demo it is kept in memory only and follows the demo's staff records.
class LoggedInStaffNotifier : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        const AppDatabase& database;
        const ActiveStoreManager& activeStore;
        const OfflineStorageService& storage;
        ProviderScope& providers;
        const StaffService& staff;
        DemoStaffSession& demoSession;
    };

    explicit LoggedInStaffNotifier(Services services, QObject* parent = nullptr);

    // Also replaces the record of the member already signed in (after a permission change).
    // The device store holds the session as soon as this returns; its write is not awaited.
    void login(const StaffModel& staff);
    void logout();
    // During a demo: the signed-in record as the demo's records now have it; a deleted or
    // deactivated member is signed out.
    void syncDemoStaff(const QList<StaffModel>& staff);

private:
    void followDemoStaff(int demoGeneration);
    void refreshShown();

    Services m_services;
    StreamSubscription m_demoFollow;
};
