#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// The in-app notifications: their one writer, the desktop pop-ups of a signed-in user, the
// list page and the operator's composer.
class NotificationsModule : public FeatureModule
{
public:
    NotificationsModule();
    ~NotificationsModule() override;

    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    std::unique_ptr<class NotificationFirestoreService> m_service;
    std::unique_ptr<class WindowsNotificationService> m_desktop;
    std::unique_ptr<class FCMTokenService> m_pushToken;
};
