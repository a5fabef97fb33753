/*
 * Checks decideRedirect as a table of cases: a RedirectInput saying who is signed in and where
 * goes in, and a RedirectOutcome comes out. The small builders stack on one another, from signed
 * out to signed in to operator, owner, staff or member, and with() changes a few fields for one
 * row. decision_data lists the inputs with the expected target, pending-page action and record
 * flag; decision runs once per row and compares them. Several rows combine two conditions to show
 * which rule wins, so a change in rule order shows up as a failing row.
 */
#include "router/redirect_decision.h"

#include <QTest>

// Test data columns hold their values by metatype, so both types are declared before addColumn and
// QFETCH name them.
Q_DECLARE_METATYPE(RedirectInput)
Q_DECLARE_METATYPE(RedirectOutcome::Pending)

namespace {

const QString operatorEmail = QStringLiteral("ops@quelmo.test");
const QString primaryEmail = QStringLiteral("owner@quelmo.test");

// Sets location and path together, since the path has to be the location without its query:
// "/billing?tab=2" gives the path "/billing". A row that changed location alone would leave the
// two disagreeing.
RedirectInput at(RedirectInput input, const QString& location)
{
    input.location = location;
    input.path = location.section('?', 0, 0);
    return input;
}

// Nobody signed in, nothing loading.
RedirectInput signedOut(const QString& location)
{
    RedirectInput input;
    input.builtInOperatorEmails = {operatorEmail, primaryEmail};
    input.primaryOperatorEmail = primaryEmail;
    input.startLocation = QStringLiteral("/hotels");
    return at(input, location);
}

// A verified owner whose shop is set up, without a chosen store.
RedirectInput signedIn(const QString& location, const QString& email = QStringLiteral("cook@x.in"))
{
    // The default e-mail is not on the built-in operator list. The uid "u1" is what the phone page
    // rows and the own-store row are matched against.
    RedirectInput input = signedOut(location);
    input.signedIn = true;
    input.isEmailVerified = true;
    input.isShopSetupComplete = true;
    input.email = email;
    input.uid = QStringLiteral("u1");
    return input;
}

// Counts as an operator on two grounds, the isSuperAdmin flag and a listed address. Rows that test
// the built-in list alone use signedIn with a listed address instead.
RedirectInput operatorAt(const QString& location, const QString& email = operatorEmail)
{
    RedirectInput input = signedIn(location, email);
    input.isSuperAdmin = true;
    return input;
}

// The store id "h1" differs from the uid "u1", so access here rests on the owner entry and not on
// the store being the account's own.
RedirectInput ownerInStore(const QString& location)
{
    RedirectInput input = signedIn(location);
    input.chosenStoreId = QStringLiteral("h1");
    input.chosenStoreEntryIsOwner = true;
    return input;
}

// Views allowed to the staff member or member, and where they land.
RedirectInput withRights(RedirectInput input, const QStringList& allowed, const QString& home)
{
    // The list and the home page are captured by value because the rows run after this function
    // has returned. The match is on the whole string, so "/orders" in the list does not allow
    // "/orders/o1".
    input.canView = [allowed](const QString& path) { return allowed.contains(path); };
    input.homeRoute = [home] { return home; };
    return input;
}

RedirectInput staffInStore(const QString& location)
{
    RedirectInput input = signedIn(location);
    input.chosenStoreId = QStringLiteral("h2");
    input.staffSignedIn = true;
    return withRights(input, {"/tables", "/orders"}, "/tables");
}

// The rights are filled in whatever the member state is. A row with Absent or Loading on
// "/billing", which the rights allow, therefore shows that the member state outweighs them.
RedirectInput memberInStore(const QString& location, RedirectInput::Member member = RedirectInput::Member::Present)
{
    RedirectInput input = signedIn(location);
    input.chosenStoreId = QStringLiteral("h2");
    input.member = member;
    return withRights(input, {"/billing", "/dashboard"}, "/dashboard");
}

// Works on a copy and returns it, so calls can be nested; the innermost change is applied first.
template <typename F>
RedirectInput with(RedirectInput input, F change)
{
    change(input);
    return input;
}

}

class TestRedirectDecision : public QObject
{
    Q_OBJECT
private slots:
    void decision_data()
    {
        QTest::addColumn<RedirectInput>("input");
        QTest::addColumn<QString>("target"); // empty: the location stands
        // Keep leaves the remembered page as it is, Set replaces it with pendingValue, and Clear
        // drops it.
        QTest::addColumn<RedirectOutcome::Pending>("pending");
        QTest::addColumn<QString>("pendingValue");
        // Redirected rows expect false. A location that stands can expect false too, as the store
        // list does.
        QTest::addColumn<bool>("record");

        using P = RedirectOutcome::Pending;
        auto loading = [](RedirectInput& i) { i.isLoading = true; };
        auto demo = [](RedirectInput& i) { i.isDemo = true; };
        auto browserSignIn = [](RedirectInput& i) { i.isLoading = true; i.desktopLoginUrl = "https://x/login"; };
        auto listLoading = [](RedirectInput& i) { i.operatorListLoading = true; };
        auto unverified = [](RedirectInput& i) { i.isEmailVerified = false; };
        auto pendingBilling = [](RedirectInput& i) { i.pendingLocation = QStringLiteral("/billing?tab=2"); };
        auto pendingOps = [](RedirectInput& i) { i.pendingLocation = QStringLiteral("/super-admin/errors"); };

        // 1. Guest pages.
        QTest::newRow("guest menu while loading") << with(signedOut("/menu/h1?x=1"), loading) << "" << P::Keep << "" << false;
        QTest::newRow("guest rate signed out") << signedOut("/rate/h1") << "" << P::Keep << "" << false;
        QTest::newRow("guest reserve signed in") << signedIn("/reserve/h1") << "" << P::Keep << "" << false;
        // 2. "/demo".
        QTest::newRow("demo running goes to stores") << with(signedIn("/demo"), demo) << "/hotels" << P::Keep << "" << false;
        QTest::newRow("demo running while loading passes")
            << with(with(signedIn("/demo"), demo), loading) << "" << P::Keep << "" << false;
        QTest::newRow("demo without demo passes") << signedOut("/demo") << "" << P::Keep << "" << false;
        // 3. Sign-in hand-off pages.
        QTest::newRow("desktop login while loading") << with(signedOut("/desktop-login?code=1"), loading) << "" << P::Keep << "" << false;
        QTest::newRow("forgot password signed in") << signedIn("/forgot-password") << "" << P::Keep << "" << false;
        // The web app's phone page: only for the account it was handed, else its sign-in with the query.
        const QString phonePage = QStringLiteral("/src/pages/verify-phone.html?source=windows&uid=u1&nonce=n%201&phone=%2B919876543210");
        // The same query as phonePage down to the escapes "%20" and "%2B"; only the path differs.
        // Decoding and rebuilding the query could change its text and fail the row.
        const QString phoneBridge = QStringLiteral("/desktop-login?source=windows&uid=u1&nonce=n%201&phone=%2B919876543210");
        QTest::newRow("phone page while loading") << with(signedOut(phonePage), loading) << "" << P::Keep << "" << false;
        QTest::newRow("phone page signed out") << signedOut(phonePage) << phoneBridge << P::Keep << "" << false;
        QTest::newRow("phone page as its account") << signedIn(phonePage) << "" << P::Keep << "" << false;
        // The query names "u1" and the account is "u2", so being signed in is not enough to keep
        // the page.
        QTest::newRow("phone page as another account")
            << with(signedIn(phonePage), [](RedirectInput& i) { i.uid = QStringLiteral("u2"); }) << phoneBridge << P::Keep << "" << false;
        QTest::newRow("phone page without an account named") << signedIn("/src/pages/verify-phone.html?nonce=n1")
                                                              << "/desktop-login?nonce=n1" << P::Keep << "" << false;
        // 4. Loading.
        QTest::newRow("loading remembers the page") << with(signedOut("/billing?tab=2"), loading) << "/loading" << P::Set
                                                    << "/billing?tab=2" << false;
        // Keep matters here: a Set would overwrite the remembered page with "/loading" itself,
        // leaving no page to return to.
        QTest::newRow("loading stays on loading") << with(signedOut("/loading"), loading) << "" << P::Keep << "" << false;
        QTest::newRow("browser sign-in keeps the page") << with(signedOut("/billing"), browserSignIn) << "" << P::Keep << "" << false;
        QTest::newRow("browser sign-in leaves loading for login")
            << with(signedOut("/loading"), browserSignIn) << "/login" << P::Keep << "" << false;
        // 5. Leaving "/loading".
        QTest::newRow("leave loading in a demo") << with(with(ownerInStore("/loading"), demo), pendingBilling) << "/hotels"
                                                 << P::Clear << "" << false;
        QTest::newRow("leave loading to the pending page") << with(ownerInStore("/loading"), pendingBilling)
                                                           << "/billing?tab=2" << P::Clear << "" << false;
        // No page is pending, so startLocation is used. It is changed to "/dashboard" because the
        // usual "/hotels" could not be told from a fallback to the store list.
        QTest::newRow("leave loading to the start page") << with(ownerInStore("/loading"), [](RedirectInput& i) {
            i.startLocation = "/dashboard"; }) << "/dashboard" << P::Clear << "" << false;
        QTest::newRow("leave loading signed out") << with(signedOut("/loading"), pendingBilling) << "/login" << P::Clear << "" << false;
        QTest::newRow("leave loading to operator page, not operator, list loaded")
            << with(signedIn("/loading"), pendingOps) << "/hotels" << P::Clear << "" << false;
        // While the list loads, this account cannot be judged yet. Staying with Keep preserves
        // "/super-admin/errors" for the next decision; the row before, with the list loaded,
        // clears it and goes to the store list.
        QTest::newRow("leave loading to operator page, list loading: stay")
            << with(with(signedIn("/loading"), pendingOps), listLoading) << "" << P::Keep << "" << false;
        QTest::newRow("leave loading to operator page on the built-in list")
            << with(signedIn("/loading", operatorEmail), pendingOps) << "/super-admin/errors" << P::Clear << "" << false;
        // The primary address outranks an ordinary pending page: "/billing?tab=2" is dropped for
        // the console, while the pending operator page in the next row is honoured.
        QTest::newRow("primary operator lands on the console")
            << with(operatorAt("/loading", primaryEmail), pendingBilling) << "/super-admin" << P::Clear << "" << false;
        QTest::newRow("primary operator keeps a pending operator page")
            << with(operatorAt("/loading", primaryEmail), pendingOps) << "/super-admin/errors" << P::Clear << "" << false;
        // The target is the one an owner with a finished set-up gets, but the outcome is Keep and
        // not Clear, so the page stays remembered beyond this step.
        QTest::newRow("shop not set up keeps the pending page")
            << with(with(ownerInStore("/loading"), pendingBilling), [](RedirectInput& i) { i.isShopSetupComplete = false; })
            << "/billing?tab=2" << P::Keep << "" << false;
        QTest::newRow("operator page kept while the list loads")
            << with(with(operatorAt("/loading"), pendingOps), listLoading) << "/super-admin/errors" << P::Keep << "" << false;
        QTest::newRow("leave loading while the member record loads: stay")
            << with(memberInStore("/loading", RedirectInput::Member::Loading), pendingBilling) << "" << P::Keep << "" << false;
        // 6. Signed out.
        QTest::newRow("signed out on login") << signedOut("/login") << "" << P::Keep << "" << false;
        QTest::newRow("signed out on register") << signedOut("/register") << "" << P::Keep << "" << false;
        QTest::newRow("signed out on operator login") << signedOut("/super-admin/login") << "" << P::Keep << "" << false;
        QTest::newRow("signed out elsewhere") << signedOut("/billing") << "/login" << P::Keep << "" << false;
        QTest::newRow("signed out on the store list") << signedOut("/hotels") << "/login" << P::Keep << "" << false;
        // 7. Operator pages.
        QTest::newRow("operator page, list loading") << with(signedIn("/super-admin/users"), listLoading) << "/loading"
                                                     << P::Set << "/super-admin/users" << false;
        QTest::newRow("operator page, not an operator") << signedIn("/super-admin/users") << "/hotels" << P::Keep << "" << false;
        QTest::newRow("operator page, no e-mail") << signedIn("/super-admin", "") << "/hotels" << P::Keep << "" << false;
        QTest::newRow("operator page, built-in list") << signedIn("/super-admin/users", "OPS@quelmo.test ") << ""
                                                      << P::Keep << "" << true;
        QTest::newRow("operator login goes to the console") << operatorAt("/super-admin/login") << "/super-admin" << P::Keep << "" << false;
        QTest::newRow("operator passes and records") << operatorAt("/super-admin/errors") << "" << P::Keep << "" << true;
        // The flag and a listed address do not count without a verified e-mail. The target is
        // "/hotels" and not "/verify-email" because the operator rule comes before the e-mail
        // rule.
        QTest::newRow("unverified operator is no operator") << with(operatorAt("/super-admin"), unverified) << "/hotels"
                                                            << P::Keep << "" << false;
        // 8. Unverified e-mail.
        QTest::newRow("unverified to verify") << with(ownerInStore("/billing"), unverified) << "/verify-email" << P::Keep << "" << false;
        // A page that a rule redirects to has to stand under that rule, or the redirects would go
        // round in circles. The set-up page and store list rows check the same.
        QTest::newRow("unverified on verify") << with(signedIn("/verify-email"), unverified) << "" << P::Keep << "" << false;
        QTest::newRow("unverified operator must verify") << with(operatorAt("/billing"), unverified) << "/verify-email"
                                                         << P::Keep << "" << false;
        // 9. Shop set-up.
        auto needsSetup = [](RedirectInput& i) { i.requiresShopSetup = true; i.isShopSetupComplete = false; };
        QTest::newRow("shop set-up required") << with(ownerInStore("/billing"), needsSetup) << "/shop-setup" << P::Keep << "" << false;
        QTest::newRow("shop set-up page passes") << with(signedIn("/shop-setup"), needsSetup) << "" << P::Keep << "" << false;
        QTest::newRow("shop set-up not during a demo") << with(with(ownerInStore("/billing"), needsSetup), demo) << ""
                                                       << P::Keep << "" << true;
        // operatorAt chooses no store, so the row adds one with an owner entry; otherwise a
        // redirect to the store list could hide whether the set-up rule was passed over.
        QTest::newRow("shop set-up not for operators") << with(with(operatorAt("/billing"), needsSetup), [](RedirectInput& i) {
            i.chosenStoreId = "h1"; i.chosenStoreEntryIsOwner = true; }) << "" << P::Keep << "" << true;
        // 10. Sign-in pages when signed in.
        QTest::newRow("signed in on login") << signedIn("/login") << "/hotels?auto=1" << P::Keep << "" << false;
        QTest::newRow("signed in on register") << ownerInStore("/register") << "/hotels?auto=1" << P::Keep << "" << false;
        QTest::newRow("signed in on verify") << signedIn("/verify-email") << "/hotels?auto=1" << P::Keep << "" << false;
        // 11. Store pages.
        QTest::newRow("no store chosen") << signedIn("/billing") << "/hotels?auto=1" << P::Keep << "" << false;
        QTest::newRow("no store chosen on the store list") << signedIn("/hotels?auto=1") << "" << P::Keep << "" << false;
        QTest::newRow("staff without a store stays on the store list") << with(staffInStore("/hotels?auto=1"), [](RedirectInput& i) {
            i.chosenStoreId.clear(); }) << "" << P::Keep << "" << false;
        QTest::newRow("store list with a store passes unrecorded") << ownerInStore("/hotels") << "" << P::Keep << "" << false;
        QTest::newRow("staff allowed") << staffInStore("/orders") << "" << P::Keep << "" << true;
        QTest::newRow("staff not allowed goes home") << staffInStore("/billing") << "/tables" << P::Keep << "" << false;
        QTest::newRow("staff always on my profile") << staffInStore("/my-profile") << "" << P::Keep << "" << true;
        QTest::newRow("staff always on my attendance") << staffInStore("/my-attendance") << "" << P::Keep << "" << true;
        QTest::newRow("staff always on staff login") << staffInStore("/staff-login") << "" << P::Keep << "" << true;
        // Staff rights win over the owner flag: "/billing" would stand for an owner, but staff are
        // sent to their home "/tables".
        QTest::newRow("staff rules over an owner entry") << with(staffInStore("/billing"), [](RedirectInput& i) {
            i.chosenStoreEntryIsOwner = true; }) << "/tables" << P::Keep << "" << false;
        QTest::newRow("owner entry passes everywhere") << ownerInStore("/staff") << "" << P::Keep << "" << true;
        // The chosen store id equals the uid "u1", which opens the pages without an owner entry.
        QTest::newRow("own store passes everywhere") << with(signedIn("/kitchen"), [](RedirectInput& i) {
            i.chosenStoreId = "u1"; }) << "" << P::Keep << "" << true;
        QTest::newRow("member allowed") << memberInStore("/billing") << "" << P::Keep << "" << true;
        QTest::newRow("member not allowed goes home") << memberInStore("/staff") << "/dashboard" << P::Keep << "" << false;
        QTest::newRow("member always on my profile") << memberInStore("/my-profile") << "" << P::Keep << "" << true;
        QTest::newRow("no member record goes to stores") << memberInStore("/billing", RedirectInput::Member::Absent)
                                                         << "/hotels" << P::Keep << "" << false;
        QTest::newRow("member record loading waits") << memberInStore("/billing?x=1", RedirectInput::Member::Loading)
                                                     << "/loading" << P::Set << "/billing?x=1" << false;
    }

    void decision()
    {
        QFETCH(RedirectInput, input);
        QFETCH(QString, target);
        QFETCH(RedirectOutcome::Pending, pending);
        QFETCH(QString, pendingValue);
        QFETCH(bool, record);

        const RedirectOutcome outcome = decideRedirect(input);
        // An empty optional becomes a null string, which QString compares as equal to the "" in
        // the target column.
        const QString actual = outcome.target.value_or(QString());
        // Staying on the current location is the same as standing.
        QCOMPARE(actual == input.location ? QString() : actual, target);
        QCOMPARE(outcome.pending, pending);
        if (pending == RedirectOutcome::Pending::Set)
            QCOMPARE(outcome.pendingValue, pendingValue);
        QCOMPARE(outcome.record, record);
        // Not a column but worked out from the row: "/billing" sent to "/hotels?auto=1" for want
        // of a store gives true, while "/login" with the same target gives false because its path
        // is excluded. The plain "/hotels" targets give false as well.
        QCOMPARE(outcome.storeHotelsNow, target == QStringLiteral("/hotels?auto=1") && input.path != "/login"
                                             && input.path != "/register" && input.path != "/verify-email"
                                             && input.path != "/shop-setup");
    }
};

// Runs with a QCoreApplication and no GUI. The .moc include below is needed because a Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRedirectDecision)
#include "tst_redirect_decision.moc"
