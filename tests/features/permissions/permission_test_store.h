#pragma once
#include "app/app_context_parts.h"
#include "core/data/demo/local_demo_database.h"
#include "domain/permissions/store_member.h"
#include "features/permissions/services/staff_session.h"
#include "models/staff_model.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_signed_in_user.h"
#include "support/member_listing.h"
#include "support/memory_key_value_store.h"
#include "core/data/active_store_manager.h"
#include "core/data/offline_storage_service.h"
#include "core/providers/provider_scope.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

// The platform's object storage and file dialogs a test may hand in.
struct PermissionTestPlatform
{
    CloudStorage* storage = nullptr;
    FilePicker* files = nullptr;
    // Answers the cloud functions; none: every call fails saying so.
    CloudFunctionHelper::Transport functions = {};
    // Exports go here when one is given.
    DocumentsFolder* documents = nullptr;
    // Where clock events find the device's position.
    Geolocation* geolocation = nullptr;
};

// A context of its own for permission tests: a demo engine stands in for the cloud database,
// the device store is in memory and the signed-in user is set directly. "users/store1" is
// owned by "owner1".
class PermissionTestStore
{
public:
    explicit PermissionTestStore(DeploymentSettings deployment = DeploymentSettings::load({}), PermissionTestPlatform platform = {})
        : m_cloud(LocalDemoDatabase::create(m_clock)),
          m_context(partsWith(platform, std::move(deployment)))
    {
        m_context.activeStore().setSignedInUserSource(&user);
        awaitTask(m_context.offlineStorage().initialize());
        seed("users/store1", {{"shopName", "Spice Route"}, {"ownerUid", "owner1"}});
    }
    PermissionTestStore(DeploymentSettings deployment, CloudFunctionHelper::Transport functions)
        : PermissionTestStore(std::move(deployment), PermissionTestPlatform{nullptr, nullptr, std::move(functions)})
    {
    }
    PermissionTestStore(DeploymentSettings deployment, DocumentsFolder* documents)
        : PermissionTestStore(std::move(deployment), PermissionTestPlatform{nullptr, nullptr, {}, documents})
    {
    }

    // Writes the code under test left running (stock lowered after a sale) finish while this
    // store's clock still exists; one still queued after that fails on the closed stand-in
    // instead of reading the clock.
    ~PermissionTestStore()
    {
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
        m_cloud->close();
    }

    AppContext& context() { return m_context; }
    MemoryKeyValueStore& device() { return m_device; }
    LocalDemoDatabase& cloud() { return *m_cloud; }
    const std::shared_ptr<LocalDemoDatabase>& cloudEngine() const { return m_cloud; }
    FakeClock& clock() { return m_clock; }

    // `uid` signed in, with "users/store1" chosen; its owner by default.
    void signInToStore1(const QString& uid = QStringLiteral("owner1"))
    {
        user.uid = uid;
        m_context.activeStore().setChosenStoreId(QStringLiteral("store1"));
    }

    // The owner signed in to "store1", and the provider scope keyed to them as the sign-in state
    // would key it.
    void openStore1AsOwner()
    {
        signInToStore1();
        m_context.providers().setKeys({QStringLiteral("store1"), QStringLiteral("owner1"), 0});
    }

    // Tells the provider scope who is signed in where, as the sign-in state would.
    void publishKeys()
    {
        ProviderScope& scope = m_context.providers();
        scope.setKeys({m_context.activeStore().storeId().value_or(QString()), user.uid.value_or(QString()),
                       scope.demoGeneration()});
    }

    // A member record goes in with the member's store-list entry, and out with it, as the
    // member functions write them.
    void seed(const QString& path, const QVariantMap& data)
    {
        awaitTask(Database(m_cloud).doc(path).set(data));
        if (const auto entry = storeListEntryFor(path, data))
            awaitTask(Database(m_cloud).doc(entry->first).set(entry->second));
    }
    void remove(const QString& path)
    {
        awaitTask(Database(m_cloud).doc(path).remove());
        if (const auto entry = storeListEntryFor(path, {}))
            awaitTask(Database(m_cloud).doc(entry->first).remove());
    }

    void openStaffSession(const QString& text) { awaitTask(m_device.setString(StaffSession::key, text)); }
    void openStaffSession(const StaffModel& staff, const QString& storeId)
    {
        openStaffSession(QString::fromUtf8(
            QJsonDocument(QJsonObject::fromVariantMap(staff.toJson(storeId))).toJson(QJsonDocument::Compact)));
    }

    FakeSignedInUser user;

private:
    AppContext::Parts partsWith(const PermissionTestPlatform& platform, DeploymentSettings deployment)
    {
        AppContext::Parts parts{m_clock, m_device, std::move(deployment), m_cloud};
        parts.storage = platform.storage;
        parts.files = platform.files;
        parts.cloudFunctions = platform.functions;
        parts.documents = platform.documents;
        parts.geolocation = platform.geolocation;
        return parts;
    }

    FakeClock m_clock{Timestamp::fromMicroseconds(1797304564000000)};
    MemoryKeyValueStore m_device;
    std::shared_ptr<LocalDemoDatabase> m_cloud;
    AppContext m_context;
};

// "member1" with the role's defaults only.
inline StoreMember memberRecord(StoreRole role, MemberStatus status = MemberStatus::active)
{
    StoreMember member;
    member.uid = "member1";
    member.email = "m@shop.in";
    member.role = role;
    member.status = status;
    member.permissionMode = PermissionMode::roleOnly;
    return member;
}

// Staff member "s1" with the role's defaults only.
inline StaffModel staffRecord(StaffRole role, bool active = true)
{
    StaffModel staff;
    staff.id = "s1";
    staff.name = "Ravi";
    staff.role = role;
    staff.isActive = active;
    staff.permissionMode = PermissionMode::roleOnly;
    return staff;
}
