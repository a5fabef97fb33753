#pragma once
#include "core/providers/provider_base.h"
#include "core/widgets/screen_model.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class GlobalSyncStatusProvider;
class IsOnlineProvider;
class ProviderScope;

// What the sync displays show: whether the device is online and, per collection, the records
// with writes the server has not confirmed. Loading until a status arrives, failed with the
// status stream's error, empty while no collection reports. It only reads the connectivity
// and sync status.
class SyncStatusModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool online READ online NOTIFY changed)
    Q_PROPERTY(QVariantList collections READ collections NOTIFY changed)
    Q_PROPERTY(int totalUnsynced READ totalUnsynced NOTIFY changed)
public:
    explicit SyncStatusModel(QObject* parent = nullptr);
    explicit SyncStatusModel(ProviderScope& providers, QObject* parent = nullptr);
    ~SyncStatusModel() override;

    bool online() const;
    QVariantList collections() const;
    // 0 while loading or failed.
    int totalUnsynced() const;

signals:
    void changed();

private:
    void attach(const ServiceSet* services) override;
    void watch(ProviderScope* providers);
    void follow();

    ProviderHandle<IsOnlineProvider> m_online;
    ProviderHandle<GlobalSyncStatusProvider> m_status;
};
