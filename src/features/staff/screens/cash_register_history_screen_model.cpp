/*
 * Lists cash registers from one of two providers: the person's when a staff id is set, otherwise
 * the whole store's. watch() picks the provider, show() turns its value into rows, and listed()
 * gives show() and recordExtra() the same records. The staff id may be set before or after the
 * services arrive, since watch() does nothing without them and attach() calls it again.
 */
#include "features/staff/screens/cash_register_history_screen_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "features/staff/models/register_figures.h"
#include "features/staff/models/register_rows.h"
#include "features/staff/providers/register_providers.h"

// The variance is the closing balance less the expected cash: 1160 against 1180 gives -20, a
// shortage. An open register has no final count yet, so it shows "Open" instead.
RegisterHistoryRow RegisterHistoryRow::of(const CashRegisterModel& reg)
{
    const double counter = RegisterFigures::counterBalance(reg);
    RegisterHistoryRow row;
    row.id = reg.id;
    row.staffName = reg.staffName;
    row.subtitle = RegisterText::dayAndTime(reg.openedAt) + QStringLiteral("\nExpected: ") + RegisterFigures::currency(counter);
    row.open = !reg.closedAt;
    row.trailing = row.open ? QStringLiteral("Open")
                            : QStringLiteral("Variance: ") + RegisterFigures::currency(reg.closingBalance - counter);
    return row;
}

CashRegisterHistoryScreenModel::CashRegisterHistoryScreenModel(QObject* parent) : ScreenModel(parent) {}

CashRegisterHistoryScreenModel::CashRegisterHistoryScreenModel(const ServiceSet& services, const QString& staffId,
                                                               QObject* parent)
    : ScreenModel(parent), m_staffId(staffId)
{
    attachTo(&services);
}

CashRegisterHistoryScreenModel::~CashRegisterHistoryScreenModel() = default;

void CashRegisterHistoryScreenModel::setStaffId(const QString& id)
{
    if (id == m_staffId)
        return;
    m_staffId = id;
    emit staffIdChanged();
    watch();
}

void CashRegisterHistoryScreenModel::attach(const ServiceSet* services)
{
    if (!services) {
        setStatus(Status::Failed, QStringLiteral("Error: no app services"));
        return;
    }
    m_services = services;
    watch();
}

void CashRegisterHistoryScreenModel::watch()
{
    if (!m_services)
        return;
    ProviderScope& scope = m_services->get<ProviderScope>();
    // Both handles are emptied first, so at most one is held; show() and listed() tell the source
    // by which one is set.
    m_person = {};
    m_all = {};
    if (m_staffId.isEmpty()) {
        m_all = scope.watch<RegisterHistoryProvider>();
        connect(m_all.get(), &ProviderBase::changed, this, &CashRegisterHistoryScreenModel::show);
    } else {
        m_person = scope.watch<StaffRegisterHistoryProvider>(m_staffId);
        connect(m_person.get(), &ProviderBase::changed, this, &CashRegisterHistoryScreenModel::show);
    }
    // The provider may already hold a value and not signal again, so its present state is shown at
    // once.
    show();
}

void CashRegisterHistoryScreenModel::show()
{
    // The two providers share only a base class, so the cast gives both branches a common type.
    const ProviderBase* source = m_person ? static_cast<const ProviderBase*>(m_person.get()) : m_all.get();
    // The dereference of listed() below relies on this check letting through only a provider that
    // has a value.
    if (!source || !showProviderState(*source))
        return;
    QList<RegisterHistoryRow> rows;
    for (const CashRegisterModel& reg : *listed())
        rows.append(RegisterHistoryRow::of(reg));
    m_rows.setRecords(rows);
    setStatus(rows.isEmpty() ? Status::Empty : Status::Ready);
}

// The pointer leads into the provider's own value, so it is for use at once and not for keeping
// across a change of provider or value.
const QList<CashRegisterModel>* CashRegisterHistoryScreenModel::listed() const
{
    if (m_person && m_person->hasValue())
        return &m_person->value();
    if (m_all && m_all->hasValue())
        return &m_all->value();
    return nullptr;
}

QString CashRegisterHistoryScreenModel::notice() const
{
    if (status() == Status::Failed)
        return QStringLiteral("Error: ") + errorText();
    return status() == Status::Empty ? QStringLiteral("No cash register history yet") : QString();
}

QVariantMap CashRegisterHistoryScreenModel::recordExtra(const QString& registerId) const
{
    if (const QList<CashRegisterModel>* registers = listed()) {
        for (const CashRegisterModel& reg : *registers) {
            if (reg.id == registerId)
                return {{QStringLiteral("register"), QVariant::fromValue(reg)}};
        }
    }
    return {};
}
