#pragma once
#include "core/providers/provider_base.h"
#include "core/widgets/screen_model.h"
#include "features/super_admin/providers/monitoring_providers.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>


// "/super-admin/performance": the four headline figures of the last 24 hours, screens slowest
// first, network operations in the order met, and the (empty) breadcrumb trail. The figures
// stay for the run until refreshed. The overview's status is the page's; a figure that failed or
// is not there reads "N/A" in grey.
class PerformanceScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(ScreenModel::Status screensStatus READ screensStatus NOTIFY changed)
    Q_PROPERTY(QString screensHeader READ screensHeader NOTIFY changed)
    Q_PROPERTY(QVariantList screens READ screens NOTIFY changed)
    Q_PROPERTY(ScreenModel::Status networkStatus READ networkStatus NOTIFY changed)
    Q_PROPERTY(QString networkHeader READ networkHeader NOTIFY changed)
    Q_PROPERTY(QVariantList operations READ operations NOTIFY changed)
public:
    explicit PerformanceScreenModel(QObject* parent = nullptr);
    explicit PerformanceScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~PerformanceScreenModel() override;

    // Crash-free, screen load, latency, success: "label", "value", "icon", "colour".
    QVariantList cards() const;
    Status screensStatus() const;
    QString screensHeader() const;
    // Slowest first: "name", "ms", "label", "colour", "fill".
    QVariantList screens() const;
    Status networkStatus() const;
    QString networkHeader() const;
    // "type" (upper case), "icon", "calls", "latency", "latencyColour", "rate", "rateColour".
    QVariantList operations() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE static int overviewColumns(qreal width) { return width > 800 ? 4 : 2; }

signals:
    void changed();

protected:
    void attach(const ServiceSet* services) override;

private:
    void show();

    ProviderHandle<CrashFreeStatsProvider> m_crashFree;
    ProviderHandle<ScreenPerformanceProvider> m_screens;
    ProviderHandle<NetworkHealthProvider> m_network;
};
