#pragma once
#include "core/data/db/timestamp.h"
#include "core/platform/identity_service.h"
#include "models/user_model.h"

#include <QString>
#include <optional>

enum class AuthStatus { unauthenticated, authenticated };

// Who uses the application: nobody, a signed-in owner or member, or the demo restaurant.
// Immutable; the sign-in state holder replaces it whole and tells every watcher.
struct AuthState
{
    AuthStatus status = AuthStatus::unauthenticated;
    std::optional<IdentityUser> firebaseUser;
    std::optional<UserModel> user;
    bool isLoggedIn = false;
    bool isShopSetupComplete = false;
    bool requiresShopSetup = false;
    bool isEmailVerified = false;
    bool isDemoMode = false;
    bool isLoading = false;
    std::optional<QString> error;
    std::optional<QString> desktopLinkCode;
    std::optional<Timestamp> desktopLinkExpiresAt;
    std::optional<QString> desktopLoginUrl;
    std::optional<QString> pendingLinkEmail;
    bool pendingAccountLink = false;

    // What a copy changes. An outer empty optional leaves the field alone; for the four fields
    // that can be cleared, an inner empty optional clears it. `error` is always replaced.
    struct Changes
    {
        std::optional<QString> desktopLinkCode = {};
        std::optional<Timestamp> desktopLinkExpiresAt = {};
        std::optional<std::optional<QString>> desktopLoginUrl = {};
        std::optional<QString> error = {};
        std::optional<std::optional<IdentityUser>> firebaseUser = {};
        std::optional<bool> isEmailVerified = {};
        std::optional<bool> isLoading = {};
        std::optional<bool> isShopSetupComplete = {};
        std::optional<bool> pendingAccountLink = {};
        std::optional<std::optional<QString>> pendingLinkEmail = {};
        std::optional<bool> requiresShopSetup = {};
        std::optional<std::optional<UserModel>> user = {};
    };

    // Keeps status, isLoggedIn and isDemoMode; drops the error unless one is given.
    AuthState copyWith(const Changes& changes) const;
    AuthState copyWith() const;

    // Resolving at start: loading, nothing else.
    static AuthState starting();
    static AuthState signedOut();

    friend bool operator==(const AuthState&, const AuthState&) = default;
};
