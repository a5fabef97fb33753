#pragma once
#include "core/providers/provider_base.h"
#include "core/widgets/screen_model.h"
#include "features/super_admin/providers/monitoring_providers.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>


// "/super-admin/nps": the survey's net promoter score, average and count, the spread of the
// eleven scores and every answer, newest first. Loading shows again on every refresh; no answers
// is the Empty status, a failed read its error.
class NpsScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList summary READ summary NOTIFY changed)
    Q_PROPERTY(QVariantList bars READ bars NOTIFY changed)
    Q_PROPERTY(QVariantList responses READ responses NOTIFY changed)
    Q_PROPERTY(QString responsesTitle READ responsesTitle NOTIFY changed)
public:
    explicit NpsScreenModel(QObject* parent = nullptr);
    explicit NpsScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~NpsScreenModel() override;

    // Three cards: "label", "value", "caption", "colour", "icon".
    QVariantList summary() const;
    // Eleven: "score", "count", "height", "colour".
    QVariantList bars() const;
    // Newest first, undated last: "score", "colour", "tint", "userId", "date", "band".
    QVariantList responses() const;
    QString responsesTitle() const;

    Q_INVOKABLE void refresh();

signals:
    void changed();

protected:
    void attach(const ServiceSet* services) override;

private:
    void show();
    QList<qint64> scores() const;

    ProviderHandle<NpsResultsProvider> m_results;
};
