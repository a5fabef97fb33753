/*
 * Decides who may use the operator console from the sign-in state, the deployment's addresses and
 * the operator list read from the cloud. AdminEmailsProvider stamps each list it reads with the
 * address it was read for, and the gate accepts the list only when that stamp matches the current
 * verified address. One user's list therefore cannot decide for the next.
 */
#include "features/super_admin/providers/admin_providers.h"

#include "core/config/deployment_settings.h"
#include "features/auth/providers/auth_providers.h"

QCoro::Task<AdminList> AdminEmailsProvider::build(ProviderRef ref)
{
    const AuthState state = ref.watch<AuthNotifierProvider>().value();
    // Called before the early return, so the signed-out result depends on the demo generation too.
    ref.demoGeneration();
    const AdminFirestoreService& service = ref.service<const AdminFirestoreService>();
    const QString reader = IsSuperAdminProvider::verifiedEmail(state);
    if (!state.isLoggedIn || reader.isEmpty())
        co_return service.fallbackList();
    AdminList list = co_await service.getAdminEmails();
    // `reader` was taken before the wait, so the stamp names the address that started the read
    // even if the sign-in changed meanwhile.
    list.reader = reader;
    co_return list;
}

bool AdminEmailsProvider::readFor(const QString& verifiedEmail) const
{
    return hasValue() && !hasError() && !verifiedEmail.isEmpty() && value().reader == verifiedEmail;
}

bool AdminEmailsProvider::awaitedBy(const QString& verifiedEmail) const
{
    // Due from the moment the address is signed in: the sign-in's change can reach the redirect
    // before it reaches this provider, which still shows the signed-out list then. A failed
    // build answers as well as a read.
    return !verifiedEmail.isEmpty() && !readFor(verifiedEmail) && (isLoading() || !hasError());
}

QString IsSuperAdminProvider::verifiedEmail(const AuthState& state)
{
    if (state.isDemoMode || !state.firebaseUser || !state.firebaseUser->emailVerified)
        return {};
    // Lower-cased and trimmed so that spelling variants compare equal; an empty result means there
    // is no address to judge.
    return state.firebaseUser->email.toLower().trimmed();
}

bool IsSuperAdminProvider::decide(const QString& verifiedEmail, const QStringList& deployment,
                                  const std::optional<QStringList>& list)
{
    const QString email = verifiedEmail.toLower().trimmed();
    // Without this, a blank entry in either list would match a missing address.
    if (email.isEmpty())
        return false;
    const auto listed = [&email](const QStringList& emails) {
        for (const QString& entry : emails) {
            if (entry.toLower().trimmed() == email)
                return true;
        }
        return false;
    };
    return listed(deployment) || (list && listed(*list));
}

bool IsSuperAdminProvider::decide(const AuthState& state, const DeploymentSettings& deployment,
                                  const AdminEmailsProvider& list)
{
    QStringList bootstrap = deployment.operatorEmails;
    bootstrap.append(deployment.primaryOwnerEmail);
    const QString email = verifiedEmail(state);
    // Until a list for this address is on show, the deployment's addresses, primary owner
    // included, decide alone.
    return decide(email, bootstrap, list.readFor(email) ? std::optional<QStringList>(list.value().emails) : std::nullopt);
}

bool IsSuperAdminProvider::build(ProviderRef ref)
{
    const AuthState& state = ref.watch<AuthNotifierProvider>().value();
    return decide(state, ref.service<const DeploymentSettings>(), ref.watch<AdminEmailsProvider>());
}

bool IsPrimaryOwnerProvider::build(ProviderRef ref)
{
    const QString email = IsSuperAdminProvider::verifiedEmail(ref.watch<AuthNotifierProvider>().value());
    const QString primary = ref.service<const DeploymentSettings>().primaryOwnerEmail;
    // The emptiness test keeps an unset primary address from matching someone without a verified
    // one.
    return !email.isEmpty() && email == primary;
}
