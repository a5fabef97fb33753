#pragma once
#include "core/providers/provider.h"
#include "features/super_admin/models/admin_user.h"
#include "features/super_admin/services/admin_firestore_service.h"

#include <optional>

class DeploymentSettings;
struct AuthState;

// The operator list: read from the cloud while someone is signed in with a verified address
// (a demo has none), else the primary owner alone without a read. Read again at each change of
// the sign-in state and of the demo generation, and when a page refreshes it.
class AdminEmailsProvider : public AsyncProvider<AdminList>
{
public:
    // The list on show was read for this verified address (a refresh keeps it on show).
    bool readFor(const QString& verifiedEmail) const;
    // The address's list is still to come: none read for it is on show and no build failed.
    bool awaitedBy(const QString& verifiedEmail) const;

protected:
    QCoro::Task<AdminList> build(ProviderRef ref) override;
};

// The gate: the signed-in identity's verified address is on the deployment's list, or on the
// operator list once one read for that address has arrived. A profile's e-mail never decides.
class IsSuperAdminProvider : public Provider<bool>
{
public:
    // The address the gate judges: the identity's, when it is verified and not a demo's.
    static QString verifiedEmail(const AuthState& state);
    static bool decide(const QString& verifiedEmail, const QStringList& deployment, const std::optional<QStringList>& list);
    // The gate as the list provider stands now, for whoever reads it before this provider has
    // been rebuilt from the same change.
    static bool decide(const AuthState& state, const DeploymentSettings& deployment, const AdminEmailsProvider& list);

protected:
    bool build(ProviderRef ref) override;
};

class IsPrimaryOwnerProvider : public Provider<bool>
{
protected:
    bool build(ProviderRef ref) override;
};

// The dashboard's period; none: all time. Kept for the run.
class AdminDashboardDateRangeProvider : public Provider<std::optional<DayRange>>
{
public:
    void set(std::optional<DayRange> range) { setValue(range); }

protected:
    std::optional<DayRange> build(ProviderRef) override { return std::nullopt; }
};

// The store-account list's search text. Kept for the run.
class UsersSearchQueryProvider : public Provider<QString>
{
public:
    void set(const QString& query) { setValue(query); }

protected:
    QString build(ProviderRef) override { return {}; }
};
