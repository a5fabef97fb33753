#pragma once
#include "core/providers/provider_scope.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "features/feedback/providers/feedback_providers.h"
#include "features/hotels/providers/hotel_providers.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One read-only rating of a submitted entry.
struct SubmittedRating
{
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool valid MEMBER valid)
    Q_PROPERTY(double value MEMBER value)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString spoken MEMBER spoken)
    Q_PROPERTY(QStringList stars MEMBER stars)
public:
    QString label;
    bool valid = false;     // finite, 1 to 5
    double value = 0;
    QString text;           // "4.5/5" or "Not rated"
    QString spoken;         // "Food quality: 4.5 out of 5"
    QStringList stars;

    static SubmittedRating of(const QString& label, double value);
    friend bool operator==(const SubmittedRating&, const SubmittedRating&) = default;
};

// One entry of the guest's history, laid out like the form the guest filled in.
struct SubmittedCard
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString submittedAt MEMBER submittedAt)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString phone MEMBER phone)
    Q_PROPERTY(QVariantList ratings READ ratingList)
    Q_PROPERTY(QString topic MEMBER topic)
    Q_PROPERTY(QString comment MEMBER comment)
    Q_PROPERTY(QString overall MEMBER overall)
    Q_PROPERTY(QString orderLine MEMBER orderLine)
    Q_PROPERTY(QString billLine MEMBER billLine)
public:
    QString id;
    QString submittedAt;    // "Mar 5, 2025 7:30 PM"
    QString name;           // the fallbacks already in place
    QString phone;
    QList<SubmittedRating> ratings;
    QString topic;
    QString comment;
    QString overall;        // "Overall: 4.3/5"
    QString orderLine;      // "Order: …" or empty
    QString billLine;

    QVariantList ratingList() const;
    static SubmittedCard of(const FeedbackModel& entry);
    friend bool operator==(const SubmittedCard&, const SubmittedCard&) = default;
};

// The read-only history of the guest of one entry, found by phone, else by name, else the entry
// alone. QML sets `entry` once.
class CustomerFeedbackDialogModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant entry READ entry WRITE setEntry NOTIFY entryChanged)
    Q_PROPERTY(QString title READ title NOTIFY entryChanged)
    Q_PROPERTY(QString matchLine READ matchLine NOTIFY entryChanged)
    Q_PROPERTY(QString restaurantTitle READ restaurantTitle NOTIFY restaurantChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY statusChanged)
    Q_PROPERTY(RecordListModel* cards READ cards CONSTANT)
public:
    explicit CustomerFeedbackDialogModel(QObject* parent = nullptr) : ScreenModel(parent) {}
    CustomerFeedbackDialogModel(const ServiceSet& services, const FeedbackModel& entry, QObject* parent = nullptr);

    QVariant entry() const { return QVariant::fromValue(m_entry); }
    void setEntry(const QVariant& entry);
    QString title() const;
    QString matchLine() const;
    QString restaurantTitle() const;
    QString countText() const;
    RecordListModel* cards() { return &m_cards; }
    const QList<SubmittedCard>& cardRecords() const { return m_cards.records(); }

    // Drops this entry's history holder and follows it anew.
    Q_INVOKABLE void retry();

signals:
    void entryChanged();
    void restaurantChanged();

private:
    void attach(const ServiceSet* services) override;
    void follow();
    void showHistory();

    const ServiceSet* m_services = nullptr;
    FeedbackModel m_entry;
    ProviderHandle<CustomerFeedbackProvider> m_history;
    ProviderHandle<CurrentHotelProvider> m_store;
    RecordList<SubmittedCard> m_cards;
};
