#pragma once
#include "core/providers/provider_scope.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "features/feedback/models/feedback_rows.h"
#include "features/feedback/providers/feedback_providers.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// "/feedback": the averages and the newest entries with their stars, from the store's feedback
// holders. The status is the list's.
class FeedbackScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    // "food", "service", "ambiance", "overall" with one decimal; empty while loading or failed.
    Q_PROPERTY(QVariant averages READ averagesValue NOTIFY averagesChanged)
    Q_PROPERTY(RecordListModel* rows READ rows CONSTANT)
public:
    explicit FeedbackScreenModel(QObject* parent = nullptr) : ScreenModel(parent) {}
    explicit FeedbackScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    QVariantMap averages() const;
    QVariant averagesValue() const { return averages(); }
    RecordListModel* rows() { return &m_rows; }
    const QList<FeedbackRow>& rowRecords() const { return m_rows.records(); }

signals:
    void averagesChanged();

private:
    void attach(const ServiceSet* services) override;
    void showList();

    ProviderHandle<AverageRatingsProvider> m_averages;
    ProviderHandle<RecentFeedbackProvider> m_recent;
    RecordList<FeedbackRow> m_rows;
};
