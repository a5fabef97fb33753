#pragma once
#include "core/providers/provider.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/support/providers/support_providers.h"

#include <QtQml/qqmlregistration.h>

class Clock;
class ProviderScope;
class SupportAdminService;
class SupportService;

// One entry of the conversation as the view draws it.
struct ChatRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString senderName MEMBER senderName)
    Q_PROPERTY(bool own MEMBER own)
    Q_PROPERTY(bool system MEMBER system)
    Q_PROPERTY(QString time MEMBER time)
    Q_PROPERTY(QString separator MEMBER separator)
public:
    QString id;
    QString text;
    QString senderName;
    bool own = false;       // written by the viewer's side
    bool system = false;
    QString time;           // "3:50 PM", empty without a time
    QString separator;      // the date line before it ("Today", "Yesterday", "Dec 9, 2026"), or none

    friend bool operator==(const ChatRow&, const ChatRow&) = default;
};

// A ticket's conversation for the store ("store") or an operator ("admin"): the messages with
// their date lines, oldest first, live. Opening it clears the viewer's side's unread count
// once. The store writes as the store; an operator only through the operators' reply (never as
// the store), after which the conversation is read again at once. A send trims the text,
// ignores a blank one and a second press while one runs, and on failure says "Failed to send
// message" and gives the text back to the input.
class ChatScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString ticketId READ ticketId WRITE setTicketId NOTIFY ticketChanged)
    Q_PROPERTY(QString role MEMBER m_role NOTIFY ticketChanged)
    Q_PROPERTY(RecordListModel* messages READ messages CONSTANT)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(bool demo READ demo NOTIFY ticketChanged)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
    Q_PROPERTY(int messageLimit READ messageLimit CONSTANT)
public:
    explicit ChatScreenModel(QObject* parent = nullptr);
    ChatScreenModel(const ServiceSet& services, QString ticketId, QString role, QObject* parent = nullptr);
    ~ChatScreenModel() override;

    QString ticketId() const { return m_ticketId; }
    void setTicketId(const QString& ticketId);
    RecordListModel* messages() { return &m_rows; }
    SnackBarHost* snackBar() { return &m_snackBar; }
    const QList<ChatRow>& rows() const { return m_rows.records(); }
    bool sending() const { return isRunning(QStringLiteral("send")); }
    bool demo() const;
    static int messageLimit();

    // False when nothing was sent (blank, or a send still running).
    Q_INVOKABLE bool send(const QString& text);

    // The conversation as drawn for `role`, seen at `now`.
    static QList<ChatRow> rowsOf(const QList<ChatMessage>& messages, const QString& role, const Timestamp& now);

signals:
    void ticketChanged();
    void sendingChanged();
    // The text of a failed send, for the input.
    void textReturned(const QString& text);

protected:
    void attach(const ServiceSet* services) override;

private:
    void follow();
    void showMessages();

    bool isOperator() const { return m_role == QLatin1String("admin"); }
    QCoro::Task<bool> write(QString text) const;

    const SupportService* m_service = nullptr;
    const SupportAdminService* m_admin = nullptr;
    const Clock* m_clock = nullptr;
    ProviderScope* m_scope = nullptr;
    QString m_ticketId;
    QString m_role = QStringLiteral("store");
    bool m_opened = false;
    ProviderHandle<TicketMessagesProvider> m_list;
    ProviderHandle<AdminTicketProvider> m_thread;
    RecordList<ChatRow> m_rows;
    SnackBarHost m_snackBar;
};
