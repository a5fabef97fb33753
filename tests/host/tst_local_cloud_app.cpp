/*
 * Runs the whole program against its local cloud in two test slots that depend on their
 * declaration order. The first slot records the cloud's port, creates an account over HTTP, then
 * signs in through the QML screen and hands the running app to the store-rules checks. Its app
 * object ends with the slot, so the second slot can start another and compare ports. Both confirm
 * the listening address from Linux's /proc/net tables.
 */
#include "new_user_machine.h"
#include "quick_items.h"
#include "running_app.h"
#include "store_rules_steps.h"

#include "network_http_client.h"
#include "server/local_cloud.h"

#include "router/router.h"
#include "support/database_test_support.h"
#include "features/auth/providers/firebase_auth_notifier.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QQuickItem>
#include <QTest>

namespace {

// The local addresses listening on a port, from the kernel's socket tables.
QStringList listenersOn(quint16 port)
{
    QStringList addresses;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        // A table that cannot be opened is skipped, as tcp6 may be absent where IPv6 is off.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The first row holds column headings.
        file.readLine();
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            // Column 3 is the socket state and 0A means LISTEN; without this test, open
            // connections on the same local port would be counted too.
            if (fields.size() < 4 || fields[3] != "0A")
                continue;
            // Address and port are both hexadecimal: "0100007F:1F90" gives port 0x1F90, which is
            // 8080.
            const QList<QByteArray> local = fields[1].split(':');
            if (local.size() == 2 && local[1].toUShort(nullptr, 16) == port)
                addresses << QString::fromLatin1(local[0]);
        }
    }
    return addresses;
}

void savePicture(QQuickView* view, const QString& name)
{
    // With the variable unset or empty, there is neither a picture nor the half-second wait.
    if (const QByteArray dir = qgetenv("LOCAL_CLOUD_PICTURES"); !dir.isEmpty()) {
        QTest::qWait(500);
        view->grabWindow().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
    }
}

}

// The program as a new user starts it, on a data folder of its own: the local cloud on
// 127.0.0.1 only, on the same port after a restart, and an account made through sign-up signing
// in at the sign-in screen.
class TestLocalCloudApp : public QObject
{
    Q_OBJECT

    quint16 m_firstPort = 0;

private slots:
    void newAccountSignsInAtTheSignInScreen()
    {
        RunningApp app;
        QVERIFY(app.start());
        auto* cloud = app.platform().findService<LocalCloud>();
        QVERIFY(cloud && cloud->isRunning());
        m_firstPort = cloud->port();
        QCOMPARE(listenersOn(m_firstPort), QStringList{QStringLiteral("0100007F")});

        NetworkHttpClient http;
        // Signing up by a direct request leaves the app itself signed out, so it still has to pass
        // the sign-in screen.
        const HttpRequest signUp{QUrl(cloud->origin() + "/v1/accounts:signUp?key=" + cloud->webApiKey())};
        const QJsonObject account{{"email", "new.owner@example.com"}, {"password", "first-pass-1"}};
        QCOMPARE(awaitTask(http.postJson(signUp, account)).status, 200);

        Router& router = app.router();
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 10000);
        QQuickItem* email = findItem(app.view(), QStringLiteral("emailField"));
        QQuickItem* password = findItem(app.view(), QStringLiteral("passwordField"));
        QQuickItem* signIn = findItem(app.view(), QStringLiteral("signInButton"));
        QVERIFY(email && password && signIn);
        email->setProperty("text", QStringLiteral("new.owner@example.com"));
        password->setProperty("text", QStringLiteral("first-pass-1"));
        savePicture(app.view(), "local_cloud_sign_in.png");
        // Emits the button's signal by name, without a mouse event.
        QMetaObject::invokeMethod(signIn, "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(app.context()->auth().state().firebaseUser.has_value(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(router.location() != QStringLiteral("/login"), 20000);
        QCOMPARE(app.context()->auth().state().firebaseUser->email, QStringLiteral("new.owner@example.com"));
        savePicture(app.view(), "local_cloud_signed_in.png");

        checkTheStoreRulesJudgeTheClient(app, *cloud);
    }

    void sameAddressAfterARestart()
    {
        // Stays 0 if this slot is run alone or the first one stopped before recording the port.
        QVERIFY(m_firstPort != 0);
        RunningApp again;
        QVERIFY(again.start());
        auto* cloud = again.platform().findService<LocalCloud>();
        QVERIFY(cloud && cloud->isRunning());
        QCOMPARE(cloud->port(), m_firstPort);
        QCOMPARE(listenersOn(m_firstPort), QStringList{QStringLiteral("0100007F")});
    }
};

int main(int argc, char* argv[])
{
    return runOnNewUserMachine<TestLocalCloudApp>(argc, argv);
}

#include "tst_local_cloud_app.moc"
