/*
 * Checks which UPI id a payment link pays into when the deployment, the remote settings and the
 * store's profile may each supply one. A case fills in the sources, startSignedIn brings the
 * context up and signs the owner in, and payee sends a link from a short-lived sheet and reads the
 * id back out of its address. The store's id wins over the remote one, and the remote one over the
 * deployment's. With no usable id the sheet refuses to send.
 */
#include "app/fake_remote_config.h"
#include "cart_lines.h"
#include "features/auth/auth_session.h"

#include "app/startup_sequence.h"
#include "features/billing/screens/payment_modal_model.h"
#include "features/billing/services/payment_link_service.h"
#include "support/task_probe.h"
#include "features/billing/providers/cart_provider.h"
#include "core/modules/service_set.h"
#include "features/billing/services/checkout_service.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace {

const QString owner = QStringLiteral("u1");
// Stands for the refusal in the expected results; it has no @, so it cannot be confused with an id
// from the rows.
const QString noLink = QStringLiteral("no link");

// The start takes the package details as a task, so this is a coroutine even though it answers
// without waiting.
QCoro::Task<PackageInfo> installed()
{
    co_return PackageInfo{QStringLiteral("2.0.0"), 1};
}

}  // namespace

// Whose UPI id a payment link names, through the program's own pieces: the deployment file,
// the start's remote switch step and the owner's profile loaded at sign-in, each in the
// context's one application-wide value.
class TestPaymentPayee : public QObject
{
    Q_OBJECT

    // Runs the start's remote switch step into the context's values, as the program's start does.
    static void runStart(AuthSession& session, const QString& remoteUpiId)
    {
        // The steps hold only a pointer to this local object, so the run has to finish before the
        // function returns; the loop below sees to that.
        FakeRemoteConfig remote;
        remote.active.insert("merchant_upi_id", remoteUpiId);
        StartupSteps steps;
        steps.remoteConfig = &remote;
        steps.packageInfo = [] { return installed(); };
        // Writes into the context's own remote values, the ones a sheet made later works from, and
        // not into a copy for the test.
        StartupSequence sequence(session.clock, steps, session.context->remoteConfig());
        TaskProbe<StartupOutcome> run(sequence.run());
        // Limited to 50 rounds, so a start that hangs fails the check below instead of blocking
        // the whole run.
        for (int round = 0; round < 50 && !run.isDone(); ++round)
            session.settle();
        QVERIFY(run.isDone());
        QCOMPARE(run.value().screen, StartupOutcome::Screen::Root);
    }

    // No value leaves the upiId field out of the record altogether, which differs from storing an
    // empty one; the rows test both.
    static void putProfile(AuthSession& session, const QString& uid, const std::optional<QString>& storeUpiId)
    {
        QVariantMap profile{{"shopName", "Spice Route"}, {"ownerName", "Asha"}, {"ownerUid", uid}};
        if (storeUpiId)
            profile.insert("upiId", *storeUpiId);
        session.put("users/" + uid, profile);
    }

    // The program's order: the context, the start with its remote step, then the sign-in
    // state following the identity service, which holds the owner already.
    static void startSignedIn(AuthSession& session, const QString& remoteUpiId, const std::optional<QString>& storeUpiId)
    {
        // The context is built from session.deployment, so a case has to set the deployment's id
        // before calling this function.
        session.build();
        awaitTask(session.context->offlineStorage().initialize());
        runStart(session, remoteUpiId);
        // Stored before the sign-in starts, so the profile is already there to be loaded.
        putProfile(session, owner, storeUpiId);
        session.identity.setCurrentUser(identityUser(owner, "asha@spice.in"));
        session.context->auth().start();
        session.settle();
        // Being logged in is not enough: the loaded user must be there too, since the store's UPI
        // id comes with the profile.
        QTRY_VERIFY(session.state().isLoggedIn && session.state().user && session.state().user->id == owner);
    }

    // The "pa" of the payment link the sheet sends, or `noLink` with the refusal said instead.
    static QString payee(AppContext& context)
    {
        // No profile is handed to the sheet here, unlike in the model's own tests, so the id has
        // to come from the context.
        PaymentModalModel sheet(context.services(), context.services().get<CheckoutService>());
        context.services().get<CartNotifier>().addCartItem(cartLine("A", 20, 1));
        CustomerModel guest;
        guest.id = "g1";
        guest.name = "Gita";
        guest.phone = "9800000001";
        // A missing guest is refused with another message, so one is always selected to let the
        // check on the id be reached.
        sheet.selectGuest(guest);
        QSignalSpy opened(&sheet, &PaymentModalModel::openExternally);
        QSignalSpy said(&sheet, &PaymentModalModel::message);
        sheet.sendPaymentLink();
        // The cart belongs to the context and outlives the sheet; without this a second call would
        // start with the line of the first.
        context.services().get<CartNotifier>().clearCart();
        // Only the refusal about the UPI id counts as no link. Silence or another message returns
        // its own text, which matches no row and so fails with a telling value.
        if (opened.isEmpty()) {
            if (said.isEmpty() || said.first().first().toString() != PaymentModalModel::setUpiIdFirst)
                return QStringLiteral("neither a link nor the refusal");
            return noLink;
        }
        const QString text = QUrlQuery(opened.first().first().toUrl()).queryItemValue("text", QUrl::FullyDecoded);
        const qsizetype at = text.indexOf("/pay?");
        if (at < 0)
            return QStringLiteral("no page address");
        // Skips the five characters of "/pay?" and stops at the line break, because the message
        // goes on below the link.
        const QString query = text.mid(at + 5).section(QLatin1Char('\n'), 0, 0);
        // A second decoding: the page address is encoded inside a message that is encoded itself,
        // so deploy%40okaxis becomes deploy@okaxis only here.
        return QUrlQuery(query).queryItemValue("pa", QUrl::FullyDecoded);
    }

private slots:
    void payeeSources_data()
    {
        QTest::addColumn<QString>("deployment");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<std::optional<QString>>("store");
        QTest::addColumn<QString>("paid");
        QTest::newRow("the deployment's") << "deploy@okaxis" << "" << std::optional<QString>() << "deploy@okaxis";
        QTest::newRow("remote over deployment") << "deploy@okaxis" << "remote@ybl" << std::optional<QString>()
                                                << "remote@ybl";
        QTest::newRow("remote without a deployment id") << "" << "remote@ybl" << std::optional<QString>() << "remote@ybl";
        QTest::newRow("store over both") << "deploy@okaxis" << "remote@ybl" << std::optional<QString>("store@okhdfc")
                                         << "store@okhdfc";
        QTest::newRow("store alone") << "" << "" << std::optional<QString>("store@okhdfc") << "store@okhdfc";
        QTest::newRow("an empty store id keeps the default") << "deploy@okaxis" << "" << std::optional<QString>("")
                                                             << "deploy@okaxis";
        QTest::newRow("none set") << "" << "" << std::optional<QString>() << noLink;
        // The line break is not trimmed away: the id counts as invalid and, with no other source,
        // no link is sent.
        QTest::newRow("a trailing line break is no id") << "" << "" << std::optional<QString>("store@okhdfc\n") << noLink;
    }

    void payeeSources()
    {
        QFETCH(QString, deployment);
        QFETCH(QString, remote);
        QFETCH(std::optional<QString>, store);
        QFETCH(QString, paid);
        AuthSession session;
        session.deployment.merchantUpiId = deployment;
        startSignedIn(session, remote, store);
        QCOMPARE(payee(*session.context), paid);
    }

    // A store without an id of its own never pays into the id of the store signed in before it.
    void nextOwnerDoesNotInheritTheLastStoresId()
    {
        AuthSession session;
        session.deployment.merchantUpiId = "deploy@okaxis";
        startSignedIn(session, "", QString("store@okhdfc"));
        // Shows that the first store's id really was in use, so the last check proves a change.
        QCOMPARE(payee(*session.context), QString("store@okhdfc"));

        // The second owner's record has no upiId field, so the only id left for that owner is the
        // deployment's.
        putProfile(session, "u2", std::nullopt);
        session.identity.passwordUser = identityUser("u2", "ravi@dosa.in");
        // Answers whatever request the sign-in makes with a token for u2, so no network is needed.
        session.http.answer = [](const HttpRequest&) { return ScriptedHttpClient::json(200, {{"idToken", "id-u2"}}); };
        TaskProbe<bool> signIn(session.auth().signIn("ravi@dosa.in", "secret1"));
        for (int round = 0; round < 50 && !signIn.isDone(); ++round)
            session.settle();
        QVERIFY(signIn.isDone());
        // The sign-in task may end before the new owner's profile is in, so the state is awaited
        // separately.
        QTRY_VERIFY(session.state().user && session.state().user->id == "u2");
        QCOMPARE(payee(*session.context), QString("deploy@okaxis"));
    }
};

QTEST_MAIN(TestPaymentPayee)
#include "tst_payment_payee.moc"
