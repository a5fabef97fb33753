#pragma once
#include "core/providers/provider.h"
#include "features/auth/models/auth_state.h"

#include <QMetaObject>

class FirebaseAuthNotifier;

// The sign-in state of the run's one notifier, rebuilt at each of its changes.
class AuthNotifierProvider : public Provider<AuthState>
{
public:
    ~AuthNotifierProvider() override;

protected:
    AuthState build(ProviderRef ref) override;

private:
    QMetaObject::Connection m_following;
};

// The signed-in profile (owner, member or the demo owner), or none.
class CurrentUserProvider : public Provider<std::optional<UserModel>>
{
public:
    QVariant variantValue() const override;

protected:
    std::optional<UserModel> build(ProviderRef ref) override;
};

class IsDemoModeProvider : public Provider<bool>
{
protected:
    bool build(ProviderRef ref) override;
};

// The message for the sign-in screens; empty when there is none.
class AuthErrorProvider : public Provider<QString>
{
protected:
    QString build(ProviderRef ref) override;
};
