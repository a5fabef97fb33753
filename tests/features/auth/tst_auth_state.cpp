#include "features/auth/models/auth_state.h"

#include <QTest>

namespace {

// A state with every field set, so each copy shows what it keeps and what it drops.
AuthState full()
{
    AuthState s;
    s.status = AuthStatus::authenticated;
    IdentityUser user;
    user.uid = QStringLiteral("u1");
    s.firebaseUser = user;
    UserModel profile;
    profile.id = QStringLiteral("u1");
    s.user = profile;
    s.isLoggedIn = true;
    s.isShopSetupComplete = true;
    s.requiresShopSetup = true;
    s.isEmailVerified = true;
    s.isDemoMode = true;
    s.isLoading = true;
    s.error = QStringLiteral("Failed to load user profile");
    s.desktopLinkCode = QStringLiteral("ABCD");
    s.desktopLinkExpiresAt = Timestamp::fromMilliseconds(1000);
    s.desktopLoginUrl = QStringLiteral("https://quelmo.example/desktop-login");
    s.pendingLinkEmail = QStringLiteral("a@b.in");
    s.pendingAccountLink = true;
    return s;
}

using Changes = AuthState::Changes;
using Check = std::function<bool(const AuthState& before, const AuthState& after)>;

}

Q_DECLARE_METATYPE(Changes)
Q_DECLARE_METATYPE(Check)

class TestAuthState : public QObject
{
    Q_OBJECT
private slots:
    void fixedStates()
    {
        const AuthState starting = AuthState::starting();
        QVERIFY(starting.isLoading);
        AuthState expected;
        expected.isLoading = true;
        QCOMPARE(starting, expected);
        QCOMPARE(AuthState::signedOut(), AuthState());
        QCOMPARE(AuthState::signedOut().status, AuthStatus::unauthenticated);
    }

    void copyWith_data()
    {
        QTest::addColumn<Changes>("changes");
        QTest::addColumn<Check>("check");

        auto row = [](const char* name, Changes changes, Check check) {
            QTest::newRow(name) << changes << check;
        };
        row("no arguments clears only the error", {}, [](const AuthState& b, const AuthState& a) {
            AuthState expected = b;
            expected.error.reset();
            return a == expected;
        });
        row("isLoading alone drops the error", {.isLoading = false}, [](const AuthState&, const AuthState& a) {
            return !a.error && !a.isLoading;
        });
        row("an error given is the error", {.error = QStringLiteral("x")}, [](const AuthState&, const AuthState& a) {
            return a.error == QStringLiteral("x");
        });
        row("status, login and demo are never copied over", {.isLoading = false}, [](const AuthState& b, const AuthState& a) {
            return a.status == b.status && a.isLoggedIn && a.isDemoMode;
        });
        row("user given as empty clears it", {.user = std::optional<UserModel>()}, [](const AuthState&, const AuthState& a) {
            return !a.user && a.firebaseUser;
        });
        row("user omitted keeps it", {}, [](const AuthState& b, const AuthState& a) { return a.user == b.user; });
        row("identity user given as empty clears it", {.firebaseUser = std::optional<IdentityUser>()},
            [](const AuthState&, const AuthState& a) { return !a.firebaseUser && a.user; });
        row("login address given as empty clears it", {.desktopLoginUrl = std::optional<QString>()},
            [](const AuthState&, const AuthState& a) { return !a.desktopLoginUrl; });
        row("pending e-mail given as empty clears it", {.pendingLinkEmail = std::optional<QString>()},
            [](const AuthState&, const AuthState& a) { return !a.pendingLinkEmail && a.pendingAccountLink; });
        row("link code cannot be cleared by a copy", {.desktopLinkCode = std::nullopt, .desktopLinkExpiresAt = std::nullopt},
            [](const AuthState& b, const AuthState& a) {
                return a.desktopLinkCode == b.desktopLinkCode && a.desktopLinkExpiresAt == b.desktopLinkExpiresAt;
            });
        row("link code replaced", {.desktopLinkCode = QStringLiteral("WXYZ")},
            [](const AuthState&, const AuthState& a) { return a.desktopLinkCode == QStringLiteral("WXYZ"); });
        row("flags replaced", {.isEmailVerified = false, .isShopSetupComplete = false, .pendingAccountLink = false,
                               .requiresShopSetup = false},
            [](const AuthState&, const AuthState& a) {
                return !a.isEmailVerified && !a.isShopSetupComplete && !a.pendingAccountLink && !a.requiresShopSetup
                       && a.isLoading;
            });
        row("address replaced", {.desktopLoginUrl = std::optional<QString>(QStringLiteral("https://x"))},
            [](const AuthState&, const AuthState& a) { return a.desktopLoginUrl == QStringLiteral("https://x"); });
    }

    void copyWith()
    {
        QFETCH(Changes, changes);
        QFETCH(Check, check);
        const AuthState before = full();
        QVERIFY(check(before, before.copyWith(changes)));
    }
};

QTEST_APPLESS_MAIN(TestAuthState)
#include "tst_auth_state.moc"
