#include "features/auth/providers/auth_providers.h"

#include "features/auth/providers/firebase_auth_notifier.h"

AuthNotifierProvider::~AuthNotifierProvider()
{
    disconnect(m_following);
}

AuthState AuthNotifierProvider::build(ProviderRef ref)
{
    FirebaseAuthNotifier& notifier = ref.service<FirebaseAuthNotifier>();
    if (!m_following)
        m_following = connect(&notifier, &FirebaseAuthNotifier::stateChanged, this, [this] { refresh(); });
    return notifier.state();
}

QVariant CurrentUserProvider::variantValue() const
{
    return value() ? QVariant::fromValue(*value()) : QVariant();
}

std::optional<UserModel> CurrentUserProvider::build(ProviderRef ref)
{
    return ref.watch<AuthNotifierProvider>().value().user;
}

bool IsDemoModeProvider::build(ProviderRef ref)
{
    return ref.watch<AuthNotifierProvider>().value().isDemoMode;
}

QString AuthErrorProvider::build(ProviderRef ref)
{
    return ref.watch<AuthNotifierProvider>().value().error.value_or(QString());
}
