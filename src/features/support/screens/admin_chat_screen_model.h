#pragma once
#include "core/providers/provider.h"
#include "core/widgets/screen_model.h"
#include "features/support/providers/support_providers.h"

#include <QStringList>
#include <functional>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class SupportAdminService;
class UrlLauncher;

// "/super-admin/support/:id": the ticket's bar and sidebar as an operator sees them, polled
// (at once again after an own change): the store, the status, priority and tag controls, the
// times, and the e-mail and WhatsApp links to the store. The conversation is the chat view's.
// Choosing the value a ticket has writes nothing; a tag change adds or removes that one tag.
class AdminChatScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString ticketId READ ticketId WRITE setTicketId NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString storeName READ storeName NOTIFY changed)
    Q_PROPERTY(QString storeEmail READ storeEmail NOTIFY changed)
    Q_PROPERTY(QString storeId READ storeId NOTIFY changed)
    Q_PROPERTY(int statusIndex READ statusIndex NOTIFY changed)
    Q_PROPERTY(int priorityIndex READ priorityIndex NOTIFY changed)
    Q_PROPERTY(QStringList tags READ tags NOTIFY changed)
    Q_PROPERTY(QString createdText READ createdText NOTIFY changed)
    Q_PROPERTY(QString updatedText READ updatedText NOTIFY changed)
    Q_PROPERTY(QString closedText READ closedText NOTIFY changed)
    Q_PROPERTY(QStringList statusLabels READ statusLabels CONSTANT)
    Q_PROPERTY(QStringList priorityLabels READ priorityLabels CONSTANT)
    Q_PROPERTY(QStringList categories READ categories CONSTANT)
public:
    explicit AdminChatScreenModel(QObject* parent = nullptr);
    AdminChatScreenModel(const ServiceSet& services, QString ticketId, QObject* parent = nullptr);
    ~AdminChatScreenModel() override;

    QString ticketId() const { return m_ticketId; }
    void setTicketId(const QString& ticketId);
    bool loaded() const { return ticket() != nullptr; }
    // "Support Chat" until the ticket is there (and when it does not exist).
    QString title() const;
    // The store's name, " • " and the status label.
    QString subtitle() const;
    QString storeName() const;
    QString storeEmail() const;
    QString storeId() const;
    int statusIndex() const;
    int priorityIndex() const;
    QStringList tags() const;
    // "16/12/2026 09:05", "-" without a time; the closing time only when there is one.
    QString createdText() const;
    QString updatedText() const;
    QString closedText() const;
    static QStringList statusLabels();
    static QStringList priorityLabels();
    static QStringList categories();

    // By position in the lists above.
    Q_INVOKABLE void chooseStatus(int index);
    Q_INVOKABLE void choosePriority(int index);
    Q_INVOKABLE void toggleTag(const QString& tag);
    Q_INVOKABLE void emailStore();
    Q_INVOKABLE void whatsAppStore();

    // "d/M/yyyy HH:mm" in local time.
    static QString sidebarTime(const std::optional<Timestamp>& moment);

signals:
    void changed();

protected:
    void attach(const ServiceSet* services) override;

private:
    const SupportTicket* ticket() const;
    void follow();
    void change(const QString& action, std::function<QCoro::Task<bool>()> start);
    void open(const QUrl& url);

    const ServiceSet* m_services = nullptr;
    const SupportAdminService* m_service = nullptr;
    ProviderScope* m_scope = nullptr;
    QString m_whatsAppHost;
    QString m_ticketId;
    ProviderHandle<AdminTicketProvider> m_thread;
};
