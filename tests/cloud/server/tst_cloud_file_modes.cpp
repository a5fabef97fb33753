/*
 * Makes a cloud write each kind of file it keeps, then checks that group and others have no rights
 * on the files or their folders. A sign-up fills the accounts, a function call leaves a mail in
 * the outbox and a direct commit writes to the store.
 */
#include "server/local_cloud.h"
#include "store/document_store_thread.h"

#include "support/cloud_call_client.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// What the local cloud keeps on disk (accounts, the store of record, the mails it would send)
// is readable and writable by the program's user only, its folders too.
class TestCloudFileModes : public QObject
{
    Q_OBJECT

private slots:
    void keptForTheProgramsUserOnly()
    {
        FakeClock clock;
        QTemporaryDir folder;
        LocalCloud cloud({folder.path(), 0, QStringLiteral("asia-south1")}, clock);
        cloud.start();
        CloudCallClient client(cloud);
        client.signUp(QStringLiteral("modes@example.com"));
        // No mail server is set, so the mail this call causes stays in the outbox as a file.
        QCOMPARE(client.call(QStringLiteral("sendRegistrationOTP"), {{"email", "modes@example.com"}}).status, 200);
        const CommitRequest sale{QString(), {WriteOperation::set("users/s1/bills/b1", {{"total", 10.0}}, {})}, {}};
        awaitTask(cloud.store()->commit(sale));

        const QDir kept(cloud.folder());
        const QDir outbox(cloud.outboxFolder());
        QStringList paths{cloud.folder(), kept.filePath("store.sqlite"), kept.filePath("identity.sqlite"),
                          cloud.outboxFolder()};
        for (const QString& name : outbox.entryList(QDir::Files))
            paths.append(outbox.filePath(name));
        // Four paths are fixed, so a fifth means that at least one mail was found; with an empty
        // outbox the check of the mails would pass without testing anything.
        QVERIFY(paths.size() > 4);
        // SQLite's side files hold data as well. They are added after the count so that they
        // cannot stand in for a mail, and while the cloud runs, since SQLite normally removes them
        // when the last connection closes.
        for (const QString& name : kept.entryList({"*.sqlite-wal", "*.sqlite-shm"}, QDir::Files))
            paths.append(kept.filePath(name));
        // Mode 0600 on a file and 0700 on a folder share no bit with this mask; 0644 would fail on
        // the two read bits.
        constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                              QFile::WriteOther | QFile::ExeOther;
        for (const QString& path : paths) {
            const QFileInfo info(path);
            QVERIFY2(info.exists(), qPrintable(path));
            QVERIFY2(!(info.permissions() & others), qPrintable(path));
            QVERIFY2(info.permissions() & QFile::ReadOwner, qPrintable(path));
        }
    }
};

QTEST_GUILESS_MAIN(TestCloudFileModes)
#include "tst_cloud_file_modes.moc"
