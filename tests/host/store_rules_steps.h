#pragma once
#include "running_app.h"

#include "server/local_cloud.h"
#include "store/document_store_thread.h"

#include "core/data/app_database.h"
#include "core/data/db/database.h"
#include "core/data/db/database_sync_events.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "support/database_test_support.h"

#include <QSignalSpy>
#include <QTest>

// The signed-in program's own client is judged by the store's rules under the account's token:
// its own tree takes a write; another owner's refuses one, says so, and stays as it was. A
// failure is the test's; the caller ends when QTest::currentTestFailed().
inline void checkTheStoreRulesJudgeTheClient(RunningApp& app, LocalCloud& cloud)
{
    const Database database = app.context()->database().cloudDatabase();
    QVERIFY(database.isValid());
    const QString own = "users/" + app.context()->auth().state().firebaseUser->uid + "/products/chai";
    const std::optional<DatabaseError> ownWrite = errorOf([&] { return database.doc(own).set({{"name", "Masala Chai"}}); });
    QVERIFY2(!ownWrite, ownWrite ? qPrintable(ownWrite->message()) : "");
    QVERIFY(awaitTask(cloud.store()->getDocument(own)).has_value());
    QSignalSpy rejected(database.syncEvents(), &DatabaseSyncEvents::writeRejected);
    const std::optional<DatabaseError> refusal =
        errorOf([&] { return database.doc("users/another-owner/products/chai").set({{"name", "Masala Chai"}}); });
    QVERIFY(refusal && refusal->kind() == DatabaseError::Kind::PermissionDenied);
    QCOMPARE(rejected.size(), 1);
    QVERIFY(!awaitTask(cloud.store()->getDocument("users/another-owner/products/chai")).has_value());
}
