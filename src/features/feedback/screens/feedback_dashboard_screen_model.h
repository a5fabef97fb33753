#pragma once
#include "core/data/db/snapshot_stream.h"
#include "core/providers/provider_scope.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/feedback/models/feedback_rows.h"
#include "features/hotels/providers/hotel_providers.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// "/feedback-dashboard": the store's averages, read once per opening, the 50 newest entries
// live, and the feedback QR code. The status is the list's.
class FeedbackDashboardScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool averagesLoading READ averagesLoading NOTIFY averagesChanged)
    // "food", "service", "ambiance", "overall" with one decimal; empty until read.
    Q_PROPERTY(QVariant averages READ averagesValue NOTIFY averagesChanged)
    Q_PROPERTY(RecordListModel* rows READ rows CONSTANT)
    Q_PROPERTY(QString feedbackUrl READ feedbackUrl NOTIFY linkChanged)
    // Under the QR code: thisMachineOnlyText while no phone can open the link.
    Q_PROPERTY(QString qrNote READ qrNote NOTIFY linkChanged)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
public:
    static inline const QString noStoreText = QStringLiteral("Select a restaurant before generating a QR code.");
    static inline const QString thisMachineOnlyText = QStringLiteral(
        "This page opens only on this machine until the store is opened to the network.");

    explicit FeedbackDashboardScreenModel(QObject* parent = nullptr);
    explicit FeedbackDashboardScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~FeedbackDashboardScreenModel() override { m_recent.cancel(); }

    bool averagesLoading() const { return m_averagesLoading; }
    QVariantMap averages() const { return m_averages; }
    QVariant averagesValue() const { return averages(); }
    RecordListModel* rows() { return &m_rows; }
    const QList<FeedbackRow>& rowRecords() const { return m_rows.records(); }
    // The guest address (else this machine's) + "/feedback.html?id=…&restaurant=…"; empty
    // without an active store.
    QString feedbackUrl() const;
    QString qrNote() const;
    SnackBarHost* snackBar() { return &m_snackBar; }

    // True when the QR dialog may open; else the page says to choose a store.
    Q_INVOKABLE bool showFeedbackQrCode();
    Q_INVOKABLE void copyLink();

signals:
    void averagesChanged();
    void linkChanged();

private:
    void attach(const ServiceSet* services) override;

    const ServiceSet* m_services = nullptr;
    bool m_averagesLoading = true;
    QVariantMap m_averages;
    RecordList<FeedbackRow> m_rows;
    StreamSubscription m_recent;
    // Kept so the store's entry is at hand when the code is asked for.
    ProviderHandle<CurrentHotelProvider> m_store;
    SnackBarHost m_snackBar;
};
