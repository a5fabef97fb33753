#pragma once
#include "core/providers/provider_base.h"
#include "core/widgets/screen_model.h"
#include "features/super_admin/providers/monitoring_providers.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>


// "/super-admin/analytics": active and new store accounts, the features they use and the
// platforms they work from; the three sections load and fail apart. Reports and Settings are
// not measured: their rows say so instead of showing an estimate.
class AnalyticsScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList activity READ activity NOTIFY changed)
    Q_PROPERTY(QVariantList growth READ growth NOTIFY changed)
    Q_PROPERTY(ScreenModel::Status featuresStatus READ featuresStatus NOTIFY changed)
    Q_PROPERTY(QString featuresError READ featuresError NOTIFY changed)
    Q_PROPERTY(QVariantList features READ features NOTIFY changed)
    Q_PROPERTY(ScreenModel::Status platformsStatus READ platformsStatus NOTIFY changed)
    Q_PROPERTY(QString platformsError READ platformsError NOTIFY changed)
    Q_PROPERTY(QVariantList platforms READ platforms NOTIFY changed)
public:
    explicit AnalyticsScreenModel(QObject* parent = nullptr);
    explicit AnalyticsScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~AnalyticsScreenModel() override;

    // DAU, WAU, MAU, Total: "label", "value", "caption", "icon", "colour".
    QVariantList activity() const;
    QVariantList growth() const;
    Status featuresStatus() const;
    QString featuresError() const;
    // "label", "share" (text), "fill", "colour", "measured".
    QVariantList features() const;
    Status platformsStatus() const;
    QString platformsError() const;
    // Counts above 0: "label", "icon", "colour", "count".
    QVariantList platforms() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE static int activityColumns(qreal width) { return width >= 900 ? 4 : 2; }

signals:
    void changed();

protected:
    void attach(const ServiceSet* services) override;

private:
    void show();

    ProviderHandle<AdminStatsProvider> m_stats;
    ProviderHandle<FeatureUsageProvider> m_features;
    ProviderHandle<PlatformStatsProvider> m_platforms;
};
