#pragma once
#include "app/shell/shell_sources.h"
#include "core/data/demo/local_demo_database.h"
#include "core/data/demo/seed/restaurant_demo_seed.h"
#include "features/permissions/services/demo_staff_link_service.h"

#include <QTimeZone>

// The shells' view of the demo restaurant's owner, read straight from the seed: a fixture for
// tests and pictures until the sign-in state opens the demo itself. Loads the seed into the
// context's demo database, its days those of the device as the app's own demo seeds them, so
// the pages that key records by the local day find today's.
class DemoShellSources final : public ShellSources
{
public:
    static constexpr auto storeId = "demo_restaurant";

    DemoShellSources(LocalDemoDatabase& database, Timestamp now, QObject* parent = nullptr) : ShellSources(parent)
    {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        // Nobody signs in with a PIN here, so the slow hashes are not worth making.
        const QStringList hashes(30, QStringLiteral("unusable"));
        const SeedDocuments documents = RestaurantDemoSeed::documents(now, zone, hashes, &DemoStaffLinkService::seededMember);
        database.loadSeedData(documents);

        m_session.isDemo = true;
        m_session.uid = QString::fromLatin1(storeId);
        m_session.chosenStoreId = QString::fromLatin1(storeId);
        const QString store = QStringLiteral("users/") + QString::fromLatin1(storeId);
        if (const QVariantMap* profile = documents.find(store)) {
            const ReadResult<UserModel> read = UserModel::fromFirestore(QString::fromLatin1(storeId), *profile);
            if (read) {
                m_session.profile = read.value();
                m_session.logoPath = read.value().shopLogoPath.value_or(QString());
                m_session.hasStoreEntry = true;
                m_session.storeEntryName = read.value().shopName;
                m_session.storeEntryIsOwner = true;
                m_session.storeEntryRoleLabel = QStringLiteral("Owner");
            }
        }
        const QString notifications = store + QStringLiteral("/notifications/");
        for (qsizetype i = 0; i < documents.size(); ++i)
            if (documents.paths()[i].startsWith(notifications) && documents.documents()[i].value("read") == false)
                ++m_session.unreadNotifications;
        m_session.unreadLoaded = true;
    }

    void setSession(ShellSession session)
    {
        m_session = std::move(session);
        emit sessionChanged();
    }

    ShellSession session() const override { return m_session; }
    void staffLogout() override
    {
        m_session.staff.reset();
        emit sessionChanged();
    }
    QCoro::Task<> signOut() override { co_return; }
    int retryQueueCount() const override { return 0; }
    void trackActivity() override {}

private:
    ShellSession m_session;
};
