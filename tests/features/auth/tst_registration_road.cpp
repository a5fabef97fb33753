#include "web_app_cloud.h"

#include <QGuiApplication>
#include <QTest>

using Bridge = DesktopLoginBridgeScreenModel;
using AccountSteps::click;

namespace {

constexpr auto shows = &WebAppDesktop::shows;
constexpr auto setText = &WebAppDesktop::setText;

void picture(QQuickView* window, const QString& name)
{
    AccountSteps::savePicture(window, "WEBAPP_PICTURES", name + QStringLiteral(".png"));
}

}

// A new owner's whole way in, against the local cloud on loopback, in the web app's own
// windows: the desktop's "Register" opens the bridge page with its code, the owner registers
// there, verifies the address with the mailed link and the phone with the texted code, completes
// set-up, confirms the code, and the desktop's next poll signs it in.
class TestRegistrationRoad : public QObject
{
    Q_OBJECT

private slots:
    void aNewOwnerRegistersThroughTheWebApp()
    {
        WebAppCloud cloud;
        cloud.startBoth();
        const QString email = QStringLiteral("road.owner@example.com");
        QCoro::Task<bool> handoff = cloud.auth().signInDesktop(false, true);
        QQuickView* window = cloud.bridgeWindowOfTheHandoff();
        QVERIFY(window);
        window->resize(1024, 760);
        Bridge* bridge = cloud.modelIn<Bridge>(window, "desktopLoginBridgeScreen");
        QVERIFY(bridge->registrationMode());
        QCOMPARE(bridge->code().toString(), *cloud.state().desktopLinkCode);
        picture(window, "bridge_1024");
        if (qEnvironmentVariableIsSet("WEBAPP_PICTURES")) {
            window->resize(700, 900);
            picture(window, "bridge_700");
            window->resize(1024, 760);
        }

        // "Register with Email" creates the account on the page.
        QVERIFY(cloud.registerOnThePage(window, "Asha Rao", email, "secret-1"));

        // The e-mail step mails its link when it shows; the link verifies the address.
        const QString mail = cloud.mailOfTheEmailStep(window, email);
        QVERIFY(!mail.isEmpty());
        const QString uid = cloud.webAuth().state().firebaseUser->uid;
        // With no mail server set, the step says the mail waits in this machine's Outbox.
        QQuickItem* outbox = findItem(window, "outboxNotice");
        QVERIFY(outbox && outbox->isVisible());
        QCOMPARE(outbox->property("viewModel").value<QObject*>()->property("address").toString(),
                 cloud.cloud().origin() + "/__/outbox");
        // A new account is greeted by the brand, never with "Welcome Back!".
        QVERIFY(shows(window, "brandLogo"));
        QVERIFY(!findItem(window, "welcomeBack"));
        picture(window, "email_step");
        QVERIFY(cloud.confirmTheEmailStep(window, mail));

        // Shop set-up, first its phone step: the hand-off opens another window of the session.
        QVERIFY(cloud.waitAdvancing([&] { return shows(window, "shopSetupScreen"); }));
        auto* setup = cloud.modelIn<ShopSetupScreenModel>(window, "shopSetupScreen");
        QVERIFY(setup && !setup->phoneVerified());
        QString handedUid;
        QQuickView* phoneWindow = cloud.phonePageOfTheSetup(window, "9876543210", &handedUid);
        QVERIFY(phoneWindow);
        QCOMPARE(setup->phone(), QStringLiteral("9876543210"));
        QCOMPARE(handedUid, uid);
        QVERIFY(!findItem(window, "welcomeBack"));
        // The phone page's window opens beside the set-up page's, not over it.
        QVERIFY(phoneWindow->geometry().topLeft() != window->geometry().topLeft());

        // The phone page texts a code, and the code verifies the number.
        QCOMPARE(findItem(phoneWindow, "phonePageNumberField")->property("text").toString(), QStringLiteral("9876543210"));
        QVERIFY(findItem(phoneWindow, "outboxNotice") && findItem(phoneWindow, "outboxNotice")->isVisible());
        const QString code = cloud.sendPhoneCode(phoneWindow, "+919876543210");
        QCOMPARE(code.size(), 6);
        // A wrong code verifies nothing.
        setText(phoneWindow, "phoneCodeField", code == "000000" ? "111111" : "000000");
        QVERIFY(click(phoneWindow, "confirmPhoneCodeButton"));
        QVERIFY(cloud.waitAdvancing([&] { return shows(phoneWindow, "phoneErrorBox"); }));
        QCOMPARE(findItem(phoneWindow, "phoneErrorText")->property("text").toString(), QStringLiteral("⚠  Invalid code"));
        cloud.advance(std::chrono::seconds(6));
        QVERIFY(!setup->phoneVerified());
        picture(phoneWindow, "phone_page");
        QVERIFY(!findItem(phoneWindow, "welcomeBack"));
        phoneWindow->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), phoneWindow);
        QVERIFY(cloud.confirmPhoneCode(phoneWindow, code));
        // "Go back to the set-up page": that page's window comes forward.
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);

        // The set-up page's poll sees it, and the shop step follows.
        QVERIFY(cloud.fillTheShopStep(window, "Spice Route", "22aaaaa0000a1z5"));
        picture(window, "setup_shop_step");
        QVERIFY(click(window, "getStartedButton"));

        // Set-up completes on the server; then the code confirmation and the success card.
        QVERIFY(cloud.waitAdvancing([&] { return shows(window, "codeShownButton"); }));
        const std::optional<QVariantMap> profile = cloud.stored("users/" + uid);
        QVERIFY(profile);
        QCOMPARE(profile->value("shopName").toString(), QStringLiteral("Spice Route"));
        QCOMPARE(profile->value("gstNumber").toString(), QStringLiteral("22AAAAA0000A1Z5"));
        QCOMPARE(profile->value("phone").toString(), QStringLiteral("+919876543210"));
        QCOMPARE(profile->value("isShopSetupComplete").toBool(), true);
        QVERIFY(cloud.confirmTheCode(window));
        picture(window, "success_card");

        // The desktop's next poll signs the new owner in.
        QVERIFY(cloud.desktopSignedInAs(std::move(handoff), uid));
        QVERIFY(cloud.state().isShopSetupComplete);
    }
};

QTEST_MAIN(TestRegistrationRoad)
#include "tst_registration_road.moc"
