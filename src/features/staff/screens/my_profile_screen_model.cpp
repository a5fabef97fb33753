/*
 * Builds the profile page's view from five sources: the account state, the staff session, the
 * member record, the active store and the owner check. attach connects them all to choose, which
 * works the whole view out again on each change and then announces it. Nothing is patched in
 * place, so the order in which the sources answer does not matter.
 */
#include "features/staff/screens/my_profile_screen_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/hotels/providers/hotel_providers.h"
#include "features/permissions/providers/current_member_provider.h"
#include "features/permissions/providers/current_store_owner_provider.h"
#include "features/permissions/providers/logged_in_staff_provider.h"

MyProfileScreenModel::MyProfileScreenModel(QObject* parent) : ScreenModel(parent) {}

MyProfileScreenModel::MyProfileScreenModel(const ServiceSet& services, QObject* parent) : MyProfileScreenModel(parent)
{
    attachTo(&services);
}

MyProfileScreenModel::~MyProfileScreenModel() = default;

void MyProfileScreenModel::attach(const ServiceSet* services)
{
    if (!services) {
        setStatus(Status::Failed, QStringLiteral("No app services"));
        return;
    }
    m_auth = &services->get<FirebaseAuthNotifier>();
    connect(m_auth, &FirebaseAuthNotifier::stateChanged, this, &MyProfileScreenModel::choose);
    ProviderScope& scope = services->get<ProviderScope>();
    m_staff = scope.watch<LoggedInStaffProvider>();
    m_member = scope.watch<CurrentMemberProvider>();
    m_hotel = scope.watch<CurrentHotelProvider>();
    m_owner = scope.watch<CurrentStoreOwnerProvider>();
    for (ProviderBase* source :
         std::initializer_list<ProviderBase*>{m_staff.get(), m_member.get(), m_hotel.get(), m_owner.get()})
        connect(source, &ProviderBase::changed, this, &MyProfileScreenModel::choose);
    // Comes last because choose reads the account and all four handles without checking them for
    // null.
    choose();
}

void MyProfileScreenModel::choose()
{
    const AuthState& state = m_auth->state();
    const bool ownerByEntry = m_hotel->value() && m_hotel->value()->role == QLatin1String("owner");
    // Counts only once the check has a value; until then the store entry alone can make the person
    // an owner.
    const bool ownerByCheck = m_owner->hasValue() && m_owner->value();
    m_view = ProfileView::choose(m_staff->value(), m_member->value(), state.user, state.firebaseUser, ownerByEntry,
                                 ownerByCheck);
    emit viewChanged();
    // Set on every pass, so the page shows what is known so far rather than waiting for each
    // source; later answers replace it.
    setStatus(Status::Ready);
}

QVariantList MyProfileScreenModel::rows() const
{
    QVariantList rows;
    for (const ProfileRow& row : m_view.rows)
        rows.append(QVariant::fromValue(row));
    return rows;
}
