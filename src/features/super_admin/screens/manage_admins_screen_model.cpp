/*
 * Shows the admin list held by one provider, with the rights given by a second, and sends
 * additions and removals to the admin service. A change in either provider rebuilds all entries,
 * because whether an address can be removed depends on both. A write never edits the entries
 * itself: its callbacks refresh the list provider, whose change signal leads back to the rebuild.
 */
#include "features/super_admin/screens/manage_admins_screen_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "features/super_admin/providers/admin_providers.h"
#include "features/super_admin/services/admin_firestore_service.h"

#include <QRegularExpression>

ManageAdminsScreenModel::ManageAdminsScreenModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

ManageAdminsScreenModel::ManageAdminsScreenModel(const ServiceSet& services, QObject* parent)
    : ManageAdminsScreenModel(parent)
{
    attachTo(&services);
}

ManageAdminsScreenModel::~ManageAdminsScreenModel() = default;

void ManageAdminsScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_service = &services->get<const AdminFirestoreService>();
    ProviderScope& scope = services->get<ProviderScope>();
    m_list = scope.watch<AdminEmailsProvider>();
    m_primary = scope.watch<IsPrimaryOwnerProvider>();
    connect(m_list.get(), &ProviderBase::changed, this, &ManageAdminsScreenModel::show);
    connect(m_primary.get(), &ProviderBase::changed, this, &ManageAdminsScreenModel::show);
    // The providers may already hold their values, in which case no signal would come to fill the
    // page.
    show();
}

// False until the second provider is attached, so entries are not removable before the right is
// known.
bool ManageAdminsScreenModel::isPrimaryOwner() const
{
    return m_primary && m_primary->value();
}

QString ManageAdminsScreenModel::notice() const
{
    return isPrimaryOwner() ? QStringLiteral("You are the primary owner. You can add or remove other admins.")
                            : QStringLiteral("Only the primary owner can add or remove admins.");
}

QString ManageAdminsScreenModel::countTextOf(int count)
{
    return QStringLiteral("%1 Admin%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString ManageAdminsScreenModel::validate(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@]+@[^@]+\\.[^@]+"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Email is required");
    if (!pattern.match(trimmed).hasMatch())
        return QStringLiteral("Enter a valid email");
    return {};
}

void ManageAdminsScreenModel::show()
{
    if (!m_list)
        return;
    // Cleared before the state is looked at, so a loading or failed page has no entries and
    // countText() reads "0 Admins".
    m_entries.clear();
    // A refresh with a value in hand passes this test, so the list stays up meanwhile. The error
    // test comes before the value is used, so a failure shows even when an older list is held.
    if (m_list->isLoading() && !m_list->hasValue()) {
        setStatus(Status::Loading);
    } else if (m_list->hasError()) {
        setStatus(Status::Failed, QStringLiteral("Error loading admins: ") + ::errorText(m_list->error()));
    } else {
        const AdminList& list = m_list->value();
        for (const QString& email : list.emails) {
            // The owner is settled first, so an address that is also in the deployment list gets
            // the "Owner" badge. A deployment address is not removable even for the primary owner.
            const bool owner = email == list.primaryOwner;
            const bool deployment = !owner && list.deployment.contains(email);
            m_entries.append(QVariantMap{
                {"email", email},
                {"subtitle", owner ? QStringLiteral("Primary Owner (cannot be removed)")
                                   : deployment ? QStringLiteral("Admin, set by the deployment") : QStringLiteral("Admin")},
                {"badge", owner ? QStringLiteral("Owner") : deployment ? QStringLiteral("Deployment") : QString()},
                {"removable", !owner && !deployment && isPrimaryOwner()}});
        }
        setStatus(Status::Ready);
    }
    emit changed();
}

void ManageAdminsScreenModel::refresh()
{
    if (m_list)
        m_list->refresh();
}

bool ManageAdminsScreenModel::add(const QString& text)
{
    // Checked again here, so the rule holds for callers that skipped validate(). A failing text
    // returns false with no message.
    if (!validate(text).isEmpty())
        return false;
    // Trimmed as validate() does it, so the text that passed is the text that is sent.
    const QString typed = text.trimmed();
    return change(QStringLiteral("add"), typed, typed + QStringLiteral(" added as admin"),
                  QStringLiteral("Failed to add admin (may already exist)"), SnackBarTone::warning);
}

bool ManageAdminsScreenModel::remove(const QString& email)
{
    return change(QStringLiteral("remove"), email, email + QStringLiteral(" removed from admins"),
                  QStringLiteral("Failed to remove admin"), SnackBarTone::error);
}

// Either way the list is read again, so the page, the gate and the route table see the list as it stands.
bool ManageAdminsScreenModel::change(const QString& action, const QString& email, const QString& done,
                                     const QString& failed, SnackBarTone failedTone)
{
    if (!m_service)
        return false;
    // Every action other than "add" takes the removal path, so a further action needs its own case
    // here.
    const bool adding = action == QLatin1String("add");
    return run(
        action,
        [this, adding, email] { return adding ? m_service->addAdminEmail(email) : m_service->removeAdminEmail(email); },
        [this, done, failed, failedTone](bool changed) {
            // A false answer is a completed call that changed nothing, told in the caller's tone:
            // a warning for an addition, an error for a removal.
            if (changed)
                say(done, SnackBarTone::success);
            else
                say(failed, failedTone);
            refresh();
        },
        [this](const QString&) { refresh(); });
}
