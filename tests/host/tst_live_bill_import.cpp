/*
 * Imports a small CSV file through the real history page and checks the outcome twice, on the page
 * and in the cloud's own store. The order matters: the owner is registered, the store is filled
 * with a copy of the demo data, and only then does the owner sign in again to reach the till. A
 * fake file picker supplies the file, so the click on the import button needs no dialog. The final
 * query goes straight to the cloud's store, which shows that the bills left the program.
 */
#include "account_steps.h"
#include "new_user_machine.h"
#include "quick_items.h"
#include "running_app.h"

#include "core/data/app_database.h"
#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/billing/screens/bills_history_screen_model.h"
#include "router/router.h"
#include "server/local_cloud.h"
#include "store/document_store_thread.h"
#include "support/database_test_support.h"
#include "support/demo_store_copy.h"
#include "support/fake_files.h"

#include <QQuickItem>
#include <QTest>

namespace {

const QString importOwner = QStringLiteral("import.owner@example.com");
const QString importPassword = QStringLiteral("first-pass-1");

}  // namespace

// A CSV import on a live store of this machine's local cloud, the real program signed in as
// its owner: "Import CSV" on the history page puts the file's sales into the store of record,
// marked as imported, and the page counts them.
class TestLiveBillImport : public QObject
{
    Q_OBJECT
private slots:
    void importLandsInTheStoreOfRecord()
    {
        RunningApp app([](PlatformRegistry& platform) {
            // Replaces the file picker during start-up, before the page asks for one. The registry
            // takes ownership, so the answer is set before the move.
            auto files = std::make_unique<FakeFilePicker>();
            // Three data rows with a purpose each: a plain date, a date with a time and another
            // payment name, and an amount of zero that has to be refused.
            files->picked = PickedFile{"past.csv", "Date,Amount,Payment\n2024-03-05,1200,cash\n2024-03-06 14:30,80,Card\n"
                                                   "2024-03-07,0,cash\n"};
            platform.registerPlugin(PluginNames::fileSelector, std::move(files));
        });
        QVERIFY(app.start({1280, 800}));
        auto* cloud = app.platform().findService<LocalCloud>();
        QVERIFY(cloud && cloud->isRunning());
        Router& router = app.router();
        FirebaseAuthNotifier& auth = app.context()->auth();
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 20000);
        QVERIFY(AccountSteps::registerVerified(auth, cloud->outboxFolder(), importOwner, "Asha Rao", importPassword));
        QTRY_VERIFY_WITH_TIMEOUT(auth.state().firebaseUser.has_value(), 20000);
        const QString uid = auth.state().firebaseUser->uid;
        // Filled before the second sign-in, so the account already has a store when the till
        // opens. A result of zero would mean that nothing was copied.
        QVERIFY(awaitTask(DemoStoreCopy::copyInto(*cloud->store(), uid, Clock::system().now())) > 0);
        QString stoppedAt;
        QVERIFY2(AccountSteps::signInAgainToTheTill(app, auth, importOwner, importPassword, stoppedAt),
                 qPrintable("stopped at " + stoppedAt));
        QQuickView* view = app.view();
        // Guards the meaning of the test: an import into the demo database would never reach the
        // store queried below.
        QVERIFY(!app.context()->database().isDemo());

        router.go(QStringLiteral("/bills"));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view, "historyList"), 10000);
        auto* history = viewModelAbove<BillsHistoryScreenModel>(findItem(view, "historyList"));
        QVERIFY(history);
        QTRY_VERIFY_WITH_TIMEOUT(history->canImport(), 20000);
        // Waiting for zero first shows that the copied bills are not counted as imports, so the 2
        // expected later comes from this file alone.
        QTRY_COMPARE_WITH_TIMEOUT(history->csvImportedText(), QString("CSV imported: 0"), 20000);
        QQuickItem* import = shownItem(view, "importCsvButton");
        QVERIFY(import && import->isEnabled());
        QMetaObject::invokeMethod(import, "clicked");
        QTRY_COMPARE_WITH_TIMEOUT(history->csvImportedText(), QString("CSV imported: 2"), 30000);
        // Rows are counted with the header as row 1, so the third data row, the one with amount 0,
        // is reported as row 4.
        QCOMPARE(history->snackBar()->text(),
                 QString("2 bills imported. 1 rows skipped. Row 4: date must be YYYY-MM-DD and amount must be greater than zero."));

        QuerySpec imported;
        imported.path = "users/" + uid + "/bills";
        // The filter on the import mark leaves out the copied demo bills, which share this
        // collection.
        imported.filters = {FieldFilter{FieldPath(QStringLiteral("importSource")), FilterOperator::IsEqualTo, QStringLiteral("csv")}};
        const QList<StoredDocument> stored = awaitTask(cloud->store()->runQuery(imported));
        QCOMPARE(stored.size(), 2);
        QStringList methods;
        for (const StoredDocument& bill : stored)
            methods << bill.data.value("paymentMethod").toString();
        // The query sets no order, so the methods are sorted before comparing. The file's "cash"
        // stays as it is, and its "Card" is stored as "upi".
        methods.sort();
        QCOMPARE(methods, (QStringList{"cash", "upi"}));
    }
};

int main(int argc, char* argv[])
{
    return runOnNewUserMachine<TestLiveBillImport>(argc, argv);
}

#include "tst_live_bill_import.moc"
