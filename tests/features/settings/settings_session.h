/*
 * Sets up a signed-in user with chosen store data and opens the settings screen model over it.
 * Documents are seeded with put, then signIn starts the session and chooses a store, and open
 * builds the model and collects its messages in said. Each step settles the session, so callers
 * see its finished effects.
 */
#pragma once
#include "../auth/auth_session.h"
#include "core/data/current_hotel_id_provider.h"
#include "domain/permissions/store_member.h"
#include "features/settings/screens/settings_web_screen_model.h"
#include "support/member_listing.h"

#include <QTest>
#include <functional>

namespace {

const QString uid = QStringLiteral("u1");

QVariantMap ownStore(const QString& name = QStringLiteral("Spice Route"))
{
    // The owner is the signed-in user, whose id also serves as the default store id in signIn.
    return {{"shopName", name}, {"ownerName", "Asha Rao"}, {"ownerUid", uid}, {"isShopSetupComplete", true},
            {"email", "asha@spice.in"}, {"phone", "+919876543210"}};
}

QVariantMap memberOf(StoreRole role, PermissionMap permissions = {})
{
    StoreMember member;
    member.uid = uid;
    member.email = QStringLiteral("asha@spice.in");
    member.role = role;
    member.status = MemberStatus::active;
    // Without explicit permissions the role alone decides; with them, the mode counts just the
    // custom ones.
    member.permissionMode = permissions.isEmpty() ? PermissionMode::roleOnly : PermissionMode::customOnly;
    if (!permissions.isEmpty())
        member.permissions = permissions;
    return member.toFirestore();
}

// The workspace over the sign-in state of one run: `u1` signed in, its profile and store list
// seeded first.
struct Workspace
{
    // Declared before the model so that it is destroyed after it: the model uses this session's
    // services.
    AuthSession s;
    std::unique_ptr<SettingsWebScreenModel> model;
    QStringList said;

    // A store-list entry is listed by its creation time.
    void put(const QString& path, QVariantMap data)
    {
        if (path.startsWith("user_hotels/"))
            data.insert("createdAt", QVariant::fromValue(s.clock.now()));
        s.put(path, data);
        // The entry goes through put again, so a path under user_hotels/ also gets its creation
        // time.
        if (const auto entry = storeListEntryFor(path, data))
            put(entry->first, entry->second);
    }
    void signIn(const QString& store = uid)
    {
        // The user must be in place before the session starts.
        s.identity.setCurrentUser(identityUser(uid, "asha@spice.in"));
        s.start();
        choose(store);
    }
    void choose(const QString& store)
    {
        // As the store list's "Open" leaves it, kept on the device for a provider built later.
        awaitTask(s.device.setString(QString::fromLatin1(CurrentHotelIdProvider::lastHotelKey), store));
        s.context->activeStore().setChosenStoreId(store);
        CurrentHotelIdProvider::set(s.context->providers(), store);
        s.context->providers().refreshKeys();
        s.settle();
    }
    SettingsWebScreenModel& open(const QString& tab = QStringLiteral("general"))
    {
        model = std::make_unique<SettingsWebScreenModel>(s.context->services());
        model->setTab(tab);
        // Connected after setTab, so messages from choosing the tab are not recorded.
        QObject::connect(model.get(), &ScreenModel::message, model.get(),
                         [this](const QString& text, SnackBarTone, int) { said << text; });
        s.settle();
        return *model;
    }
    bool settleUntil(const std::function<bool()>& done)
    {
        return QTest::qWaitFor([&] {
            // Settles on every poll, since the condition may depend on work that only settling
            // moves forward.
            s.settle();
            return done();
        }, 5000);
    }
};

}  // namespace
