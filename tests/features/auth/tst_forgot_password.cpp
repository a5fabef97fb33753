/*
 * Tests the password-reset page on two levels: its model through direct calls, then the QML page
 * in a real window, worked through its named items. No server takes part, as the scripted HTTP
 * client decides how a request ends and records what was sent. The address check, the pause
 * between requests and the guard against parallel ones are therefore proved by looking at the
 * recorded requests. A model call needs settle() before its result is read, and the pause runs on
 * the session's fake clock.
 */
#include "auth_session.h"

#include "features/auth/screens/forgot_password_screen_model.h"
#include "core/modules/service_set.h"
#include "features/auth/services/identity_rest_client.h"

#include <QDir>
#include <QJSValue>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

using namespace std::chrono_literals;

// The identity service mails every reset link asked for.
void answerResets(AuthSession& s)
{
    // Echoes the address from the request. Setting the handler replaces the earlier one, which
    // lets a test turn a failing service into a working one midway.
    s.http.answer = [](const HttpRequest& request) {
        const QJsonObject body = ScriptedHttpClient::bodyOf(request);
        return ScriptedHttpClient::json(200, QJsonObject{{"email", body.value("email")}});
    };
}

// The addresses the reset requests carried, in order.
QStringList resetAddresses(const AuthSession& s)
{
    // Goes through the whole record without filtering, so a request of another kind would show up
    // as an empty entry and fail the comparison.
    QStringList addresses;
    for (const HttpRequest& request : s.http.requests)
        addresses << ScriptedHttpClient::bodyOf(request).value("email").toString();
    return addresses;
}

}

class TestForgotPassword : public QObject
{
    Q_OBJECT

    static bool show(AuthSession& s, QQuickView& view)
    {
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The context and the import path have to be in place before setSource, which builds the
        // page and evaluates its bindings at once.
        s.context->attachTo(*view.engine());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/features/auth/screens/ForgotPasswordScreen.qml")));
        // A page that failed to load has no root object; returning false stops the test before it
        // dereferences one.
        if (view.status() != QQuickView::Ready)
            return false;
        view.resize(1024, 768);
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }
    // Saved when WEBAPP_PICTURES names a folder.
    static void picture(QQuickView& view, const QString& name)
    {
        if (const QByteArray dir = qgetenv("WEBAPP_PICTURES"); !dir.isEmpty()) {
            // Waits in real time, apart from the fake clock, so the scene can finish drawing
            // before it is grabbed.
            QTest::qWait(400);
            view.grabWindow().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + ".png"));
        }
    }

private slots:
    void addressCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("emailError");
        // An empty value means that no request may go out.
        QTest::addColumn<QString>("sent");
        QTest::newRow("empty") << "" << "Email is required" << "";
        QTest::newRow("blanks only") << "    " << "Email is required" << "";
        QTest::newRow("no dot after the at sign") << "asha@spice" << "Enter a valid email" << "";
        QTest::newRow("no at sign") << "asha.spice.in" << "Enter a valid email" << "";
        QTest::newRow("padded") << "  asha@spice.in  " << "" << "asha@spice.in";
        // What passes the check is sent with its ends trimmed and its inner blanks kept.
        QTest::newRow("text after a blank passes") << "asha@spice.in and more" << "" << "asha@spice.in and more";
    }

    void addressCheck()
    {
        QFETCH(QString, typed);
        QFETCH(QString, emailError);
        QFETCH(QString, sent);
        AuthSession s;
        answerResets(s);
        s.start();
        ForgotPasswordScreenModel model(s.context->services());
        model.sendResetEmail(typed);
        s.settle();
        QCOMPARE(model.emailError(), emailError);
        // An empty list and a list with one empty address are different results, so the empty case
        // is turned into no entries at all.
        QCOMPARE(resetAddresses(s), sent.isEmpty() ? QStringList() : QStringList{sent});
        QCOMPARE(model.sent(), !sent.isEmpty());
        // The success view shows the address trimmed.
        QCOMPARE(model.sentTo(), sent);
    }

    void cooldown_data()
    {
        QTest::addColumn<bool>("firstSucceeds");
        QTest::addColumn<int>("waitSeconds");
        QTest::addColumn<int>("requests");
        QTest::newRow("again at once after a link went out") << true << 0 << 1;
        // The pause lasts 60 s: at 59 the second request is dropped and the count stays at 1, at
        // 60 it goes out and the count is 2.
        QTest::newRow("again after 59 s") << true << 59 << 1;
        QTest::newRow("again after 60 s") << true << 60 << 2;
        // A refused request mailed nothing, so it starts no pause.
        QTest::newRow("again at once after a refusal") << false << 0 << 2;
    }

    void cooldown()
    {
        QFETCH(bool, firstSucceeds);
        QFETCH(int, waitSeconds);
        QFETCH(int, requests);
        AuthSession s;
        if (firstSucceeds)
            answerResets(s);
        else
            s.refuseRest("EMAIL_NOT_FOUND");
        s.start();
        ForgotPasswordScreenModel model(s.context->services());
        model.sendResetEmail("asha@spice.in");
        s.settle();
        QCOMPARE(model.sent(), firstSucceeds);
        if (!firstSucceeds)
            QCOMPARE(model.error(), QStringLiteral("No account found with this email."));
        // Leaves the success view or clears the refusal. The pause has to survive this, or going
        // back would be a way around it.
        model.back();
        // The service now accepts in every row, so what the second attempt shows depends on the
        // pause alone.
        answerResets(s);
        // Moves in steps of one second and not in one jump, so a countdown ticking by the second
        // would see each of them.
        for (int i = 0; i < waitSeconds; ++i)
            s.advance(1s);
        model.sendResetEmail("asha@spice.in");
        s.settle();
        QCOMPARE(s.http.requests.size(), requests);
        // A dropped request shows nothing.
        QCOMPARE(model.error(), QString());
        QCOMPARE(model.emailError(), QString());
        // back() has reset the first success, so a true here can come from the second request
        // alone.
        QCOMPARE(model.sent(), requests == 2);
    }

    void aSecondRequestWhileOneRunsSendsNothing()
    {
        AuthSession s;
        // Requests are recorded but stay unanswered, which holds the model in its sending state.
        s.http.silent = true;
        s.start();
        ForgotPasswordScreenModel model(s.context->services());
        model.sendResetEmail("asha@spice.in");
        s.settle();
        QVERIFY(model.sending());
        // A different address shows which of the two went out: the record must hold the first one
        // alone.
        model.sendResetEmail("other@spice.in");
        s.settle();
        QCOMPARE(resetAddresses(s), QStringList{"asha@spice.in"});
        s.advance(IdentityRestClient::requestLimit);   // the unanswered request ends with the test
    }

    void aLostConnectionIsShownAndBackClearsTheError()
    {
        AuthSession s;
        s.start();
        s.auth().setError("Invalid email or password.");
        ForgotPasswordScreenModel model(s.context->services());
        // An earlier operation's error shows when the page opens.
        QCOMPARE(model.error(), QStringLiteral("Invalid email or password."));
        // No answer has been scripted yet, so this request ends as a lost connection.
        model.sendResetEmail("asha@spice.in");
        s.settle();
        QCOMPARE(model.error(), QStringLiteral("Failed to send reset email. Please check your internet."));
        QVERIFY(!model.sending());
        // back() tells whether there was a success view to leave: false here on the e-mail step,
        // true further down once a link went out.
        QVERIFY(!model.back());
        answerResets(s);
        // Goes out at once, since a lost connection starts no pause either.
        model.sendResetEmail("asha@spice.in");
        s.settle();
        QVERIFY(model.sent());
        s.auth().setError("left over");
        QVERIFY(model.back());
        QVERIFY(!model.sent());
        QCOMPARE(model.error(), QString());
    }

    // The page itself: Enter in the field sends once, also when pressed again while sending.
    void thePageSendsOnEnter()
    {
        AuthSession s;
        s.http.silent = true;
        s.start();
        QQuickView view;
        QVERIFY(show(s, view));
        auto* field = view.rootObject()->findChild<QQuickItem*>("resetEmailField");
        QVERIFY(field);
        field->setProperty("text", " asha@spice.in ");
        // Enter in the field, twice: the second comes while the first request runs.
        QVERIFY(QMetaObject::invokeMethod(field, "accepted"));
        s.settle();
        QVERIFY(QMetaObject::invokeMethod(field, "accepted"));
        s.settle();
        QCOMPARE(resetAddresses(s), QStringList{"asha@spice.in"});
        auto* button = view.rootObject()->findChild<QQuickItem*>("sendResetButton");
        // The label and the disabled state both follow the running request, so the button offers
        // no second way to send.
        QCOMPARE(button->property("text").toString(), QStringLiteral("Sending..."));
        QVERIFY(!button->isEnabled());
        s.advance(IdentityRestClient::requestLimit);   // the unanswered request ends with the test
    }

    // After the link went out the success view names the address, trimmed, on a line of its
    // own; going back shows the e-mail step with the address as typed.
    void theSuccessViewAndBack()
    {
        AuthSession s;
        answerResets(s);
        s.start();
        s.auth().setError("Invalid email or password.");
        QQuickView view;
        QVERIFY(show(s, view));
        auto* root = view.rootObject();
        QVERIFY(root->findChild<QQuickItem*>("resetErrorBox")->isVisible());
        picture(view, "reset_email_step");
        auto* field = root->findChild<QQuickItem*>("resetEmailField");
        field->setProperty("text", "  asha@spice.in ");
        QVERIFY(QMetaObject::invokeMethod(root->findChild<QQuickItem*>("sendResetButton"), "clicked"));
        // Retries while the event loop runs, because the answer and the page's change of view
        // arrive after the click returns.
        QTRY_VERIFY(root->findChild<QQuickItem*>("resetSuccessBox")->isVisible());
        QCOMPARE(root->findChild<QQuickItem*>("resetSentText")->property("text").toString(),
                 QStringLiteral("A password reset link has been sent to\nasha@spice.in"));
        QCOMPARE(root->property("title").toString(), QStringLiteral("Check Your Email"));
        picture(view, "reset_success_view");
        // The frame's back control.
        QJSValue back = root->property("backAction").value<QJSValue>();
        QVERIFY(back.isCallable());
        back.call();
        // The pointer was taken before the link was sent. The e-mail step is thus expected to be
        // hidden, not destroyed, during the success view, which also keeps the typed text.
        QTRY_VERIFY(field->isVisible());
        QCOMPARE(field->property("text").toString(), QStringLiteral("  asha@spice.in "));
        // The error set at the start is gone as well, so the e-mail step comes back without its
        // box.
        QVERIFY(!root->findChild<QQuickItem*>("resetErrorBox")->isVisible());
    }
};

// A QQuickView needs a GUI application, so the variant without one would not do here.
QTEST_MAIN(TestForgotPassword)
#include "tst_forgot_password.moc"
