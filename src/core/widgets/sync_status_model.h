#pragma once
#include "core/providers/provider_base.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppContext;
class GlobalSyncStatusProvider;
class IsOnlineProvider;

// What the sync displays show: whether the device is online and, per collection, the records
// with writes the server has not confirmed. It only reads the connectivity and sync status.
class SyncStatusModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool online READ online NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QVariantList collections READ collections NOTIFY changed)
    Q_PROPERTY(int totalUnsynced READ totalUnsynced NOTIFY changed)
public:
    explicit SyncStatusModel(QObject* parent = nullptr);
    explicit SyncStatusModel(AppContext& context, QObject* parent = nullptr);
    ~SyncStatusModel() override;

    void classBegin() override {}
    void componentComplete() override;

    bool online() const;
    // No status has arrived yet.
    bool loading() const;
    // The status stream's failure, or empty.
    QString errorText() const;
    QVariantList collections() const;
    // 0 while loading or failed.
    int totalUnsynced() const;

signals:
    void changed();

private:
    void attach(AppContext* context);

    ProviderHandle<IsOnlineProvider> m_online;
    ProviderHandle<GlobalSyncStatusProvider> m_status;
};
