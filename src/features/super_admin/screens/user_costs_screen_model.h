#pragma once
#include "core/providers/provider_base.h"
#include "core/widgets/screen_model.h"
#include "features/super_admin/providers/monitoring_providers.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class MonitoringService;

// "/super-admin/user-costs": the month's estimated cloud costs, all accounts, operators and
// regular accounts, the totals and one card per account; with no usage records, the empty
// state and the seeding button. The summary is kept for the run. Empty (no accounts) is its
// own status; a failed read is an error, never the empty state.
class UserCostsScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant totals READ totalsValue NOTIFY changed)
    Q_PROPERTY(QVariantList operations READ operations NOTIFY changed)
    Q_PROPERTY(QVariantList users READ users NOTIFY changed)
    Q_PROPERTY(bool seeding READ seeding NOTIFY changed)
    Q_PROPERTY(QString seedResult READ seedResult NOTIFY changed)
public:
    explicit UserCostsScreenModel(QObject* parent = nullptr);
    explicit UserCostsScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~UserCostsScreenModel() override;

    // "totalCost", "adminCost", "userCost" ("$" and two decimals) and their captions.
    QVariantMap totals() const;
    QVariant totalsValue() const { return totals(); }
    // Six figures, each "label", "value", "icon", "colour".
    QVariantList operations() const;
    // One card per record: "name", "isAdmin", "cost", "first" and "second" rows, "chips".
    QVariantList users() const;
    bool seeding() const { return m_seeding; }
    QString seedResult() const { return m_seedResult; }

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void seed();

signals:
    void changed();

protected:
    void attach(const ServiceSet* services) override;

private:
    void show();

    const MonitoringService* m_service = nullptr;
    ProviderHandle<UsageSummaryProvider> m_summary;
    bool m_seeding = false;
    QString m_seedResult;
};
