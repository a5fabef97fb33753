/*
 * Follows one customer's debt from the running program to the cloud's store, on to a second till
 * and finally into a WhatsApp message. The steps form a single chain and cannot be reordered: the
 * seeded balance of 0 becomes 500 with the credit and 400 with the payment, and that 400 is what
 * the second till and the message must show. The program is driven through its items, while
 * balances are read from the store itself so that a number that is only on screen cannot pass. The
 * second till is an AppContext in the same process with its own link, cache and settings.
 */
#include "account_steps.h"
#include "new_user_machine.h"
#include "quick_items.h"
#include "running_app.h"
#include "till_steps.h"

#include "app/app_context_parts.h"
#include "cloud_database.h"
#include "core/config/remote_config_state.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"
#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "core/widgets/snack_bar_host.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/khata/screens/customer_ledger_model.h"
#include "features/khata/screens/khata_web_screen_model.h"
#include "router/router.h"
#include "server/local_cloud.h"
#include "store/document_store_thread.h"
#include "support/database_test_support.h"
#include "support/fake_sharing.h"
#include "support/fake_signed_in_user.h"
#include "support/memory_key_value_store.h"
#include "support/test_link.h"

#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

const QString email = QStringLiteral("khata.owner@example.com");
const QString password = QStringLiteral("first-pass-1");
const QString customerId = QStringLiteral("customer_live");

// False when the item is not shown, is disabled or has no "clicked" to call, so a button that
// cannot be used fails the step at once.
bool clickShown(QQuickView* view, const QString& name)
{
    QQuickItem* item = shownItem(view, name);
    return item && item->isEnabled() && QMetaObject::invokeMethod(item, "clicked");
}

}  // namespace

// The ledger of a live store on this machine's local cloud, the real program signed in as its
// owner: credit and a payment given from "/khata" land in the store of record and a second till
// reads the new balance; on the customer's page "Link" without a UPI id shows what the cloud's
// "createPaymentLink" answers, and with one opens WhatsApp with the UPI details.
class TestLiveKhata : public QObject
{
    Q_OBJECT

    FakeUrlLauncher* m_urls = nullptr;

    // Reads the document from the cloud's store, past the program's own cache. A missing document
    // gives nullopt, and the callers below use the result without testing it, so the customer has
    // to be seeded first.
    std::optional<QVariantMap> stored(LocalCloud& cloud, const QString& path)
    {
        const std::optional<StoredDocument> document = awaitTask(cloud.store()->getDocument(path));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }

    // Counts the ledger entries under the given path. The base passed in is the store's path and
    // not the customer's, since transactions are kept beside the customers.
    qint64 entries(LocalCloud& cloud, const QString& base)
    {
        QuerySpec all;
        all.path = base + "/transactions";
        return awaitTask(cloud.store()->count(all));
    }

private slots:
    void creditAndPaymentReachTheStoreAndTheSecondTill()
    {
        RunningApp app([this](PlatformRegistry& platform) {
            auto urls = std::make_unique<FakeUrlLauncher>();
            // The plain pointer is taken before the move, because afterwards the registry owns the
            // launcher. It is used only while the app is alive.
            m_urls = urls.get();
            platform.registerPlugin(PluginNames::urlLauncher, std::move(urls));
        });
        QVERIFY(app.start({1280, 900}));
        auto* cloud = app.platform().findService<LocalCloud>();
        QVERIFY(cloud && cloud->isRunning());
        AppContext* context = app.context();
        FirebaseAuthNotifier& auth = context->auth();
        QTRY_COMPARE_WITH_TIMEOUT(app.router().location(), QStringLiteral("/login"), 20000);
        QVERIFY(AccountSteps::registerVerified(auth, cloud->outboxFolder(), email, "Asha Rao", password));
        QTRY_VERIFY_WITH_TIMEOUT(auth.state().firebaseUser.has_value(), 20000);
        const QString uid = auth.state().firebaseUser->uid;
        const QString base = "users/" + uid;
        CommitRequest seed;
        // The store is marked as active and fully set up before the owner signs in again, so that
        // sign-in can lead to the till. The customer starts at 0, which lets later checks use
        // plain totals.
        seed.writes = {WriteOperation::set(base, {{"shopName", "Tea Stall"}, {"ownerUid", uid}, {"status", "active"},
                                                  {"isShopSetupComplete", true}}, {}),
                       WriteOperation::set(base + "/customers/" + customerId,
                                           {{"name", "Ravi Kumar"}, {"phone", "9876500001"}, {"balance", 0.0}}, {})};
        // Both documents travel in one commit, and the wait ensures they are in the store before
        // the sign-in looks for them.
        awaitTask(cloud->store()->commit(seed));
        QString stoppedAt;
        // On failure stoppedAt holds the step that was reached, and it is printed with the
        // message.
        QVERIFY2(AccountSteps::signInAgainToTheTill(app, auth, email, password, stoppedAt), qPrintable("stopped at " + stoppedAt));
        QVERIFY(!context->database().isDemo());
        QQuickView* view = app.view();

        // "/khata" from the sidebar, the customer in the panel.
        QQuickItem* khata = nullptr;
        // The lookup is repeated on each try because the sidebar may not be built yet. The
        // assignment inside the condition keeps the item that was found for the click.
        QTRY_VERIFY_WITH_TIMEOUT((khata = sidebarEntry(view, "Khata Ledger")) != nullptr, 20000);
        QMetaObject::invokeMethod(khata, "clicked");
        QTRY_COMPARE(app.router().location(), QStringLiteral("/khata"));
        QVERIFY(pressItem(view, "customerCard_" + customerId));
        QVERIFY(shownItem(view, "customerPanel"));

        QVERIFY(pressItem(view, "panelGiveUdhaar"));
        QVERIFY(clickShown(view, "udhaarQuick500"));
        QVERIFY(pressItem(view, "giveUdhaar"));
        // Each retry reads the store again, so this waits for the write to arrive there and not
        // merely for the panel to show it.
        QTRY_COMPARE_WITH_TIMEOUT(stored(*cloud, base + "/customers/" + customerId)->value("balance").toDouble(), 500.0, 20000);
        QTRY_VERIFY(!findItem(view, "udhaarAmount"));
        QVERIFY(pressItem(view, "panelReceivePay"));
        QVERIFY(clickShown(view, "paymentQuick100"));
        QVERIFY(pressItem(view, "recordPayment"));
        // The payment is taken off the credit: 500 - 100 = 400.
        QTRY_COMPARE_WITH_TIMEOUT(stored(*cloud, base + "/customers/" + customerId)->value("balance").toDouble(), 400.0, 20000);
        // One entry for the credit and one for the payment. A step that was recorded twice would
        // show up here even if the balance were right.
        QCOMPARE(entries(*cloud, base), qint64(2));
        QTRY_VERIFY(!findItem(view, "paymentAmount"));

        // A second till, a client of its own over a link of its own to the same store.
        QTemporaryDir folder;
        auto link = std::make_shared<TestLink>(cloud->store(), Clock::system());
        // The cache file is in a fresh folder, so this client begins with nothing stored and
        // whatever it knows must have come over its link.
        std::shared_ptr<CloudDatabase> client = CloudDatabase::open(folder.path() + "/cache.sqlite", link, Clock::system());
        MemoryKeyValueStore device;
        AppContext other(AppContext::Parts{Clock::system(), device, DeploymentSettings::load({}), client});
        FakeSignedInUser user;
        user.uid = uid;
        // The second till uses the same uid as user and as chosen store, which points it at the
        // same store. Both are set before its storage is initialized.
        other.activeStore().setSignedInUserSource(&user);
        other.activeStore().setChosenStoreId(uid);
        awaitTask(other.offlineStorage().initialize());
        // Read through the second till's own storage service, so the new balance has to have
        // travelled from the store to this client.
        const std::optional<CustomerModel> seen = awaitTask(other.offlineStorage().getCachedCustomerAsync(customerId));
        QVERIFY(seen);
        QCOMPARE(seen->balance, 400.0);
        // Its ledger page lists the customer with the new balance due.
        other.syncScopeKeys();
        // The page model is created only after the scope keys are synced with the user and store
        // chosen above. Its rows arrive later, hence the waits that follow.
        KhataWebScreenModel secondLedger(other.services());
        QTRY_VERIFY_WITH_TIMEOUT(!secondLedger.shownRows().isEmpty(), 20000);
        QCOMPARE(secondLedger.shownRows().first().id, customerId);
        QTRY_COMPARE_WITH_TIMEOUT(secondLedger.shownRows().first().dueText, QStringLiteral("₹400"), 20000);
        // With a single customer in the store, the total outstanding equals that customer's due of
        // ₹400.
        QTRY_COMPARE_WITH_TIMEOUT(secondLedger.outstandingText(), QStringLiteral("₹400"), 20000);

        // The customer's own page at 700: "Link" asks the cloud, which makes no link here.
        view->resize(700, 900);
        // The panel has to disappear first; only then does pressing the card open the customer's
        // page.
        QTRY_VERIFY(!findItem(view, "khataDetail")->isVisible());
        QVERIFY(pressItem(view, "customerCard_" + customerId));
        QTRY_COMPARE(app.router().location(), "/customer/" + customerId);
        QQuickItem* linkButton = shownItem(view, "linkButton");
        QVERIFY(linkButton);
        auto* page = viewModelAbove<CustomerLedgerModel>(shownItem(view, "customerName"));
        QVERIFY(page);
        QVERIFY(pressItem(view, "linkButton"));
        QTRY_COMPARE_WITH_TIMEOUT(page->snackBar()->text(),
                                  QString("UPI ID not configured. Go to Settings \u2192 Billing to set up."), 20000);
        // The cloud's refusal is shown as a message and nothing is opened. This also makes the
        // count of 1 further down belong to the second press.
        QVERIFY(m_urls->launched.isEmpty());

        // With the store's UPI id the link is made here and WhatsApp opens with its details.
        context->services().get<RemoteConfigState>().storeUpiId = QStringLiteral("tea.stall@okaxis");
        // The same button now takes the other path, because the UPI id was set in the
        // configuration just before.
        QVERIFY(pressItem(view, "linkButton"));
        QTRY_COMPARE_WITH_TIMEOUT(m_urls->launched.size(), 1, 10000);
        const QUrl chat = m_urls->launched.first();
        QCOMPARE(chat.host(), QString("wa.me"));
        // The seeded number 9876500001 has no country code, so 91 is put in front of it:
        // 919876500001.
        QCOMPARE(chat.path(), QString("/919876500001"));
        // The message is percent-encoded inside the address and is decoded fully here, so it can
        // be compared as plain text.
        const QString message = QUrlQuery(chat).queryItemValue("text", QUrl::FullyDecoded);
        QVERIFY2(message.contains("UPI ID: *tea.stall@okaxis*"), qPrintable(message));
        // The amount is the balance left after both entries, and the shop's name is the one seeded
        // at the start.
        QVERIFY2(message.contains("Please pay ₹400 for your visit to Tea Stall"), qPrintable(message));
    }
};

int main(int argc, char* argv[])
{
    return runOnNewUserMachine<TestLiveKhata>(argc, argv);
}
#include "tst_live_khata.moc"
