// The program whose local cloud cannot start: the start ends on "Failed to start app: " with
// the cause and "Retry", not on the sign-in page; once the cause is gone, Retry starts the
// cloud, the owner signs in and the store's rules judge the client's writes.
#include "quick_items.h"
#include "running_app.h"
#include "store_rules_steps.h"

#include "network_http_client.h"
#include "server/local_cloud.h"

#include "core/data/app_database.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "router/router.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

namespace {

QQuickItem* itemWithText(QQuickItem* item, const QString& prefix)
{
    if (item->property("text").toString().startsWith(prefix) && item->isVisible())
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = itemWithText(child, prefix))
            return found;
    return nullptr;
}

QString startDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// What keeps the cloud from starting, until it is removed.
enum class StartCause { unusableFolder, takenPort };

}
Q_DECLARE_METATYPE(StartCause)

class TestStartFailure : public QObject
{
    Q_OBJECT

    quint16 m_port = 0;

private slots:
    void initTestCase()
    {
        useOwnHome();
        QStandardPaths::setTestModeEnabled(true);
        // One port for every start of the process, set as an owner would, so the settings
        // the first start adopted name the cloud of every later one.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        m_port = probe.serverPort();
        const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QVERIFY(QDir().mkpath(config));
        QFile settings(QDir(config).filePath(QStringLiteral("deployment.json")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(QJsonDocument(QJsonObject{{"cloud", QJsonObject{{"localPort", int(m_port)}}}}).toJson());
    }

    void init() { QVERIFY(QDir(startDataFolder()).removeRecursively()); }

    void retryAfterTheCauseIsGoneSignsIn_data()
    {
        QTest::addColumn<StartCause>("cause");
        QTest::newRow("cloud folder unusable") << StartCause::unusableFolder;
        QTest::newRow("port taken") << StartCause::takenPort;
    }

    void retryAfterTheCauseIsGoneSignsIn()
    {
        QFETCH(StartCause, cause);
        const QString cloudFolder = QDir(startDataFolder()).filePath(QStringLiteral("local_cloud"));
        QVERIFY(QDir().mkpath(startDataFolder()));
        QFile blocker(cloudFolder);
        QTcpServer squatter;
        QString expected;
        if (cause == StartCause::unusableFolder) {
            // A plain file where the folder goes: nobody can make it, whoever runs the test.
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            expected = QStringLiteral("Failed to start app: The local cloud cannot make its folder ") + cloudFolder;
        } else {
            QVERIFY(squatter.listen(QHostAddress::LocalHost, m_port));
            expected = QStringLiteral("Failed to start app: The local cloud cannot listen on 127.0.0.1 port %1 "
                                      "(set in cloud.localPort): ").arg(m_port);
        }

        RunningApp app;
        QVERIFY(app.open());
        QQuickView* view = app.view();
        QQuickItem* failure = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((failure = itemWithText(view->contentItem(), QStringLiteral("Failed to start app: "))),
                                 20000);
        QVERIFY2(failure->property("text").toString().startsWith(expected), qPrintable(failure->property("text").toString()));
        if (cause == StartCause::takenPort)
            QVERIFY(failure->property("text").toString().contains(QStringLiteral("in use")));
        lingerForPicture("failedStart");
        QQuickItem* retry = itemWithText(view->contentItem(), QStringLiteral("↻  Retry"));
        QVERIFY(retry);
        QVERIFY(!findItem(view, QStringLiteral("demoButton")));
        QVERIFY(!app.context()->database().cloudDatabase().isValid());
        auto* cloud = app.platform().findService<LocalCloud>();
        QVERIFY(cloud && !cloud->isRunning());

        if (cause == StartCause::unusableFolder)
            QVERIFY(blocker.remove());
        else
            squatter.close();
        QMetaObject::invokeMethod(retry, "clicked");
        QTRY_COMPARE_WITH_TIMEOUT(app.router().location(), QStringLiteral("/login"), 20000);
        QVERIFY(cloud->isRunning());
        QCOMPARE(cloud->port(), m_port);

        NetworkHttpClient http;
        const HttpRequest signUp{QUrl(cloud->origin() + "/v1/accounts:signUp?key=" + cloud->webApiKey())};
        const QJsonObject account{{"email", "back.again@example.com"}, {"password", "first-pass-1"}};
        QCOMPARE(awaitTask(http.postJson(signUp, account)).status, 200);
        QQuickItem* email = shownItem(view, QStringLiteral("emailField"));
        QQuickItem* password = shownItem(view, QStringLiteral("passwordField"));
        QQuickItem* signIn = shownItem(view, QStringLiteral("signInButton"));
        QVERIFY(email && password && signIn);
        email->setProperty("text", QStringLiteral("back.again@example.com"));
        password->setProperty("text", QStringLiteral("first-pass-1"));
        QMetaObject::invokeMethod(signIn, "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(app.context()->auth().state().firebaseUser.has_value(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(app.router().location() != QStringLiteral("/login"), 20000);

        // The client works over the cloud's link, judged by its rules.
        checkTheStoreRulesJudgeTheClient(app, *cloud);
    }
};

QTEST_MAIN(TestStartFailure)
#include "tst_start_failure.moc"
