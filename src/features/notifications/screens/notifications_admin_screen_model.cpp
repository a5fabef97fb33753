/*
 * Backs the operator's page with two halves that share the notification service: a form whose
 * fields end in one send, and a polled history turned into display cards. Attaching the services
 * starts the polling; until then a send is refused. A send checks the form, copies it into a
 * notification and runs it as an action, and its success clears the form, restarts the history and
 * then signals the page. Changes to the form share one signal, and so do changes to the history.
 */
#include "features/notifications/screens/notifications_admin_screen_model.h"

#include "core/data/messaging/notification_writes.h"
#include "core/data/poll_calls.h"
#include "core/modules/service_set.h"
#include "core/services/snack_bar_messenger.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/notifications/services/notification_firestore_service.h"

namespace {

// The texts are UTF-8 bytes and must be read with fromUtf8, or the emoji break. The icon name is
// read as Latin-1.
struct Template
{
    const char* label;
    const char* title;
    const char* message;
    NotificationType type;
    const char* icon;
};

// The position in this array is the index that applyTemplate takes and m_templateIndex keeps, and
// templates() lists the entries in the same order. The size is part of the type, so a further
// entry means changing it in both declarations and in the initialiser's fit.
const std::array<Template, 6>& templateList()
{
    static const std::array<Template, 6> list{{
        {"Welcome", "Welcome to Quelmo Direvoridav! 🎉",
         "Thank you for joining! Start by adding your menu items and serving your first guest.",
         NotificationType::announcement, "celebration"},
        {"New Feature", "New Feature Available ✨",
         "We've added exciting new features. Update your app to get the latest improvements!",
         NotificationType::announcement, "auto_awesome"},
        {"Maintenance", "Scheduled Maintenance 🔧",
         "We'll be performing maintenance on [DATE] from [TIME] to [TIME]. The app might be briefly unavailable.",
         NotificationType::alert, "construction"},
        {"Holiday", "Happy Holidays! 🎊",
         "Wishing you and your business a wonderful holiday season. Special offers coming soon!",
         NotificationType::announcement, "card_giftcard"},
        {"Security", "Security Update \u26A0\uFE0F",
         "Please update your password for enhanced security. Go to Settings → Account to change it.",
         NotificationType::alert, "shield"},
        {"Tip", "Pro Tip 💡",
         "Did you know you can scan barcodes to quickly add menu items? Try it from the Menu screen!",
         NotificationType::system, "lightbulb"},
    }};
    return list;
}

// Accepts only a value whose held type is exactly Timestamp. A date kept as text or as a number
// gives nothing, and its card reads "Unknown date".
std::optional<Timestamp> timeOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<Timestamp>())
        return value.value<Timestamp>();
    return std::nullopt;
}

// An absent value and a null one both give the substitute, but an empty string is kept: a stored
// title of "" shows as blank, not as "Untitled".
QString textOr(const QVariantMap& record, const char* key, const QString& missing)
{
    const QVariant value = record.value(QLatin1String(key));
    return value.isValid() && !value.isNull() ? value.toString() : missing;
}

}

// Works on the raw record and gives the display fields a fallback, so an incomplete record still
// yields a card. The type is compared as stored, before upper-casing, so an unlisted "promo" shows
// as "PROMO" with the grey info look, and "Alert" with a capital gets that look too.
HistoryCard HistoryCard::of(const QVariantMap& record)
{
    HistoryCard card;
    card.id = record.value(QStringLiteral("id")).toString();
    card.title = textOr(record, "title", QStringLiteral("Untitled"));
    card.body = textOr(record, "body", QString());
    const QString type = textOr(record, "type", QStringLiteral("system"));
    card.type = type.toUpper();
    if (type == QLatin1String("announcement")) {
        card.typeColor = QStringLiteral("#2196F3");
        card.typeIcon = QStringLiteral("campaign");
    } else if (type == QLatin1String("alert")) {
        card.typeColor = QStringLiteral("#FF9800");
        card.typeIcon = QStringLiteral("warning");
    } else if (type == QLatin1String("reminder")) {
        card.typeColor = QStringLiteral("#4CAF50");
        card.typeIcon = QStringLiteral("alarm");
    } else {
        card.typeColor = QStringLiteral("#9E9E9E");
        card.typeIcon = QStringLiteral("info");
    }
    const QString target = textOr(record, "targetType", QStringLiteral("all"));
    card.target = target == QLatin1String("all")    ? QStringLiteral("👥 All Users")
                  : target == QLatin1String("user") ? QStringLiteral("👤 Selected")
                                                    : QStringLiteral("📋 ") + target;
    card.sentBy = textOr(record, "sentBy", QStringLiteral("unknown"));
    const QVariant count = record.value(QStringLiteral("recipientCount"));
    // No count yet is different from a count of nobody: a stored 0 gives "Sent to 0 users" and
    // leaves reached false.
    if (!count.isValid() || count.isNull()) {
        card.recipients = QStringLiteral("Processing…");
    } else {
        // Going through a double lets 3 and 3.0 read alike; text that is not a number becomes 0.
        const qint64 n = qint64(count.toDouble());
        card.recipients = QStringLiteral("Sent to %1 user%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
        card.reached = n >= 1;
    }
    const std::optional<Timestamp> created = timeOf(record.value(QStringLiteral("createdAt")));
    card.date = created ? Formatters::localPattern(*created, QStringLiteral("MMM d, yyyy h:mm AP"))
                        : QStringLiteral("Unknown date");
    return card;
}

NotificationsAdminScreenModel::NotificationsAdminScreenModel(QObject* parent) : ScreenModel(parent)
{
    // There is no field behind sending: it is read from the running actions, so their signal has
    // to be passed on for bindings to update.
    connect(this, &ScreenModel::runningActionsChanged, this, &NotificationsAdminScreenModel::sendingChanged);
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

NotificationsAdminScreenModel::NotificationsAdminScreenModel(const ServiceSet& services, QObject* parent)
    : NotificationsAdminScreenModel(parent)
{
    attachTo(&services);
}

NotificationsAdminScreenModel::~NotificationsAdminScreenModel()
{
    // Members are destroyed in reverse order, so m_history would go before the subscription whose
    // handler fills it. Cancelling here ends the delivery while both still exist.
    m_historySubscription.cancel();
}

void NotificationsAdminScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    // The three pointers are set together, which is why send can test m_service alone before using
    // the other two. Listening comes last because it needs the service and the clock.
    m_service = &services->get<const NotificationFirestoreService>();
    m_auth = &services->get<FirebaseAuthNotifier>();
    m_clock = &services->get<Clock>();
    setStatus(Status::Ready);
    listenToHistory();
}

void NotificationsAdminScreenModel::listenToHistory()
{
    // This also runs after each successful send; dropping the earlier subscription keeps two
    // pollers from filling the same list.
    m_historySubscription.cancel();
    // Copied to a local so that the polling function captures the service and not this page.
    const NotificationFirestoreService* service = m_service;
    const SnapshotStream<QList<QVariantMap>> stream = CallPoller<QList<QVariantMap>>::stream(
        *m_clock, [service] { return service->readHistory(historyLimit); });
    m_historySubscription = stream.listen(
        this,
        [this](const QList<QVariantMap>& records) {
            QList<HistoryCard> cards;
            for (const QVariantMap& record : records)
                cards.append(HistoryCard::of(record));
            m_history.setRecords(cards);
            m_historyStatus = cards.isEmpty() ? Status::Empty : Status::Ready;
            m_historyError.clear();
            emit historyChanged();
        },
        [this](const std::exception_ptr& error) {
            // The cards of the last good read stay in m_history; only the status and the text
            // change, and a later good read resets both.
            m_historyStatus = Status::Failed;
            m_historyError = QStringLiteral("Error: ") + ::errorText(error);
            emit historyChanged();
        });
}

void NotificationsAdminScreenModel::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit formChanged();
}

void NotificationsAdminScreenModel::setMessage(const QString& message)
{
    if (message == m_message)
        return;
    m_message = message;
    emit formChanged();
}

void NotificationsAdminScreenModel::setTypeIndex(int index)
{
    // send casts this index to NotificationType, so only 0 to 3, its four values, may be stored.
    // Anything else is dropped without a signal.
    if (index == m_typeIndex || index < 0 || index > 3)
        return;
    m_typeIndex = index;
    emit formChanged();
}

void NotificationsAdminScreenModel::setAudience(const QString& audience)
{
    // These two words belong to the form; send translates "selected" into the target type user.
    if (audience == m_audience || (audience != QLatin1String("all") && audience != QLatin1String("selected")))
        return;
    m_audience = audience;
    emit formChanged();
}

QVariantList NotificationsAdminScreenModel::templates()
{
    QVariantList list;
    for (const Template& entry : templateList())
        list.append(QVariantMap{{"label", QString::fromUtf8(entry.label)},
                                {"title", QString::fromUtf8(entry.title)},
                                {"message", QString::fromUtf8(entry.message)},
                                {"type", int(entry.type)},
                                {"icon", QString::fromLatin1(entry.icon)}});
    return list;
}

QStringList NotificationsAdminScreenModel::typeLabels()
{
    // The order must match NotificationType, as the position serves as typeIndex: "Remind" at 2 is
    // reminder.
    return {QStringLiteral("Announce"), QStringLiteral("Alert"), QStringLiteral("Remind"), QStringLiteral("System")};
}

int NotificationsAdminScreenModel::titleLimit()
{
    return NotificationWrites::titleLimit;
}

int NotificationsAdminScreenModel::messageLimit()
{
    return NotificationWrites::messageLimit;
}

void NotificationsAdminScreenModel::applyTemplate(int index)
{
    if (index < 0 || index >= int(templateList().size()))
        return;
    // Typing over a template's text does not reset m_templateIndex, so tapping it again clears the
    // edited text too. The type stays: Maintenance tapped twice leaves the type index at 1, alert.
    if (index == m_templateIndex) {
        m_templateIndex = -1;
        m_title.clear();
        m_message.clear();
    } else {
        const Template& entry = templateList().at(index);
        m_templateIndex = index;
        // Written to the members directly, not through the setters, so that the page hears of the
        // whole template in one signal.
        m_title = QString::fromUtf8(entry.title);
        m_message = QString::fromUtf8(entry.message);
        m_typeIndex = int(entry.type);
    }
    emit formChanged();
}

QVariantList NotificationsAdminScreenModel::selectedChips() const
{
    QVariantList chips;
    for (const QString& id : m_selectedIds) {
        // An id without a name gets no chip but still counts and is still sent to: with ids a and
        // b and a name for a alone, there is one chip and the text says 2.
        if (m_selectedNames.contains(id))
            chips.append(QVariantMap{{"id", id}, {"name", m_selectedNames.value(id)}});
    }
    return chips;
}

QString NotificationsAdminScreenModel::selectionText() const
{
    return m_selectedIds.isEmpty() ? QStringLiteral("No users selected")
                                   : QStringLiteral("%1 user(s) selected").arg(m_selectedIds.size());
}

void NotificationsAdminScreenModel::setSelection(const QStringList& ids, const QVariantMap& names)
{
    m_selectedIds = ids;
    m_selectedNames = names;
    emit formChanged();
}

void NotificationsAdminScreenModel::removeSelected(const QString& id)
{
    // The audience is left as it is, so after the last pick is removed a send to "selected" is
    // refused until someone is picked.
    m_selectedIds.removeAll(id);
    m_selectedNames.remove(id);
    emit formChanged();
}

QString NotificationsAdminScreenModel::sender() const
{
    const AuthState& state = m_auth->state();
    // No user, no email and an empty email all end in the same fallback name.
    if (state.user && state.user->email && !state.user->email->isEmpty())
        return *state.user->email;
    return QStringLiteral("admin");
}

void NotificationsAdminScreenModel::clearForm()
{
    m_title.clear();
    m_message.clear();
    m_selectedIds.clear();
    m_selectedNames.clear();
    m_templateIndex = -1;
    m_typeIndex = 0;
    m_audience = QStringLiteral("all");
    emit formChanged();
}

bool NotificationsAdminScreenModel::send()
{
    if (!m_service || sending())
        return false;
    // Trimming comes before the checks, so a title of three spaces counts as blank and outer
    // spaces do not use up the limit. Sizes are in UTF-16 units: one 🎉 counts as 2.
    const QString title = m_title.trimmed();
    const QString body = m_message.trimmed();
    if (title.isEmpty() || body.isEmpty()) {
        say(QStringLiteral("Title and message are required"));
        return false;
    }
    if (title.size() > NotificationWrites::titleLimit || body.size() > NotificationWrites::messageLimit) {
        say(QStringLiteral("A title has at most %1 characters and a message at most %2.")
                .arg(NotificationWrites::titleLimit)
                .arg(NotificationWrites::messageLimit));
        return false;
    }
    const bool toAll = m_audience == QLatin1String("all");
    // Picks matter only for the "selected" audience; with "all" a leftover selection is neither
    // checked nor used.
    if (!toAll && m_selectedIds.isEmpty()) {
        say(QStringLiteral("Please select at least one user"));
        return false;
    }
    NotificationModel notification;
    notification.title = title;
    notification.body = body;
    notification.type = NotificationType(m_typeIndex);
    notification.targetType = toAll ? NotificationTargetType::all : NotificationTargetType::user;
    notification.createdAt = m_clock->now();
    notification.sentBy = sender();
    // The action captures copies of the notification, the audience and the ids, so edits made
    // while it runs do not change what is sent.
    const QStringList ids = m_selectedIds;
    return run(
        QStringLiteral("send"),
        [this, notification, toAll, ids] {
            return toAll ? m_service->sendToAllUsers(notification) : m_service->sendToSelectedUsers(notification, ids);
        },
        [this](int count) {
            // Reaching nobody is not a failure here: a count of 0 shows the warning, yet the form
            // is cleared and the history restarted as after any other send.
            if (count < 1)
                say(QStringLiteral("⚠️ No users found to send to"), SnackBarTone::warning);
            else
                say(QStringLiteral("✅ Notification sent to %1 users").arg(count), SnackBarTone::success);
            clearForm();
            listenToHistory();
            emit sent();
        },
        [this](const QString& error) {
            say(QStringLiteral("❌ Failed to send: ") + error, SnackBarTone::error, 5000);
        });
}
