/*
 * Decides whether the remote announcement and the newer-version notice show, from the remote
 * config state, a clock and the device store found in the service set. Stored dismissals are read
 * once on attach and set two flags, which the getters use from then on. A dismissal sets its flag,
 * signals the change, then writes to the device store.
 */
#include "app/announcement_banner_model.h"

#include "core/config/remote_config_state.h"
#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"
#include "core/platform/key_value_store.h"
#include "core/utils/clock.h"
#include "core/utils/string_hash.h"

namespace {

// Put away at 1,000 ms, the notice is due again from 86,401,000 ms on.
constexpr qint64 updateNoticeAwayMs = 86400000;

}

AnnouncementBannerModel::AnnouncementBannerModel(QObject* parent) : ScreenModel(parent) {}

AnnouncementBannerModel::AnnouncementBannerModel(const ServiceSet& services, QObject* parent) : ScreenModel(parent)
{
    attachTo(&services);
}

QString AnnouncementBannerModel::hashText(const QString& announcement)
{
    return QString::number(stringHash30(announcement));
}

KeyValueStore* AnnouncementBannerModel::store() const
{
    OfflineStorageService* storage = m_services ? m_services->find<OfflineStorageService>() : nullptr;
    return storage ? storage->preferences() : nullptr;
}

void AnnouncementBannerModel::attach(const ServiceSet* services)
{
    // Ready even without services: the announcement is then empty and no notice shows.
    setStatus(Status::Ready);
    if (!services)
        return;
    m_services = services;
    m_remote = services->find<RemoteConfigState>();
    m_clock = services->find<Clock>();
    // Read once, as the banner is set up; kept in memory for the rest of its life.
    if (KeyValueStore* device = store()) {
        const QString text = announcement();
        // Empty text doesn't count as put away, whatever hash is stored.
        m_announcementDismissed = !text.isEmpty() && device->string(announcementKey) == hashText(text);
        const std::optional<qint64> at = device->integer(updateKey);
        m_updateDismissed = at && m_clock && m_clock->nowMilliseconds() - *at < updateNoticeAwayMs;
    }
    emit changed();
}

QString AnnouncementBannerModel::announcement() const
{
    return m_remote ? m_remote->announcement : QString();
}

bool AnnouncementBannerModel::versionNoticeShown() const
{
    return m_remote && m_remote->hasNewerVersion() && !m_updateDismissed;
}

QString AnnouncementBannerModel::versionNoticeText() const
{
    return QStringLiteral("Version %1 available! Update for latest features.").arg(m_remote ? m_remote->latestVersion : QString());
}

void AnnouncementBannerModel::dismissAnnouncement()
{
    m_announcementDismissed = true;
    emit changed();
    // The flag is already set, so without a device store the banner still goes for this model's
    // life.
    if (KeyValueStore* device = store())
        device->setString(announcementKey, hashText(announcement()));
}

void AnnouncementBannerModel::dismissUpdate()
{
    m_updateDismissed = true;
    emit changed();
    if (KeyValueStore* device = store(); device && m_clock)
        device->setInteger(updateKey, m_clock->nowMilliseconds());
}
