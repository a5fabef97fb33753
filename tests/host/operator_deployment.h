#pragma once
#include "quick_items.h"
#include "running_app.h"

#include "joined_cloud.h"
#include "network_http_client.h"
#include "plugins/database/embedded_cloud_database.h"
#include "server/local_cloud.h"

#include "features/auth/providers/firebase_auth_notifier.h"
#include "router/router.h"
#include "support/database_test_support.h"
#include "support/operator_fixture.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// The console's programs on the operator fixture's folder.

// The deployment's operator list, as a deployment sets it beside the user's settings.
inline void writeOperatorDeployment()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("deployment.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QJsonObject operators{{"emails", QJsonArray{OperatorFixture::deploymentOperator}},
                                {"primaryOwner", OperatorFixture::deploymentOperator}};
    file.write(QJsonDocument(QJsonObject{{"operators", operators}}).toJson());
}

// Signs in at the sign-in screen with the fixture's password.
inline void signInAtLogin(RunningApp& app, const QString& email)
{
    Router& router = app.router();
    QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 20000);
    QQuickItem* emailField = shownItem(app.view(), QStringLiteral("emailField"));
    QQuickItem* password = shownItem(app.view(), QStringLiteral("passwordField"));
    QVERIFY(emailField && password);
    emailField->setProperty("text", email);
    password->setProperty("text", OperatorFixture::password);
    QVERIFY(pressItem(app.view(), QStringLiteral("signInButton")));
    QTRY_VERIFY_WITH_TIMEOUT(app.context()->auth().state().firebaseUser.has_value(), 20000);
}

// This machine's address on its network, for a cloud opened to it; empty when it has none
// besides loopback.
inline QString networkAddress()
{
    for (const QHostAddress& candidate : QNetworkInterface::allAddresses())
        if (!candidate.isLoopback() && !candidate.isLinkLocal() && candidate.protocol() == QAbstractSocket::IPv4Protocol)
            return candidate.toString();
    return {};
}

// A second program beside the running one, on a home of its own: joined to that program's
// cloud by its pairing code (so it starts none of its own), it signs in at its sign-in screen as
// the deployment's operator and lands on the console. 0 then, else the number of the step that
// did not come.
inline int startJoinedOperator(RunningApp& app, const QString& code)
{
    writeOperatorDeployment();
    NetworkHttpClient http;
    const JoinedCloud joined = awaitTask(JoinedCloud::join(code, http));
    joined.keepIn(EmbeddedCloudDatabase::defaultDataFolder());
    if (!app.start() || app.platform().findService<LocalCloud>())
        return 4;
    Router& router = app.router();
    if (!QTest::qWaitFor([&] { return router.location() == QStringLiteral("/login"); }, 20000))
        return 5;
    QQuickItem* emailField = shownItem(app.view(), QStringLiteral("emailField"));
    QQuickItem* password = shownItem(app.view(), QStringLiteral("passwordField"));
    if (!emailField || !password)
        return 6;
    emailField->setProperty("text", OperatorFixture::deploymentOperator);
    password->setProperty("text", OperatorFixture::password);
    if (!pressItem(app.view(), QStringLiteral("signInButton"))
        || !QTest::qWaitFor([&] { return router.location() == QStringLiteral("/super-admin"); }, 40000))
        return 7;
    return 0;
}

// The second program's main: on a home of its own, joined by the pairing code `argv[2]` and
// signed in as the deployment's operator, it opens the console page `location` from the side
// bar's `entry` and then takes `steps`, whose number it ends with (0: all came).
template <typename Steps>
int runJoinedOperatorOn(int argc, char* argv[], const QString& entry, const QString& location, Steps steps)
{
    useOwnHome();
    QApplication application(argc, argv);
    RunningApp app;
    if (const int failed = startJoinedOperator(app, QString::fromLocal8Bit(argv[2])))
        return failed;
    Router& router = app.router();
    if (!pressItem(app.view(), entry) || !QTest::qWaitFor([&] { return router.location() == location; }, 10000))
        return 8;
    return steps(app);
}

// What this test program, run again beside the running one, printed and how it ended.
struct BesideRun
{
    int exitCode = -1;
    QByteArray said;
};

// Runs this test program again as `role`, with the pairing code of `cloud` (opened to the
// network at `address` meanwhile) and `more` after it. This program's event loop keeps
// running while it waits: its cloud answers through it.
inline BesideRun runBeside(LocalCloud& cloud, const QString& address, const QString& role, const QStringList& more = {})
{
    cloud.openToNetwork(address);
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(), QStringList{role, cloud.networkFace()->pairingCode()} + more);
    const bool ended = QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 150000);
    BesideRun run;
    run.said = program.readAllStandardOutput();
    cloud.closeToNetwork();
    if (ended)
        run.exitCode = program.exitCode();
    return run;
}
