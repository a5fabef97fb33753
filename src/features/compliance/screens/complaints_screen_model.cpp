/*
 * Feeds the complaints page: it watches one of two complaint lists, turns the records into rows
 * and starts the writes. Attaching follows the rights first and then watches the list; a toggle
 * swaps the watched provider and shows its state at once. The writes don't touch the rows
 * themselves: they go through `run` to the service, and the rows change when the watched provider
 * reports a new state.
 */
#include "features/compliance/screens/complaints_screen_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "core/utils/identifiers.h"
#include "features/compliance/compliance_routes.h"
#include "features/compliance/screens/register_texts.h"

namespace {
// These coroutines take their arguments by value, so the copies live in the coroutine's frame
// until the write ends. The lambdas given to `run` just call them: a lambda that was itself a
// coroutine would lose its captures once the lambda was gone.
QCoro::Task<> createdComplaint(const ComplaintService* service, ComplaintModel complaint, RoutePermissionState rights)
{
    co_await service->createComplaint(std::move(complaint), rights);
}

QCoro::Task<> changedStatus(const ComplaintService* service, QString id, ComplaintStatus status,
                            RoutePermissionState rights)
{
    co_await service->updateStatus(std::move(id), status, rights);
}

QCoro::Task<> deletedComplaint(const ComplaintService* service, QString id, RoutePermissionState rights)
{
    co_await service->deleteComplaint(std::move(id), rights);
}

QString complaintColour(ComplaintStatus status)
{
    switch (status) {
    case ComplaintStatus::open:
        return QStringLiteral("#F44336");
    case ComplaintStatus::investigating:
        return QStringLiteral("#FF9800");
    case ComplaintStatus::resolved:
        return QStringLiteral("#4CAF50");
    // Closed shares the grey below with a value outside the enum.
    case ComplaintStatus::closed:
        break;
    }
    return QStringLiteral("#9E9E9E");
}
}  // namespace

ComplaintRow ComplaintRow::of(const ComplaintModel& complaint)
{
    ComplaintRow row;
    row.id = complaint.id;
    row.glyph = complaint.categoryEmoji();
    row.description = complaint.description;
    row.subtitle = complaint.categoryLabel() + QStringLiteral(" • ") +
                   complaint.customerName.value_or(QStringLiteral("Anonymous"));
    row.status = complaint.statusName();
    row.statusLabel = complaint.statusLabel();
    row.colour = complaintColour(complaint.status);
    // A closed complaint stays false here, so it doesn't count as resolved on its card.
    row.resolved = complaint.status == ComplaintStatus::resolved;
    return row;
}

ComplaintsScreenModel::ComplaintsScreenModel(QObject* parent) : RightsPageModel(ComplianceRoutes::complaints(), parent) {}

ComplaintsScreenModel::ComplaintsScreenModel(const ServiceSet& services, QObject* parent)
    : ComplaintsScreenModel(parent)
{
    attachTo(&services);
}

void ComplaintsScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    followRights(*services);
    watchList();
}

void ComplaintsScreenModel::watchList()
{
    // Only the list shown is watched, so the other one's query closes.
    ProviderScope& scope = services()->get<ProviderScope>();
    // Both handles are let go before the new watch, so just one is set afterwards, the one
    // `showComplaints` picks by `m_showAll`.
    m_active = {};
    m_all = {};
    if (m_showAll) {
        m_all = scope.watch<AllComplaintsProvider>();
        connect(m_all.get(), &ProviderBase::changed, this, &ComplaintsScreenModel::showComplaints);
    } else {
        m_active = scope.watch<ActiveComplaintsProvider>();
        connect(m_active.get(), &ProviderBase::changed, this, &ComplaintsScreenModel::showComplaints);
    }
    // `changed` tells of later changes alone; a list that is loaded already has to be shown by
    // this call.
    showComplaints();
}

void ComplaintsScreenModel::showComplaints()
{
    if (m_showAll)
        showList(*m_all, m_rows, &ComplaintRow::of);
    else
        showList(*m_active, m_rows, &ComplaintRow::of);
}

QString ComplaintsScreenModel::notice() const
{
    return listNotice(QStringLiteral("No complaints"));
}

void ComplaintsScreenModel::toggleShowAll()
{
    m_showAll = !m_showAll;
    emit showAllChanged();
    // Before attaching there is nothing to watch; the flipped flag then decides which list
    // `attach` opens.
    if (services())
        watchList();
}

QStringList ComplaintsScreenModel::categoryChoices()
{
    QStringList choices;
    // The position in this list is the category's enum value, which `addComplaint` casts back, so
    // no entry may be skipped or reordered.
    for (std::size_t i = 0; i < EnumTraits<ComplaintCategory>::names.size(); ++i)
        choices.append(QString::fromUtf8(EnumTraits<ComplaintCategory>::emojis[i]) + QLatin1Char(' ') +
                       QString::fromUtf8(EnumTraits<ComplaintCategory>::labels[i]));
    return choices;
}

QStringList ComplaintsScreenModel::statusChoices()
{
    return {enumName(ComplaintStatus::open), enumName(ComplaintStatus::investigating),
            enumName(ComplaintStatus::resolved)};
}

QString ComplaintsScreenModel::statusLabelOf(const QString& status)
{
    return enumLabel(enumFromString<ComplaintStatus>(status));
}

bool ComplaintsScreenModel::openForm()
{
    if (!allowed(PermissionAction::create))
        return false;
    // Kept for `addComplaint`, so a change of rights while the sheet is open doesn't alter what
    // the write carries.
    m_formRights = rights();
    return true;
}

void ComplaintsScreenModel::addComplaint(int category, const QString& description, const QString& customerName)
{
    const std::optional<QString> typed = registerText(description);
    // The range is checked before the cast below: with five categories 0 to 4 would pass, while
    // -1, a Qt combo box without a selection, is dropped.
    if (!typed || !services() || category < 0 || category >= int(EnumTraits<ComplaintCategory>::names.size()))
        return;
    const Clock& clock = services()->get<Clock>();
    ComplaintModel complaint;
    complaint.id = generateSafeId(QStringLiteral("complaint"), clock);
    complaint.category = static_cast<ComplaintCategory>(category);
    complaint.description = *typed;
    complaint.customerName = registerText(customerName);
    complaint.status = ComplaintStatus::open;
    complaint.createdAt = clock.now();
    run(
        addAction,
        [this, complaint] {
            return createdComplaint(&services()->get<const ComplaintService>(), complaint, m_formRights);
        },
        [this] { emit complaintAdded(); }, [this](const QString& error) { sayFailure(error); });
}

void ComplaintsScreenModel::changeStatus(const QString& complaintId, const QString& status)
{
    // The status must be one the menu offers, so closed or an unknown name ends here and
    // `enumFromString` is given a known one.
    if (!services() || !rights().canUpdate || !statusChoices().contains(status))
        return;
    const RoutePermissionState shown = rights();
    // The name holds both id and status, so two choices for one complaint are separate actions:
    // "c1" and "resolved" give "complaintStatusc1resolved".
    run(
        statusAction + complaintId + status,
        [this, complaintId, status, shown] {
            return changedStatus(&services()->get<const ComplaintService>(), complaintId,
                                 enumFromString<ComplaintStatus>(status), shown);
        },
        [] {}, [this](const QString& error) { sayFailure(error); });
}

void ComplaintsScreenModel::deleteComplaint(const QString& complaintId)
{
    if (!services())
        return;
    // Read before the write starts, so it carries the rights of the moment the deletion was asked
    // for.
    const RoutePermissionState shown = rights();
    run(
        deleteAction + complaintId,
        [this, complaintId, shown] {
            return deletedComplaint(&services()->get<const ComplaintService>(), complaintId, shown);
        },
        [] {}, [this](const QString& error) { sayFailure(error); });
}
