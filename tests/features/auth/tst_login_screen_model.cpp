/*
 * Checks the login page's model at two levels: its static validators against a table of inputs,
 * and a live model attached to the services of a started AuthSession, whose identity and HTTP
 * client record what they were asked. A test starts the session before it builds the model,
 * triggers an action, then calls settle() where queued work has to run before results are
 * compared. The demo test also moves the session's clock, because demo mode may begin only once
 * the sign-in state is resolved.
 */
#include "auth_session.h"

#include "features/auth/screens/login_screen_model.h"
#include "core/providers/provider_scope.h"
#include "core/modules/service_set.h"

#include <QTest>

using Page = LoginScreenModel::Page;

class TestLoginScreenModel : public QObject
{
    Q_OBJECT
private slots:
    void validation_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("passwordError");
        QTest::newRow("empty") << "" << "" << "Email is required" << "Password is required";
        QTest::newRow("blank e-mail") << "   " << "secret1" << "Email is required" << "";
        QTest::newRow("no dot after at") << "asha@spice" << "secret1" << "Enter a valid email" << "";
        QTest::newRow("padded, valid") << "  asha@spice.in  " << "secret1" << "" << "";
        // This passes although blanks and more text follow the dot: the pattern must match from
        // the start but need not reach the end.
        QTest::newRow("anchored at the start only") << "a@b.c d e" << "secret1" << "" << "";
        QTest::newRow("five characters") << "asha@spice.in" << "12345" << "" << "Password must be at least 6 characters";
        // Two blanks, two digits and two blanks make six characters, which is enough only because
        // the password, unlike the e-mail, is not trimmed.
        QTest::newRow("spaces count") << "asha@spice.in" << "  12  " << "" << "";
    }

    void validation()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailError);
        QCOMPARE(LoginScreenModel::validateEmail(email), emailError);
        QFETCH(QString, passwordError);
        QCOMPARE(LoginScreenModel::validatePassword(password), passwordError);
    }

    void invalidInputCallsNothing()
    {
        AuthSession s;
        s.start();
        LoginScreenModel model(s.context->services(), false);
        // Both fields are wrong in one call, so a check that stopped at the first error would
        // leave passwordError() empty.
        model.signIn("asha@spice", "12345");
        s.settle();
        QCOMPARE(model.emailError(), QStringLiteral("Enter a valid email"));
        QCOMPARE(model.passwordError(), QStringLiteral("Password must be at least 6 characters"));
        QVERIFY(s.identity.passwordSignIns.isEmpty());
        QVERIFY(s.http.requests.isEmpty());
        QCOMPARE(model.page(), Page::Form);
    }

    void signInShowsTheWaitThenTheStatesError()
    {
        AuthSession s;
        s.refuseRest("INVALID_LOGIN_CREDENTIALS");
        s.start();
        LoginScreenModel model(s.context->services(), false);
        QList<Page> pages;
        // The page is noted at each change because SigningIn is passed through: by the time
        // settle() returns, the page is Form again.
        QObject::connect(&model, &LoginScreenModel::changed, [&] { pages << model.page(); });
        model.signIn("  asha@spice.in ", " secret ");
        s.settle();
        QVERIFY(pages.contains(Page::SigningIn));
        QCOMPARE(model.page(), Page::Form);
        const QJsonObject sent = ScriptedHttpClient::bodyOf(s.http.requests.value(0));
        QCOMPARE(sent.value("email").toString(), QStringLiteral("asha@spice.in"));
        QCOMPARE(sent.value("password").toString(), QStringLiteral(" secret "));
        QCOMPARE(model.errorText(), QStringLiteral("Invalid email or password."));
    }

    void theResetPageComesAndGoesWithoutAnyOperation()
    {
        AuthSession s;
        s.start();
        LoginScreenModel model(s.context->services(), false);
        const qsizetype changes = s.history.size();
        model.showResetPage();
        QCOMPARE(model.page(), Page::ResetPage);
        QVERIFY(model.resetAddress().endsWith("/app/#/forgot-password"));
        model.closeResetPage();
        QCOMPARE(model.page(), Page::Form);
        QCOMPARE(s.history.size(), changes);
    }

    void demoEntryWaitsForTheStateThenStartsOnce()
    {
        AuthSession s;
        // The identity holds back its first answer, so the model is built while the auth state is
        // still loading.
        s.identity.setDeliverOnListen(false);
        s.start();
        s.auth().setError("Old message");
        LoginScreenModel model(s.context->services(), true);
        QVERIFY(model.authLoading());
        s.settle();
        QVERIFY(!s.state().isDemoMode);   // still resolving: nothing starts
        QCOMPARE(model.page(), Page::OpeningDemo);
        QCOMPARE(model.errorText(), QString());   // an earlier error is not shown

        s.advance(FirebaseAuthNotifier::firstCheck);   // signed out: the demo starts once
        // The demo may need several rounds to open; the limit of 50 turns one that does not start
        // into a failed check instead of an endless loop.
        for (int i = 0; i < 50 && !s.state().isDemoMode; ++i)
            s.settle();
        QVERIFY(s.state().isDemoMode);
        QCOMPARE(s.context->providers().demoGeneration(), 1);

        // Clearing the error changes the auth state once more, and the generation staying at 1
        // shows that this does not start a second demo.
        s.auth().clearError();
        s.settle();
        QCOMPARE(s.context->providers().demoGeneration(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLoginScreenModel)
#include "tst_login_screen_model.moc"
