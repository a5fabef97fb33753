#pragma once
#include "core/widgets/screen_model.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ServiceSet;

// The reminder bar for an owner who skipped shop set-up: shown outside a demo while the
// device holds the skip flag for the signed-in account and the profile has no shop name,
// until dismissed (in memory only).
class ShopSetupReminderBannerModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
public:
    explicit ShopSetupReminderBannerModel(QObject* parent = nullptr);
    explicit ShopSetupReminderBannerModel(const ServiceSet& services, QObject* parent = nullptr);

    bool shown() const;

    Q_INVOKABLE void dismiss();

signals:
    void changed();

protected:
    void attach(const ServiceSet* services) override;

private:
    QPointer<const ServiceSet> m_services;
    bool m_dismissed = false;
};
