#pragma once
#include "router/redirect_sources.h"

// Sources a test sets by hand; each change emits what the real service would.
class FakeRedirectSources final : public RedirectSources
{
public:
    SignIn signInState;
    Operators operatorState;
    Store storeState;
    Access staffAccess;
    Access memberAccess;

    SignIn signIn() const override { return signInState; }
    Operators operators() const override { return operatorState; }
    Store store() const override { return storeState; }
    Access staff() const override { return staffAccess; }
    Access member() const override { return memberAccess; }

    void setSignIn(const SignIn& state)
    {
        signInState = state;
        emit signInChanged();
    }
    void setMember(const Access& access)
    {
        memberAccess = access;
        emit memberChanged();
    }
};
