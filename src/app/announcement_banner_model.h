#pragma once
#include "core/widgets/screen_model.h"

#include <QtQml/qqmlregistration.h>

class Clock;
class KeyValueStore;
struct RemoteConfigState;

// The remote announcement and the newer-version notice above every page. The announcement
// stays away once put away until its text changes ("dismissed_announcement_hash"), the notice
// for 24 hours ("dismissed_update_at"); while the device store is closed neither is kept.
class AnnouncementBannerModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool announcementShown READ announcementShown NOTIFY changed)
    Q_PROPERTY(QString announcement READ announcement NOTIFY changed)
    Q_PROPERTY(bool versionNoticeShown READ versionNoticeShown NOTIFY changed)
    Q_PROPERTY(QString versionNoticeText READ versionNoticeText NOTIFY changed)
public:
    static inline const QString announcementKey = QStringLiteral("dismissed_announcement_hash");
    static inline const QString updateKey = QStringLiteral("dismissed_update_at");

    explicit AnnouncementBannerModel(QObject* parent = nullptr);
    AnnouncementBannerModel(const ServiceSet& services, QObject* parent = nullptr);

    QString announcement() const;
    bool announcementShown() const { return !announcement().isEmpty() && !m_announcementDismissed; }
    bool versionNoticeShown() const;
    QString versionNoticeText() const;

    Q_INVOKABLE void dismissAnnouncement();
    Q_INVOKABLE void dismissUpdate();

    // The stored form of an announcement's hash.
    static QString hashText(const QString& announcement);

signals:
    void changed();

private:
    void attach(const ServiceSet* services) override;
    KeyValueStore* store() const;

    const RemoteConfigState* m_remote = nullptr;
    Clock* m_clock = nullptr;
    const ServiceSet* m_services = nullptr;
    bool m_announcementDismissed = false;
    bool m_updateDismissed = false;
};
