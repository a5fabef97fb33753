/*
 * Drives an operator's ticket bar and sidebar from one watched AdminTicketProvider. Services and
 * ticket id may arrive in either order, and following starts once both are present. The getters
 * read the current ticket through ticket(), and a single changed signal refreshes them together.
 * Changes go to SupportAdminService and, when written, refresh the thread, so the controls show
 * what is stored and not what was pressed.
 */
#include "features/support/screens/admin_chat_screen_model.h"

#include "core/config/deployment_settings.h"
#include "core/data/messaging/support_writes.h"
#include "core/modules/service_set.h"
#include "core/platform/url_launcher.h"
#include "core/providers/provider_scope.h"
#include "core/utils/formatters.h"
#include "features/support/models/ticket_contact_links.h"
#include "features/support/services/support_admin_service.h"

AdminChatScreenModel::AdminChatScreenModel(QObject* parent) : ScreenModel(parent) {}

AdminChatScreenModel::AdminChatScreenModel(const ServiceSet& services, QString ticketId, QObject* parent)
    : AdminChatScreenModel(parent)
{
    // The id is set before attaching, since attach calls follow, which returns early on an empty
    // id.
    m_ticketId = std::move(ticketId);
    attachTo(&services);
}

AdminChatScreenModel::~AdminChatScreenModel() = default;

void AdminChatScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_services = services;
    m_service = &services->get<const SupportAdminService>();
    m_scope = &services->get<ProviderScope>();
    m_whatsAppHost = services->get<const DeploymentSettings>().whatsAppChatHost;
    follow();
}

void AdminChatScreenModel::setTicketId(const QString& ticketId)
{
    if (ticketId == m_ticketId)
        return;
    m_ticketId = ticketId;
    follow();
}

void AdminChatScreenModel::follow()
{
    // Called from both attach and setTicketId; whichever comes first stops here, and the second
    // starts the watch.
    if (!m_scope || m_ticketId.isEmpty())
        return;
    m_thread = m_scope->watch<AdminTicketProvider>(m_ticketId);
    const auto show = [this] {
        if (showProviderState(*m_thread, QStringLiteral("Error: ") + m_thread->errorText()))
            setStatus(Status::Ready);
        // Sent in loading and error states too, because title, tags and the other getters depend
        // on the thread's value, not just on the status.
        emit changed();
    };
    connect(m_thread.get(), &ProviderBase::changed, this, show);
    // The provider may already hold a value from another watcher, in which case no change signal
    // would come to draw it.
    show();
}

// Null without a watched thread, before its first value, and when the value holds no ticket. The
// pointer leads into the provider's own value, so callers ask again each time and do not keep it
// across a refresh.
const SupportTicket* AdminChatScreenModel::ticket() const
{
    if (!m_thread || !m_thread->hasValue() || !m_thread->value().ticket)
        return nullptr;
    return &*m_thread->value().ticket;
}

QString AdminChatScreenModel::title() const
{
    return ticket() ? ticket()->subject : QStringLiteral("Support Chat");
}

QString AdminChatScreenModel::subtitle() const
{
    return ticket() ? ticket()->storeName + QStringLiteral(" • ") + ticket()->statusLabel() : QString();
}

QString AdminChatScreenModel::storeName() const
{
    return ticket() ? ticket()->storeName : QString();
}

QString AdminChatScreenModel::storeEmail() const
{
    return ticket() ? ticket()->storeEmail : QString();
}

QString AdminChatScreenModel::storeId() const
{
    return ticket() ? ticket()->storeId : QString();
}

int AdminChatScreenModel::statusIndex() const
{
    // The enum's number doubles as the position in the lists, so inProgress selects entry 1.
    // TicketStatus, its labels and SupportWrites::statuses must therefore keep the same order.
    return ticket() ? int(ticket()->status) : 0;
}

int AdminChatScreenModel::priorityIndex() const
{
    // 1 is the position of medium, the same default a ticket has.
    return ticket() ? int(ticket()->priority) : 1;
}

QStringList AdminChatScreenModel::tags() const
{
    return ticket() ? ticket()->tags : QStringList();
}

QString AdminChatScreenModel::sidebarTime(const std::optional<Timestamp>& moment)
{
    return moment ? Formatters::localPattern(*moment, QStringLiteral("d/M/yyyy HH:mm")) : QStringLiteral("-");
}

QString AdminChatScreenModel::createdText() const
{
    return sidebarTime(ticket() ? ticket()->createdAt : std::nullopt);
}

QString AdminChatScreenModel::updatedText() const
{
    return sidebarTime(ticket() ? ticket()->updatedAt : std::nullopt);
}

QString AdminChatScreenModel::closedText() const
{
    return ticket() && ticket()->closedAt ? sidebarTime(ticket()->closedAt) : QString();
}

QStringList AdminChatScreenModel::statusLabels()
{
    QStringList labels;
    for (const char* label : EnumTraits<TicketStatus>::labels)
        labels.append(QString::fromLatin1(label));
    return labels;
}

QStringList AdminChatScreenModel::priorityLabels()
{
    QStringList labels;
    // The priority traits have no labels, so these are made from the stored names: "urgent"
    // becomes "Urgent".
    for (const QString& name : SupportWrites::priorities)
        labels.append(name.left(1).toUpper() + name.mid(1));
    return labels;
}

QStringList AdminChatScreenModel::categories()
{
    return SupportWrites::categories;
}

// Runs one write under its action name. Only a write that reports true refreshes the thread; a
// failure shows no message and leaves the displayed ticket as it was.
void AdminChatScreenModel::change(const QString& action, std::function<QCoro::Task<bool>()> start)
{
    run(
        action, std::move(start),
        [this](bool written) {
            if (written && m_thread)
                m_thread->refresh();
        },
        [](const QString&) {});
}

void AdminChatScreenModel::chooseStatus(int index)
{
    // The range check guards the at() below, and comparing with statusIndex() ends a choice of the
    // current value without a write.
    if (!ticket() || !m_service || index < 0 || index >= SupportWrites::statuses.size() || index == statusIndex())
        return;
    const QString status = SupportWrites::statuses.at(index);
    change(QStringLiteral("status"), [this, status] { return m_service->updateTicketStatus(m_ticketId, status); });
}

void AdminChatScreenModel::choosePriority(int index)
{
    if (!ticket() || !m_service || index < 0 || index >= SupportWrites::priorities.size() || index == priorityIndex())
        return;
    const QString priority = SupportWrites::priorities.at(index);
    change(QStringLiteral("priority"), [this, priority] { return m_service->updateTicketPriority(m_ticketId, priority); });
}

void AdminChatScreenModel::toggleTag(const QString& tag)
{
    if (!ticket() || !m_service || !SupportWrites::categories.contains(tag))
        return;
    // Decided from the tags shown at the moment of the press and captured by value, so a poll that
    // arrives meanwhile does not turn an add into a removal.
    const bool adding = !ticket()->tags.contains(tag);
    // The tag is part of the action name, so changes to two different tags count as separate
    // actions.
    change(QStringLiteral("tag ") + tag, [this, tag, adding] { return m_service->updateTicketTags(m_ticketId, tag, adding); });
}

void AdminChatScreenModel::open(const QUrl& url)
{
    // The launcher is optional here: without one, or with an invalid link, the press does nothing.
    // The launch's outcome is ignored as well.
    UrlLauncher* launcher = m_services ? m_services->find<UrlLauncher>() : nullptr;
    if (!launcher || !url.isValid())
        return;
    run(launcher->launchUrl(url), [](bool) {}, [](const QString&) {});
}

void AdminChatScreenModel::emailStore()
{
    if (ticket())
        open(TicketContactLinks::email(*ticket()));
}

void AdminChatScreenModel::whatsAppStore()
{
    if (ticket())
        open(TicketContactLinks::whatsApp(m_whatsAppHost, *ticket()));
}
