#include "account_steps.h"
#include "new_user_machine.h"

#include "joined_cloud.h"
#include "network_http_client.h"
#include "plugins/database/embedded_cloud_database.h"
#include "server/local_cloud.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/database.h"
#include "core/platform/cloud_network.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "models/order_model.h"
#include "router/router.h"
#include "support/database_test_support.h"
#include "support/test_paths.h"

#include <QDir>
#include <QNetworkInterface>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

using AccountSteps::click;
using AccountSteps::savePicture;

const QString email = QStringLiteral("network.owner@example.com");
const QString password = QStringLiteral("first-pass-1");
const QString orderId = QStringLiteral("net-order-1");

void picture(QQuickView* view, const QString& name)
{
    savePicture(view, "STORE_NETWORK_PICTURES", name);
    // Under the shot tool the window stays up a while for the screen's picture.
    if (const int hold = qEnvironmentVariableIntValue("STORE_NETWORK_HOLD_MS"); hold > 0)
        QTest::qWait(hold);
}

bool showsText(QQuickItem* item, const QString& text)
{
    if (!item)
        return false;
    if (item->isVisible() && item->property("text").toString().contains(text))
        return true;
    for (QQuickItem* child : item->childItems()) {
        if (showsText(child, text))
            return true;
    }
    return false;
}

// The second machine: the real program on a home of its own, joined by the pairing code before
// it starts, signed in at its sign-in screen as the same owner, on the bill of the order made on
// the serving machine.
int runJoinedMachine(int argc, char* argv[])
{
    useOwnHome();
    QApplication application(argc, argv);
    const QString code = QString::fromLocal8Bit(argv[2]);
    NetworkHttpClient http;
    const JoinedCloud joined = awaitTask(JoinedCloud::join(code, http));
    joined.keepIn(EmbeddedCloudDatabase::defaultDataFolder());
    RunningApp app;
    if (!app.start())
        return 4;
    auto* network = app.platform().findService<CloudNetwork>();
    if (!network || !network->state().joined || app.platform().findService<LocalCloud>())
        return 5;
    Router& router = app.router();
    if (!QTest::qWaitFor([&] { return router.location() == QStringLiteral("/login"); }, 20000))
        return 6;
    findItem(app.view(), QStringLiteral("emailField"))->setProperty("text", email);
    findItem(app.view(), QStringLiteral("passwordField"))->setProperty("text", password);
    if (!click(app.view(), QStringLiteral("signInButton")))
        return 7;
    if (!QTest::qWaitFor([&] {
            if (router.location() == QStringLiteral("/billing"))
                return true;
            click(app.view(), QStringLiteral("openButton"));
            return false;
        }, 40000))
        return 8;
    router.go(QStringLiteral("/orders/%1/bill").arg(orderId));
    if (!QTest::qWaitFor([&] {
            return showsText(app.view()->rootObject(), QStringLiteral("Masala Dosa")) &&
                   showsText(app.view()->rootObject(), QStringLiteral("Paneer Tikka"));
        }, 30000)) {
        savePicture(app.view(), "STORE_NETWORK_PICTURES", QStringLiteral("store_network_joined_missing.png"));
        return 9;
    }
    picture(app.view(), QStringLiteral("store_network_joined_bill.png"));
    std::printf("seen bill\n");
    std::fflush(stdout);
    return 0;
}

// A machine joined by the code whose kept fingerprint is then another: it signs in at its
// sign-in screen and prints the message the screen shows.
int runMismatchedMachine(int argc, char* argv[])
{
    useOwnHome();
    QApplication application(argc, argv);
    NetworkHttpClient http;
    JoinedCloud joined = awaitTask(JoinedCloud::join(QString::fromLocal8Bit(argv[2]), http));
    for (char& byte : joined.fingerprint)
        byte = char(~byte);
    joined.keepIn(EmbeddedCloudDatabase::defaultDataFolder());
    RunningApp app;
    if (!app.start())
        return 4;
    if (!QTest::qWaitFor([&] { return app.router().location() == QStringLiteral("/login"); }, 20000))
        return 6;
    findItem(app.view(), QStringLiteral("emailField"))->setProperty("text", email);
    findItem(app.view(), QStringLiteral("passwordField"))->setProperty("text", password);
    if (!click(app.view(), QStringLiteral("signInButton")))
        return 7;
    QQuickItem* message = nullptr;
    if (!QTest::qWaitFor([&] {
            message = findItem(app.view(), QStringLiteral("errorText"));
            return message && message->isVisible() && !message->property("text").toString().isEmpty();
        }, 40000))
        return 8;
    picture(app.view(), QStringLiteral("store_network_mismatched_sign_in.png"));
    std::printf("%s\n", message->property("text").toString().toUtf8().constData());
    std::fflush(stdout);
    return 0;
}

}

// Two machines as two programs: the owner opens this one's store to the network on its
// settings page, which shows the pairing code; the other program joins by it and shows the
// bill of an order made here.
class TestStoreNetworkApp : public QObject
{
    Q_OBJECT

private slots:
    void aJoinedProgramShowsTheServingMachinesOrderBill()
    {
        const QStringList addresses = [] {
            QStringList found;
            for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
                if (!address.isLoopback() && !address.isLinkLocal() && address.protocol() == QAbstractSocket::IPv4Protocol)
                    found << address.toString();
            }
            return found;
        }();
        if (addresses.isEmpty())
            QSKIP("This machine has no network address besides loopback");

        RunningApp app;
        QVERIFY(app.start());
        auto* cloud = app.platform().findService<LocalCloud>();
        QVERIFY(cloud && cloud->isRunning());
        QVERIFY(!cloud->networkFace());
        Router& router = app.router();
        QVERIFY(AccountSteps::newOwnerOnTheTill(app, cloud->outboxFolder(), email, "Meera Iyer", password,
                                                QStringLiteral("Two Tills Dhaba")));

        const QString store = app.context()->activeStore().storeId().value_or(QString());
        QVERIFY(!store.isEmpty());
        OrderModel order;
        order.id = orderId;
        order.orderNumber = 47;
        order.tableName = QStringLiteral("Table 5");
        OrderItem dosa;
        dosa.productId = QStringLiteral("p1");
        dosa.name = QStringLiteral("Masala Dosa");
        dosa.price = 120;
        dosa.quantity = 2;
        OrderItem tikka = dosa;
        tikka.productId = QStringLiteral("p2");
        tikka.name = QStringLiteral("Paneer Tikka");
        tikka.price = 260;
        tikka.quantity = 1;
        order.items = {dosa, tikka};
        order.status = OrderStatus::served;
        order.createdAt = Clock::system().now();
        order.updatedAt = order.createdAt;
        const Database database = app.context()->database().cloudDatabase();
        awaitTask(database.doc("users/" + store + "/orders/" + orderId).set(order.toFirestore()));

        // The setting, reached from the store's sidebar by its settings tile and the workspace's
        // "Store Network" entry: off until the owner turns it on, then the pairing code.
        QQuickItem* gear = shownItem(app.view(), QStringLiteral("settingsGear"));
        QVERIFY(gear && QMetaObject::invokeMethod(gear, "open"));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/settings/general"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shownItem(app.view(), QStringLiteral("settingsNav_network")), 10000);
        QVERIFY(click(app.view(), QStringLiteral("settingsNav_network")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/settings/network"), 10000);
        QVERIFY(shownItem(app.view(), QStringLiteral("storeNetworkScreen")));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(app.view(), QStringLiteral("openSwitch")), 10000);
        QQuickItem* openSwitch = findItem(app.view(), QStringLiteral("openSwitch"));
        QVERIFY(!openSwitch->property("checked").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(openSwitch->isEnabled(), 10000);
        QVERIFY(QMetaObject::invokeMethod(openSwitch, "toggle"));
        QVERIFY(QMetaObject::invokeMethod(openSwitch, "toggled"));
        QTRY_VERIFY_WITH_TIMEOUT(cloud->networkFace().has_value(), 10000);
        QCOMPARE(cloud->networkFace()->address, addresses.first());
        const QString code = cloud->networkFace()->pairingCode();
        QTRY_COMPARE_WITH_TIMEOUT(findItem(app.view(), QStringLiteral("pairingCodeText"))->property("text").toString(),
                                  code, 10000);
        QVERIFY(findItem(app.view(), QStringLiteral("pairingCodeText"))->isVisible());
        picture(app.view(), QStringLiteral("store_network_setting.png"));

        // The other machine: a program of its own, on a home of its own.
        QProcess joined;
        joined.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        joined.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--joined-machine"), code});
        // The serving program's event loop keeps running: its cloud answers through it.
        QVERIFY(QTest::qWaitFor([&] { return joined.state() == QProcess::NotRunning; }, 150000));
        QCOMPARE(joined.exitCode(), 0);
        QVERIFY(joined.readAllStandardOutput().contains("seen bill"));

        // A machine whose kept certificate is not the one this machine shows now (as after the
        // serving machine made its certificate again) is told so at sign-in, with the address.
        QProcess mismatched;
        mismatched.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mismatched.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--mismatched-machine"), code});
        QVERIFY(QTest::qWaitFor([&] { return mismatched.state() == QProcess::NotRunning; }, 150000));
        QCOMPARE(mismatched.exitCode(), 0);
        const QString said = QString::fromUtf8(mismatched.readAllStandardOutput());
        const QString place = cloud->networkFace()->address + ':' + QString::number(cloud->networkFace()->port);
        QVERIFY2(said.contains(QStringLiteral("Login failed: Refused to connect to ") + place + ": its certificate"),
                 qPrintable(said));
    }
};

int main(int argc, char* argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--joined-machine")
        return runJoinedMachine(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--mismatched-machine")
        return runMismatchedMachine(argc, argv);
    return runOnNewUserMachine<TestStoreNetworkApp>(argc, argv);
}

#include "tst_store_network_app.moc"
