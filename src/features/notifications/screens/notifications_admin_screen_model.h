#pragma once
#include "core/data/db/snapshot_stream.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class Clock;
class FirebaseAuthNotifier;
class NotificationFirestoreService;

// One card of the history: a global record as the page shows it.
struct HistoryCard
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString body MEMBER body)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString typeColor MEMBER typeColor)
    Q_PROPERTY(QString typeIcon MEMBER typeIcon)
    Q_PROPERTY(QString target MEMBER target)
    Q_PROPERTY(QString sentBy MEMBER sentBy)
    Q_PROPERTY(QString recipients MEMBER recipients)
    Q_PROPERTY(bool reached MEMBER reached)
    Q_PROPERTY(QString date MEMBER date)
public:
    QString id;
    QString title;
    QString body;
    QString type;        // upper case: "ANNOUNCEMENT"
    QString typeColor;
    QString typeIcon;
    QString target;      // "👥 All Users", "👤 Selected", "📋 " and the value
    QString sentBy;
    QString recipients;  // "Sent to 3 users", "Sent to 1 user", "Processing…"
    bool reached = false;
    QString date;        // "Dec 16, 2026 3:00 PM", "Unknown date"

    static HistoryCard of(const QVariantMap& record);

    friend bool operator==(const HistoryCard&, const HistoryCard&) = default;
};

// "/super-admin/notifications": the composer and the history of sent notifications. The
// composer fills from a template (tapping the highlighted one again clears title and
// message), sends to all store accounts or to the ones picked, refuses a blank title or
// message, oversize texts and an empty pick before anything is sent, and clears itself after a
// send (the page then shows the history); a failed send keeps the form. The history is the 50
// newest global records, polled every 5 seconds and read again at once after a send; a failed
// read shows as an error.
class NotificationsAdminScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY formChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY formChanged)
    Q_PROPERTY(int typeIndex READ typeIndex WRITE setTypeIndex NOTIFY formChanged)
    Q_PROPERTY(QString audience READ audience WRITE setAudience NOTIFY formChanged)
    Q_PROPERTY(int templateIndex READ templateIndex NOTIFY formChanged)
    Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY formChanged)
    Q_PROPERTY(QVariantList selectedChips READ selectedChips NOTIFY formChanged)
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY formChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(QVariantList templates READ templates CONSTANT)
    Q_PROPERTY(QStringList typeLabels READ typeLabels CONSTANT)
    Q_PROPERTY(int titleLimit READ titleLimit CONSTANT)
    Q_PROPERTY(int messageLimit READ messageLimit CONSTANT)
    Q_PROPERTY(RecordListModel* history READ history CONSTANT)
    Q_PROPERTY(ScreenModel::Status historyStatus READ historyStatus NOTIFY historyChanged)
    Q_PROPERTY(QString historyError READ historyError NOTIFY historyChanged)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
public:
    explicit NotificationsAdminScreenModel(QObject* parent = nullptr);
    explicit NotificationsAdminScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~NotificationsAdminScreenModel() override;

    static constexpr int historyLimit = 50;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString message() const { return m_message; }
    void setMessage(const QString& message);
    int typeIndex() const { return m_typeIndex; }
    void setTypeIndex(int index);
    QString audience() const { return m_audience; }
    void setAudience(const QString& audience);
    int templateIndex() const { return m_templateIndex; }
    QStringList selectedIds() const { return m_selectedIds; }
    // "id" and "name" of each picked account that has a name, in picking order.
    QVariantList selectedChips() const;
    // "No users selected" or "3 user(s) selected".
    QString selectionText() const;
    bool sending() const { return isRunning(QStringLiteral("send")); }
    // "label", "title", "message", "type" (index) and "icon" of the six templates.
    static QVariantList templates();
    static QStringList typeLabels();
    static int titleLimit();
    static int messageLimit();
    RecordListModel* history() { return &m_history; }
    SnackBarHost* snackBar() { return &m_snackBar; }
    const QList<HistoryCard>& historyCards() const { return m_history.records(); }
    Status historyStatus() const { return m_historyStatus; }
    QString historyError() const { return m_historyError; }

    Q_INVOKABLE void applyTemplate(int index);
    // What the picker confirmed: the ids in order and their names by id.
    Q_INVOKABLE void setSelection(const QStringList& ids, const QVariantMap& names);
    Q_INVOKABLE void removeSelected(const QString& id);
    // False when refused (with its message) or while a send runs.
    Q_INVOKABLE bool send();
    // The defaults again, nothing typed, chosen or picked: the composer keeps nothing once the
    // page has shown the history.
    Q_INVOKABLE void clearForm();

signals:
    void formChanged();
    void sendingChanged();
    void historyChanged();
    // After a send: the page shows the history.
    void sent();

protected:
    void attach(const ServiceSet* services) override;

private:
    void listenToHistory();
    QString sender() const;

    const NotificationFirestoreService* m_service = nullptr;
    const FirebaseAuthNotifier* m_auth = nullptr;
    Clock* m_clock = nullptr;
    QString m_title;
    QString m_message;
    int m_typeIndex = 0;
    QString m_audience = QStringLiteral("all");
    int m_templateIndex = -1;
    QStringList m_selectedIds;
    QVariantMap m_selectedNames;
    StreamSubscription m_historySubscription;
    RecordList<HistoryCard> m_history;
    SnackBarHost m_snackBar;
    Status m_historyStatus = Status::Loading;
    QString m_historyError;
};
