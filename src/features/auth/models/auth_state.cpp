#include "features/auth/models/auth_state.h"

AuthState AuthState::copyWith(const Changes& changes) const
{
    AuthState copy = *this;
    copy.error = changes.error;
    if (changes.firebaseUser)
        copy.firebaseUser = *changes.firebaseUser;
    if (changes.user)
        copy.user = *changes.user;
    if (changes.desktopLoginUrl)
        copy.desktopLoginUrl = *changes.desktopLoginUrl;
    if (changes.pendingLinkEmail)
        copy.pendingLinkEmail = *changes.pendingLinkEmail;
    copy.isShopSetupComplete = changes.isShopSetupComplete.value_or(isShopSetupComplete);
    copy.requiresShopSetup = changes.requiresShopSetup.value_or(requiresShopSetup);
    copy.isEmailVerified = changes.isEmailVerified.value_or(isEmailVerified);
    copy.isLoading = changes.isLoading.value_or(isLoading);
    copy.pendingAccountLink = changes.pendingAccountLink.value_or(pendingAccountLink);
    if (changes.desktopLinkCode)
        copy.desktopLinkCode = changes.desktopLinkCode;
    if (changes.desktopLinkExpiresAt)
        copy.desktopLinkExpiresAt = changes.desktopLinkExpiresAt;
    return copy;
}

AuthState AuthState::copyWith() const
{
    return copyWith(Changes{});
}

AuthState AuthState::starting()
{
    AuthState state;
    state.isLoading = true;
    return state;
}

AuthState AuthState::signedOut()
{
    return AuthState();
}
