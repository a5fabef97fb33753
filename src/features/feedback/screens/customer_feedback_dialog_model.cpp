/*
 * Shows the feedback history of the guest behind one tapped entry. Services and entry may arrive
 * in either order; once both are there, follow() watches that guest's history, and each change
 * runs showHistory(), which sets the status and refills the cards. SubmittedCard and
 * SubmittedRating turn stored entries into finished texts. A second watch, on the current store,
 * supplies the heading.
 */
#include "features/feedback/screens/customer_feedback_dialog_model.h"

#include "core/modules/service_set.h"
#include "features/feedback/models/feedback_figures.h"
#include "features/feedback/services/feedback_service.h"

#include <QLocale>
#include <cmath>

namespace {

// Trimming only decides whether the text is blank; a text that is kept comes back with its spaces.
QString orFallback(const std::optional<QString>& value, const QString& fallback)
{
    const QString text = value.value_or(QString());
    return text.trimmed().isEmpty() ? fallback : text;
}

}  // namespace

SubmittedRating SubmittedRating::of(const QString& label, double value)
{
    SubmittedRating rating;
    rating.label = label;
    rating.value = value;
    // The unrounded value must lie within 1 to 5, so 0.96 is refused although it would round to
    // "1.0". A valid 4.5 for "Service" gives "4.5/5" and "Service: 4.5 out of 5"; a refused value
    // is still kept in `value` but sets no stars.
    rating.valid = std::isfinite(value) && value >= 1.0 && value <= 5.0;
    if (rating.valid) {
        rating.text = FeedbackFigures::oneDecimal(value) + QStringLiteral("/5");
        rating.spoken = label + QStringLiteral(": ") + FeedbackFigures::oneDecimal(value) + QStringLiteral(" out of 5");
        rating.stars = FeedbackFigures::stars(value);
    } else {
        rating.text = QStringLiteral("Not rated");
        rating.spoken = label + QStringLiteral(": Not rated");
    }
    return rating;
}

QVariantList SubmittedCard::ratingList() const
{
    QVariantList list;
    // Each rating is wrapped in a QVariant, in the order the card lists them.
    for (const SubmittedRating& rating : ratings)
        list.append(QVariant::fromValue(rating));
    return list;
}

SubmittedCard SubmittedCard::of(const FeedbackModel& entry)
{
    SubmittedCard card;
    card.id = entry.id;
    // The system locale supplies the month names and the AM/PM text, while the patterns fix the
    // order of the parts, as in "Jan 5, 2025 3:07 PM" in English.
    const QLocale locale = QLocale::system();
    const QDateTime at = entry.createdAt.toDateTime().toLocalTime();
    card.submittedAt = locale.toString(at.date(), QStringLiteral("MMM d, yyyy")) + QLatin1Char(' ')
                       + locale.toString(at.time(), QStringLiteral("h:mm AP"));
    card.name = orFallback(entry.customerName, QStringLiteral("Not provided"));
    card.phone = orFallback(entry.customerPhone, QStringLiteral("Not provided"));
    card.ratings = {SubmittedRating::of(QStringLiteral("Food quality"), entry.foodRating),
                    SubmittedRating::of(QStringLiteral("Service"), entry.serviceRating),
                    SubmittedRating::of(QStringLiteral("Ambiance"), entry.ambianceRating)};
    // Split before the fallbacks apply, so a comment of just "[Food]" shows the topic "Food" and
    // "No comments provided".
    const FeedbackFigures::Comment comment = FeedbackFigures::splitComment(entry.comments);
    card.topic = orFallback(comment.topic, QStringLiteral("Not recorded"));
    card.comment = orFallback(comment.text, QStringLiteral("No comments provided"));
    card.overall = QStringLiteral("Overall: ") + FeedbackFigures::oneDecimal(FeedbackService::meanOf(entry)) + QStringLiteral("/5");
    // Without an order id the line is left unset, and no fallback text takes its place; the bill
    // line works the same way.
    if (entry.orderId && !entry.orderId->isEmpty())
        card.orderLine = QStringLiteral("Order: ") + *entry.orderId;
    if (entry.billId && !entry.billId->isEmpty())
        card.billLine = QStringLiteral("Bill: ") + *entry.billId;
    return card;
}

CustomerFeedbackDialogModel::CustomerFeedbackDialogModel(const ServiceSet& services, const FeedbackModel& entry,
                                                         QObject* parent)
    : ScreenModel(parent), m_entry(entry)
{
    // The entry is set in the initialiser list, ahead of this call, because follow() does nothing
    // while the entry's id is empty.
    attachTo(&services);
}

void CustomerFeedbackDialogModel::setEntry(const QVariant& entry)
{
    m_entry = entry.value<FeedbackModel>();
    emit entryChanged();
    follow();
}

void CustomerFeedbackDialogModel::attach(const ServiceSet* services)
{
    // Stored even when null, so that follow() stays idle without services.
    m_services = services;
    if (!services)
        return;
    m_store = services->get<ProviderScope>().watch<CurrentHotelProvider>();
    // The heading depends on the store's value, so a change there must announce the property
    // again.
    connect(m_store.get(), &ProviderBase::changed, this, &CustomerFeedbackDialogModel::restaurantChanged);
    follow();
}

// Called when services arrive and when the entry changes; whichever comes second gets past the
// check below and starts the watch.
void CustomerFeedbackDialogModel::follow()
{
    if (!m_services || m_entry.id.isEmpty())
        return;
    m_history = m_services->get<ProviderScope>().watch<CustomerFeedbackProvider>(CustomerFeedbackProvider::key(m_entry));
    connect(m_history.get(), &ProviderBase::changed, this, &CustomerFeedbackDialogModel::showHistory);
    // The provider may already hold an answer, in which case waiting for its next change could
    // leave the dialog without content.
    showHistory();
}

void CustomerFeedbackDialogModel::showHistory()
{
    // Tested first, so an error is shown even if an older value is still held.
    if (m_history->hasError()) {
        setStatus(Status::Failed, QStringLiteral("Unable to load customer feedback: ") + ::errorText(m_history->error()));
        return;
    }
    // A reload counts as loading too, although the earlier value may still be there.
    if (!m_history->hasValue() || m_history->isLoading()) {
        setStatus(Status::Loading);
        return;
    }
    QList<SubmittedCard> cards;
    for (const FeedbackModel& entry : m_history->value())
        cards.append(SubmittedCard::of(entry));
    // The cards go in before the status, so a page reacting to Ready already finds them.
    m_cards.setRecords(cards);
    setStatus(cards.isEmpty() ? Status::Empty : Status::Ready);
}

QString CustomerFeedbackDialogModel::title() const
{
    // Dereferencing the name relies on hasUsableName() being false for an entry without one.
    return FeedbackService::hasUsableName(m_entry) ? m_entry.customerName->trimmed() + QStringLiteral(" — Feedback")
                                                   : QStringLiteral("Customer Feedback");
}

QString CustomerFeedbackDialogModel::matchLine() const
{
    // A phone number takes precedence over a name, so an entry with both is described by its
    // phone.
    if (FeedbackService::hasPhone(m_entry))
        return QStringLiteral("Feedback for phone: ") + m_entry.customerPhone->trimmed();
    if (FeedbackService::hasUsableName(m_entry))
        return QStringLiteral("Matched by name; no phone number was saved.");
    return QStringLiteral("Anonymous submission; customer history cannot be identified.");
}

QString CustomerFeedbackDialogModel::restaurantTitle() const
{
    // Covers both the time before services are attached and a watch that has no store to give.
    const std::optional<HotelInfo> store = m_store ? m_store->value() : std::nullopt;
    return store ? store->name : QStringLiteral("Share Your Feedback");
}

QString CustomerFeedbackDialogModel::countText() const
{
    // One card gives "1 feedback submission"; zero takes the plural, "0 feedback submissions".
    const qsizetype count = m_cards.records().size();
    return QString::number(count) + QStringLiteral(" feedback submission") + (count == 1 ? QString() : QStringLiteral("s"));
}

void CustomerFeedbackDialogModel::retry()
{
    // Does nothing until a history is being watched; the outcome is shown through the connection
    // made in follow().
    if (m_history)
        m_history->refresh();
}
