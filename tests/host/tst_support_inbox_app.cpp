/*
 * Plays both sides of a support exchange against one local cloud: the operator works through the
 * program's window, while the store calls and reads the cloud directly with its own token. The
 * cloud's folder is filled before the program starts, and the store's ticket is filed before the
 * operator signs in, so the inbox has something to open. What the operator sends in the window is
 * then looked up through the store's reads, which shows that it reached the cloud and not just the
 * screen.
 */
#include "new_user_machine.h"
#include "operator_deployment.h"
#include "quick_items.h"
#include "running_app.h"

#include "network_http_client.h"
#include "network_store_link.h"
#include "plugins/database/embedded_cloud_database.h"
#include "server/local_cloud.h"

#include "core/utils/clock.h"
#include "router/router.h"
#include "support/cloud_call_client.h"
#include "support/database_test_support.h"
#include "support/operator_fixture.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QTest>

namespace {
namespace Fixture = OperatorFixture;

// A picture taken narrower than the window: SHOT_WIDTH, when set, narrows it first.
void lingerNarrowed(QQuickView* view, const char* step)
{
    // An unset SHOT_AT matches no step, and an unset or non-numeric SHOT_WIDTH counts as 0, so an
    // ordinary run keeps its width. Once narrowed, the window stays so for the steps that follow.
    if (qgetenv("SHOT_AT") == step && qEnvironmentVariableIntValue("SHOT_WIDTH") > 0)
        view->setWidth(qEnvironmentVariableIntValue("SHOT_WIDTH"));
    lingerForPicture(step);
}

}

// The fixture's operator in the program: opens the composer from the console's navigation, which
// a look at the history empties, and sends to all, and the store's own list (read as the store)
// holds the copy; opens the inbox, answers a store's ticket, and the store's own read of its
// conversation shows the answer.
class TestSupportInboxApp : public QObject
{
    Q_OBJECT

    NetworkHttpClient m_http;

    // The store's rules-checked read of a collection, as the store's own client reads it.
    QList<StoredDocument> readAsStore(LocalCloud& cloud, const QString& token, const QString& collection)
    {
        // The link asks for its token through a coroutine; this one hands back the given token
        // each time. The query therefore runs as the store, even while the operator is signed in
        // to the window.
        NetworkStoreLink link(QUrl(cloud.origin()), m_http,
                              [token]() -> QCoro::Task<std::optional<QString>> { co_return token; }, Clock::system());
        QuerySpec spec;
        spec.path = collection;
        return awaitTask(link.runQuery(spec));
    }

private slots:
    void initTestCase()
    {
        // Both are written before the test starts the program, so its cloud opens on a folder that
        // already holds the fixture's accounts and stores.
        writeOperatorDeployment();
        Fixture::fillFolder(EmbeddedCloudDatabase::defaultDataFolder(), Clock::system().now());
    }

    void theOperatorSendsToAllAndAnswersATicket()
    {
        RunningApp app;
        QVERIFY(app.start());
        LocalCloud* cloud = app.platform().findService<LocalCloud>();
        QVERIFY(cloud);
        CloudCallClient caller(*cloud);
        const std::optional<CloudCallClient::SignedIn> store = caller.signIn(Fixture::storeUser, Fixture::password);
        QVERIFY(store);
        // The caller chooses the ticket's id, so the test knows beforehand both the page,
        // "/super-admin/support/t_app_1", and the conversation's path,
        // "support_tickets/t_app_1/messages".
        const QJsonObject ticket{{"ticketId", "t_app_1"}, {"messageId", "m1"}, {"subject", "Printer offline"},
                                 {"description", "The KOT printer stopped"}, {"tags", QJsonArray{"printing"}}};
        QCOMPARE(caller.call("createSupportTicket", ticket, store->idToken).status, 200);

        signInAtLogin(app, Fixture::deploymentOperator);
        Router& router = app.router();
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/super-admin"), 20000);
        QQuickView* view = app.view();

        QVERIFY(pressItem(view, QStringLiteral("adminNav_Notifications")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/super-admin/notifications"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shownItem(view, QStringLiteral("notificationTitle")), 10000);
        lingerNarrowed(view, "composer");
        // A look at the history leaves the composer empty again.
        QVERIFY(typeInto(view, QStringLiteral("notificationTitle"), QStringLiteral("Draft")));
        QVERIFY(pressItem(view, QStringLiteral("historyTab")));
        QVERIFY(pressItem(view, QStringLiteral("composeTab")));
        QTRY_COMPARE(shownItem(view, QStringLiteral("notificationTitle"))->property("text").toString(), QString());
        QVERIFY(typeInto(view, QStringLiteral("notificationTitle"), QStringLiteral("Tonight")));
        QVERIFY(typeInto(view, QStringLiteral("notificationMessage"), QStringLiteral("Maintenance at 11")));
        // Scrolled down to the send button, as a person does.
        QQuickItem* composer = shownItem(view, QStringLiteral("composer"));
        QVERIFY(composer);
        // The furthest scroll is the content's height less the visible height: 900 in a view of
        // 600 gives 300. Content of 500 would give -100, which qMax turns into 0.
        composer->setProperty("contentY", qMax(0.0, composer->property("contentHeight").toReal() - composer->height()));
        QVERIFY(pressItem(view, QStringLiteral("sendNotification")));
        // The count the server reports stands at the page's foot.
        QQuickItem* sent = nullptr;
        // The condition is evaluated again on each poll, and the assignment inside it leaves the
        // item found in sent for the next check.
        QTRY_VERIFY_WITH_TIMEOUT((sent = shownItem(view, QStringLiteral("composerSnackBar"))), 20000);
        // Only the start of the text is compared, as the count that follows depends on how many
        // stores the fixture holds.
        QTRY_VERIFY(findIn(sent, QStringLiteral("snackBarText"))->property("text").toString().startsWith(
            QStringLiteral("✅ Notification sent to ")));
        QTRY_VERIFY_WITH_TIMEOUT(shownItem(view, QStringLiteral("historyCard")), 20000);
        lingerNarrowed(view, "history");
        const QList<StoredDocument> copies =
            readAsStore(*cloud, store->idToken, QStringLiteral("users/") + store->uid + QStringLiteral("/notifications"));
        // Exactly one copy: a second would mean that the store was sent the message twice, or that
        // the typed draft went out too.
        QCOMPARE(copies.size(), 1);
        QCOMPARE(copies.first().data.value("title").toString(), QStringLiteral("Tonight"));
        QCOMPARE(copies.first().data.value("read").toBool(), false);

        QVERIFY(pressItem(view, QStringLiteral("adminNav_Support")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/super-admin/support"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shownItem(view, QStringLiteral("adminTicketTile")), 20000);
        lingerNarrowed(view, "inbox");
        // The tile's name does not say which ticket it stands for; the route compared next proves
        // that the store's own was opened.
        QVERIFY(pressItem(view, QStringLiteral("adminTicketTile")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/super-admin/support/t_app_1"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shownItem(view, QStringLiteral("ticketSidebar")), 20000);
        // The title is waited for separately from the sidebar, as the page can stand before the
        // ticket's data has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(shownItem(view, QStringLiteral("adminTicketTitle"))->property("text").toString(),
                                  QStringLiteral("Printer offline"), 20000);
        QVERIFY(typeInto(view, QStringLiteral("chatInput"), QStringLiteral("Restart the printer, please")));
        QVERIFY(pressItem(view, QStringLiteral("chatSend")));
        const QString thread = QStringLiteral("support_tickets/t_app_1/messages");
        // Two messages are the store's opening one and the operator's answer. Each poll is a new
        // read whose result is dropped, so the list is read once more below for its contents.
        QTRY_VERIFY_WITH_TIMEOUT(readAsStore(*cloud, store->idToken, thread).size() == 2, 20000);
        const QList<StoredDocument> messages = readAsStore(*cloud, store->idToken, thread);
        // The answer is found by its sender's role, not by its place, because the query asks for
        // no order. The check against end() has to come before reply is used.
        const auto reply = std::find_if(messages.begin(), messages.end(), [](const StoredDocument& message) {
            return message.data.value("senderRole") == QVariant("admin");
        });
        QVERIFY(reply != messages.end());
        QCOMPARE(reply->data.value("text").toString(), QStringLiteral("Restart the printer, please"));
        QCOMPARE(reply->data.value("senderName").toString(), Fixture::deploymentOperator);
        // The operator's side shows it too, read again at once after the send.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view, QStringLiteral("chatMessages"))
                                     && findItem(view, QStringLiteral("chatMessages"))->property("count").toInt() == 2,
                                 20000);
        lingerNarrowed(view, "ticket");
    }
};

int main(int argc, char* argv[])
{
    // The runner takes the place of QTEST_MAIN here, and what it returns is the program's exit
    // code.
    return runOnNewUserMachine<TestSupportInboxApp>(argc, argv);
}

#include "tst_support_inbox_app.moc"
