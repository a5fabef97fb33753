#pragma once
#include "core/providers/provider.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "features/support/providers/support_providers.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

class Clock;
class SupportService;

// "/support": the store's tickets, most recently updated first, with a status filter ("" for
// all; choosing the chosen status again clears it) and the new-ticket dialog. A failed create
// keeps the dialog and its text and says so.
class MyTicketsScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* tickets READ tickets CONSTANT)
    Q_PROPERTY(QString filter READ filter NOTIFY filterChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY filterChanged)
    Q_PROPERTY(bool noTickets READ noTickets NOTIFY filterChanged)
    Q_PROPERTY(QStringList categories READ categories CONSTANT)
    Q_PROPERTY(bool creating READ creating NOTIFY creatingChanged)
public:
    explicit MyTicketsScreenModel(QObject* parent = nullptr);
    explicit MyTicketsScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~MyTicketsScreenModel() override;

    RecordListModel* tickets() { return &m_shown; }
    const QList<SupportTicket>& shown() const { return m_shown.records(); }
    QString filter() const { return m_filter; }
    // "No resolved tickets" for a filter that leaves nothing; empty otherwise.
    QString emptyText() const;
    // The account has no ticket at all, whatever the filter.
    bool noTickets() const;
    QStringList categories() const;
    bool creating() const { return isRunning(QStringLiteral("create")); }

    // A status name, or "" for all.
    Q_INVOKABLE void choose(const QString& status);
    // False when the subject or the description is blank (nothing happens then).
    Q_INVOKABLE bool create(const QString& category, const QString& subject, const QString& description);
    // "FEATURE REQUEST" for "feature-request".
    Q_INVOKABLE static QString categoryLabel(const QString& category);
    // The colour a filter chip is tinted with: its status's, none for all.
    Q_INVOKABLE static QColor filterColour(const QString& status);

signals:
    void filterChanged();
    void creatingChanged();
    void ticketCreated(const QString& ticketId);
    void createFailed();

protected:
    void attach(const ServiceSet* services) override;

private:
    void showList();

    const SupportService* m_service = nullptr;
    const Clock* m_clock = nullptr;
    ProviderHandle<MyTicketsProvider> m_list;
    RecordList<SupportTicket> m_shown;
    QString m_filter;
};

// "/support/:id": the ticket's subject and status over its conversation, and "Close Ticket".
class TicketChatScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString ticketId READ ticketId WRITE setTicketId NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY changed)
public:
    explicit TicketChatScreenModel(QObject* parent = nullptr);
    TicketChatScreenModel(const ServiceSet& services, QString ticketId, QObject* parent = nullptr);
    ~TicketChatScreenModel() override;

    QString ticketId() const { return m_ticketId; }
    void setTicketId(const QString& ticketId);
    // "Support Chat" until the ticket is there (and when it does not exist).
    QString title() const;
    QString statusLabel() const;
    Q_INVOKABLE void closeTicket();

signals:
    void changed();

protected:
    void attach(const ServiceSet* services) override;

private:
    void follow();

    const SupportService* m_service = nullptr;
    ProviderScope* m_scope = nullptr;
    QString m_ticketId;
    ProviderHandle<SupportTicketProvider> m_ticket;
};
