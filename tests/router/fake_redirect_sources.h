#pragma once
#include "router/redirect_sources.h"

// Sources a test sets by hand: the sign-in, operator, store and access fields of the input;
// each change emits what the real service would.
class FakeRedirectSources final : public RedirectSources
{
public:
    RedirectInput state;

    void fill(RedirectInput& input) const override
    {
        input.isLoading = state.isLoading;
        input.signedIn = state.signedIn;
        input.isDemo = state.isDemo;
        input.isEmailVerified = state.isEmailVerified;
        input.isShopSetupComplete = state.isShopSetupComplete;
        input.requiresShopSetup = state.requiresShopSetup;
        input.desktopLoginUrl = state.desktopLoginUrl;
        input.email = state.email;
        input.uid = state.uid;
        input.isSuperAdmin = state.isSuperAdmin;
        input.operatorListLoading = state.operatorListLoading;
        input.chosenStoreId = state.chosenStoreId;
        input.chosenStoreEntryIsOwner = state.chosenStoreEntryIsOwner;
        input.staffSignedIn = state.staffSignedIn;
        input.member = state.member;
        input.canView = state.canView;
        input.homeRoute = state.homeRoute;
    }

    void setSignIn(const RedirectInput& signIn)
    {
        state.isLoading = signIn.isLoading;
        state.signedIn = signIn.signedIn;
        state.isDemo = signIn.isDemo;
        state.isEmailVerified = signIn.isEmailVerified;
        state.isShopSetupComplete = signIn.isShopSetupComplete;
        state.requiresShopSetup = signIn.requiresShopSetup;
        state.desktopLoginUrl = signIn.desktopLoginUrl;
        state.email = signIn.email;
        state.uid = signIn.uid;
        emit signInChanged();
    }
    void setMember(RedirectInput::Member member, std::function<bool(const QString&)> canView,
                   std::function<QString()> homeRoute)
    {
        state.member = member;
        state.canView = std::move(canView);
        state.homeRoute = std::move(homeRoute);
        emit memberChanged();
    }
};
