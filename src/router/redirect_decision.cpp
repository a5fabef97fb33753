#include "router/redirect_decision.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

const QString loadingPath = QStringLiteral("/loading");
const QString hotelsPath = QStringLiteral("/hotels");
const QString hotelsAuto = QStringLiteral("/hotels?auto=1");
const QString loginPath = QStringLiteral("/login");
const QString operatorPath = QStringLiteral("/super-admin");
const QString phonePagePath = QStringLiteral("/src/pages/verify-phone.html");

RedirectOutcome pass()
{
    return {};
}

RedirectOutcome recordAndPass()
{
    RedirectOutcome outcome;
    outcome.record = true;
    return outcome;
}

RedirectOutcome goTo(const QString& target, RedirectOutcome::Pending pending = RedirectOutcome::Pending::Keep,
                     const QString& pendingValue = {})
{
    RedirectOutcome outcome;
    outcome.target = target;
    outcome.pending = pending;
    outcome.pendingValue = pendingValue;
    return outcome;
}

RedirectOutcome waitOnLoading(const QString& location)
{
    return goTo(loadingPath, RedirectOutcome::Pending::Set, location);
}

RedirectOutcome clearAndGo(const QString& target)
{
    return goTo(target, RedirectOutcome::Pending::Clear);
}

bool inBuiltInList(const RedirectInput& in)
{
    const QString email = in.email.trimmed().toLower();
    if (email.isEmpty())
        return false;
    for (const QString& entry : in.builtInOperatorEmails)
        if (entry.trimmed().toLower() == email)
            return true;
    return false;
}

// Operator pages need a verified address: an unverified account on an operator list is treated
// as any other user until the address is confirmed.
bool isOperator(const RedirectInput& in)
{
    return in.isSuperAdmin && in.isEmailVerified;
}

bool isBuiltInOperator(const RedirectInput& in)
{
    return in.isEmailVerified && inBuiltInList(in);
}

bool isPrimaryOperator(const RedirectInput& in)
{
    const QString primary = in.primaryOperatorEmail.trimmed().toLower();
    return in.isEmailVerified && !primary.isEmpty() && in.email.trimmed().toLower() == primary;
}

// Leaving "/loading": where the user goes once the sign-in state has loaded.
RedirectOutcome leaveLoading(const RedirectInput& in)
{
    if (in.isDemo)
        return clearAndGo(hotelsPath);
    QString target;
    if (in.signedIn)
        target = in.pendingLocation.value_or(in.startLocation);
    else
        target = loginPath;

    const bool operatorTarget = target.startsWith(operatorPath);
    if (operatorTarget && !isOperator(in) && !isBuiltInOperator(in)) {
        if (!in.operatorListLoading)
            return clearAndGo(hotelsPath);
        return goTo(loadingPath);
    }
    if (in.signedIn && isPrimaryOperator(in) && !operatorTarget)
        return clearAndGo(operatorPath);
    if (in.signedIn && !in.isShopSetupComplete && !isOperator(in))
        return goTo(target);
    if (operatorTarget && in.operatorListLoading)
        return goTo(target);
    return clearAndGo(target);
}

// The web app's phone page takes only the account the desktop handed it ("uid"): signed out, or
// signed in as another account, the visitor signs in on the bridge page with the same query,
// which sends the browser back here once the account matches.
RedirectOutcome phonePage(const RedirectInput& in)
{
    if (in.isLoading)
        return pass();
    const QString handed = QUrlQuery(QUrl(in.location).query()).queryItemValue(QStringLiteral("uid"), QUrl::FullyDecoded);
    if (in.signedIn && !handed.isEmpty() && handed == in.uid)
        return pass();
    return goTo(QStringLiteral("/desktop-login") + in.location.mid(in.path.size()));
}

RedirectOutcome decideStorePage(const RedirectInput& in)
{
    if (in.chosenStoreId.isEmpty() && in.path != hotelsPath) {
        RedirectOutcome outcome = goTo(hotelsAuto);
        outcome.storeHotelsNow = true;
        return outcome;
    }
    // The store list is where a user without a store or without rights ends up: it stands
    // (with its query) instead of being sent to itself without the auto-open flag.
    if (in.path == hotelsPath)
        return pass();

    auto allowedOrHome = [&in](const QStringList& alwaysOpen) {
        if (!alwaysOpen.contains(in.path) && !(in.canView && in.canView(in.path)))
            return goTo(in.homeRoute ? in.homeRoute() : hotelsPath);
        return recordAndPass();
    };

    if (in.staffSignedIn)
        return allowedOrHome({QStringLiteral("/staff-login"), QStringLiteral("/my-attendance"),
                              QStringLiteral("/my-profile")});
    if (in.chosenStoreEntryIsOwner)
        return recordAndPass();
    if (!in.chosenStoreId.isEmpty() && in.chosenStoreId == in.uid)
        return recordAndPass();
    switch (in.member) {
    case RedirectInput::Member::Present:
        return allowedOrHome({QStringLiteral("/my-profile")});
    case RedirectInput::Member::Absent:
        return goTo(hotelsPath);
    case RedirectInput::Member::Loading:
        // A store page waits for the member record instead of showing before its rights are known.
        return waitOnLoading(in.location);
    }
    return pass();
}

}

bool isGuestPath(const QString& path)
{
    for (const char* prefix : {"/menu/", "/order/", "/rate/", "/reserve/"})
        if (path.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

RedirectOutcome decideRedirect(const RedirectInput& in)
{
    const QString& path = in.path;
    if (isGuestPath(path))
        return pass();
    if (path == QStringLiteral("/demo")) {
        if (in.isDemo && !in.isLoading)
            return goTo(hotelsPath);
        return pass();
    }
    if (path == QStringLiteral("/desktop-login") || path == QStringLiteral("/forgot-password"))
        return pass();
    if (path == phonePagePath)
        return phonePage(in);

    if (in.isLoading) {
        if (in.desktopLoginUrl.isEmpty())
            return path == loadingPath ? pass() : waitOnLoading(in.location);
        return path == loadingPath ? goTo(loginPath) : pass();
    }

    if (path == loadingPath) {
        RedirectOutcome outcome = leaveLoading(in);
        // A target that would itself wait on "/loading" keeps the user here, instead of
        // bouncing between the two until the redirect limit.
        if (outcome.target && *outcome.target != loadingPath) {
            RedirectInput probe = in;
            probe.location = *outcome.target;
            probe.path = outcome.target->section(QLatin1Char('?'), 0, 0);
            if (decideRedirect(probe).target == loadingPath) {
                RedirectOutcome stay = goTo(loadingPath);
                return stay;
            }
        }
        return outcome;
    }

    if (!in.signedIn) {
        static const QStringList signInPages{loginPath, QStringLiteral("/register"), QStringLiteral("/forgot-password"),
                                             QStringLiteral("/super-admin/login"), QStringLiteral("/desktop-login")};
        return signInPages.contains(path) ? pass() : goTo(loginPath);
    }

    if (path.startsWith(operatorPath) || in.location.startsWith(operatorPath)) {
        if (!isOperator(in)) {
            if (in.operatorListLoading)
                return waitOnLoading(in.location);
            if (!isBuiltInOperator(in))
                return goTo(hotelsPath);
        }
        if (path == QStringLiteral("/super-admin/login"))
            return goTo(operatorPath);
        return recordAndPass();
    }

    if (!in.isEmailVerified && !isOperator(in)) {
        const QString verify = QStringLiteral("/verify-email");
        return path == verify ? pass() : goTo(verify);
    }

    if (in.requiresShopSetup && !in.isDemo && !in.isShopSetupComplete && !isOperator(in)) {
        const QString setup = QStringLiteral("/shop-setup");
        return path == setup ? pass() : goTo(setup);
    }

    static const QStringList entryPages{loginPath, QStringLiteral("/register"), QStringLiteral("/shop-setup"),
                                        QStringLiteral("/verify-email")};
    if (entryPages.contains(path))
        return goTo(hotelsAuto);

    return decideStorePage(in);
}
