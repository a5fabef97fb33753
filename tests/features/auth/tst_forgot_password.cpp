#include "auth_session.h"

#include "features/auth/screens/forgot_password_screen_model.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

using namespace std::chrono_literals;

// The identity service mails every reset link asked for.
void answerResets(AuthSession& s)
{
    s.http.answer = [](const HttpRequest& request) {
        const QJsonObject body = ScriptedHttpClient::bodyOf(request);
        return ScriptedHttpClient::json(200, QJsonObject{{"email", body.value("email")}});
    };
}

// The addresses the reset requests carried, in order.
QStringList resetAddresses(const AuthSession& s)
{
    QStringList addresses;
    for (const HttpRequest& request : s.http.requests)
        addresses << ScriptedHttpClient::bodyOf(request).value("email").toString();
    return addresses;
}

}

class TestForgotPassword : public QObject
{
    Q_OBJECT
private slots:
    void addressCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("sent");
        QTest::newRow("empty") << "" << "Email is required" << "";
        QTest::newRow("blanks only") << "    " << "Email is required" << "";
        QTest::newRow("no dot after the at sign") << "asha@spice" << "Enter a valid email" << "";
        QTest::newRow("no at sign") << "asha.spice.in" << "Enter a valid email" << "";
        QTest::newRow("padded") << "  asha@spice.in  " << "" << "asha@spice.in";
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
        ForgotPasswordScreenModel model(*s.context);
        model.sendResetEmail(typed);
        s.settle();
        QCOMPARE(model.emailError(), emailError);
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
        QTest::newRow("again after 59 s") << true << 59 << 1;
        QTest::newRow("again after 60 s") << true << 60 << 2;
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
        ForgotPasswordScreenModel model(*s.context);
        model.sendResetEmail("asha@spice.in");
        s.settle();
        QCOMPARE(model.sent(), firstSucceeds);
        if (!firstSucceeds)
            QCOMPARE(model.error(), QStringLiteral("No account found with this email."));
        model.back();
        answerResets(s);
        for (int i = 0; i < waitSeconds; ++i)
            s.advance(1s);
        model.sendResetEmail("asha@spice.in");
        s.settle();
        QCOMPARE(s.http.requests.size(), requests);
        // A dropped request shows nothing.
        QCOMPARE(model.error(), QString());
        QCOMPARE(model.emailError(), QString());
        QCOMPARE(model.sent(), requests == 2);
    }

    void aSecondRequestWhileOneRunsSendsNothing()
    {
        AuthSession s;
        s.http.silent = true;
        s.start();
        ForgotPasswordScreenModel model(*s.context);
        model.sendResetEmail("asha@spice.in");
        s.settle();
        QVERIFY(model.sending());
        model.sendResetEmail("other@spice.in");
        s.settle();
        QCOMPARE(resetAddresses(s), QStringList{"asha@spice.in"});
    }

    void aLostConnectionIsShownAndBackClearsTheError()
    {
        AuthSession s;
        s.start();
        s.auth().setError("Invalid email or password.");
        ForgotPasswordScreenModel model(*s.context);
        // An earlier operation's error shows when the page opens.
        QCOMPARE(model.error(), QStringLiteral("Invalid email or password."));
        model.sendResetEmail("asha@spice.in");
        s.settle();
        QCOMPARE(model.error(), QStringLiteral("Failed to send reset email. Please check your internet."));
        QVERIFY(!model.sending());
        QVERIFY(!model.back());
        answerResets(s);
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
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        s.context->attachTo(*view.engine());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/features/auth/screens/ForgotPasswordScreen.qml")));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
        view.resize(1024, 768);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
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
        QCOMPARE(button->property("text").toString(), QStringLiteral("Sending..."));
        QVERIFY(!button->isEnabled());
    }
};

QTEST_MAIN(TestForgotPassword)
#include "tst_forgot_password.moc"
