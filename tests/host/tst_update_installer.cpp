/*
 * Runs UpdateInstaller against real folders in a temporary directory and judges it by its result
 * code and by what is left on disk. Before each test a new root, a new key pair and an old program
 * are set up. The install tests sign a package with writePackage, hand its path and the public key
 * over through options(), then compare files. Where the install must not happen, verifyOldWhole
 * checks that the old program is still in place.
 */
#include "update_installer.h"
#include "update_package.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>
#include "update_files.h"

// The installer: the package verified again just before it is unpacked, every entry kept
// inside the new folder, and the folders swapped by renames so that a refused or failed
// install leaves the old program whole.
class TestUpdateInstaller : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;
    // One pair serves both sides: the secret key signs the package, the public key goes into
    // options(). A package signed from any other pair has to be refused.
    UpdateSignature::KeyPair m_keys;

    QString programFolder() const { return m_root->filePath("Quelmo Direvoridav"); }
    QString packagePath() const { return m_root->filePath("updates/Quelmo Direvoridav_Update.pkg"); }

    UpdateInstaller::Options options() const
    {
        UpdateInstaller::Options given;
        given.package = packagePath();
        given.programFolder = programFolder();
        given.publicKey = QString::fromLatin1(m_keys.publicKey.toBase64());
        // No old program is running here, so there is no exit to wait for.
        given.waitForExitMs = 0;
        return given;
    }

    // The bytes differ from those of programEntries("41"), so a comparison tells which program is
    // in place. The files are closed as the function returns, before a test reads them.
    void installOld()
    {
        QDir().mkpath(programFolder() + "/data");
        QFile program(programFolder() + "/quelmohotels");
        program.open(QIODevice::WriteOnly);
        program.write("old program");
        QFile logic(programFolder() + "/data/libapp.so");
        logic.open(QIODevice::WriteOnly);
        logic.write("old logic");
        QFile settings(programFolder() + "/deployment.json");
        settings.open(QIODevice::WriteOnly);
        settings.write("{\"update\":{\"publicKey\":\"kept\"}}");
    }

    // A failed comparison returns from this helper only: the test is marked failed, but its caller
    // runs on.
    void verifyOldWhole()
    {
        QCOMPARE(fileBytes(programFolder() + "/quelmohotels"), QByteArray("old program"));
        QCOMPARE(fileBytes(programFolder() + "/data/libapp.so"), QByteArray("old logic"));
        // Nothing is left beside the program's folder but the folder and the updates.
        QCOMPARE(QDir(m_root->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"Quelmo Direvoridav", "updates"}));
    }

private slots:
    // Qt Test calls this before every test function and every data row, so no row sees what an
    // earlier one left. The root comes first, as the paths below are built from it.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        m_keys = UpdateSignature::newKeyPair();
        QDir().mkpath(m_root->filePath("updates"));
        installOld();
    }

    void theSwitchesAreRead()
    {
        UpdateInstaller::Options parsed;
        QVERIFY(UpdateInstaller::parse({"/u/p.pkg", "--very-silent", "--suppress-msgboxes", "--no-restart",
                                        "--close-applications", "--restart-applications"}, parsed));
        QCOMPARE(parsed.package, QString("/u/p.pkg"));
        QVERIFY(parsed.closeApplications && parsed.restartApplications);
        UpdateInstaller::Options other;
        // Refused in turn: no package, an unknown switch, two packages.
        QVERIFY(!UpdateInstaller::parse({"--very-silent"}, other));
        QVERIFY(!UpdateInstaller::parse({"/u/p.pkg", "--unknown"}, other));
        QVERIFY(!UpdateInstaller::parse({"/u/p.pkg", "/u/q.pkg"}, other));
    }

    void aGoodPackageReplacesTheProgram()
    {
        QVERIFY(writePackage(packagePath(), programEntries("41"), m_keys.secretKey));
        QCOMPARE(UpdateInstaller::install(options()), UpdateInstaller::installed);
        QCOMPARE(fileBytes(programFolder() + "/quelmohotels"), QByteArray("#!/bin/sh\necho 41\n"));
        QVERIFY(QFileInfo(programFolder() + "/quelmohotels").isExecutable());
        QCOMPARE(fileBytes(programFolder() + "/data/libapp.so"), QByteArray("logic 41"));
        // symLinkTarget gives an absolute path, so the link must lead to the library in the final
        // folder, not to a place used while unpacking.
        QCOMPARE(QFileInfo(programFolder() + "/data/assets").symLinkTarget(),
                 QFileInfo(programFolder() + "/data/libapp.so").canonicalFilePath());
        // This machine's settings stay; the old folder is gone.
        QCOMPARE(fileBytes(programFolder() + "/deployment.json"), QByteArray("{\"update\":{\"publicKey\":\"kept\"}}"));
        QCOMPARE(QDir(m_root->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"Quelmo Direvoridav", "updates"}));
    }

    // Extra entries join an otherwise good, rightly signed package, so only they can cause the
    // refusal.
    void aRefusedPackageLeavesTheOldProgramWhole_data()
    {
        QTest::addColumn<QList<PackageEntry>>("extra");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("result");
        const QList<PackageEntry> none;
        const int refused = UpdateInstaller::refused;
        QTest::newRow("absolute path") << QList<PackageEntry>{{"/tmp/evil", PackageEntry::file, "x"}} << "" << refused;
        // From data, the first ".." reaches the program's folder and the second leaves it.
        QTest::newRow("dot-dot path") << QList<PackageEntry>{{"data/../../evil", PackageEntry::file, "x"}} << "" << refused;
        QTest::newRow("absolute link") << QList<PackageEntry>{{"data/etc", PackageEntry::symlink, "/etc"}} << "" << refused;
        QTest::newRow("link climbing out")
            << QList<PackageEntry>{{"data/up", PackageEntry::symlink, "../../updates"}} << "" << refused;
        // The link points at data itself and so stays inside; the row is about the second entry,
        // whose path runs through it.
        QTest::newRow("write through a link")
            << QList<PackageEntry>{{"data/out", PackageEntry::symlink, "."}, {"data/out/x", PackageEntry::file, "x"}}
            << "" << refused;
        QTest::newRow("hard link out")
            << QList<PackageEntry>{{"data/pw", PackageEntry::hardlink, "../../etc/passwd"}} << "" << refused;
        QTest::newRow("a device or pipe") << QList<PackageEntry>{{"data/pipe", PackageEntry::fifo}} << "" << refused;
        QTest::newRow("no program") << QList<PackageEntry>{} << "no program" << refused;
        QTest::newRow("changed after signing") << none << "changed" << refused;
        QTest::newRow("signed with another key") << none << "other key" << refused;
        QTest::newRow("empty key setting") << none << "no key" << refused;
    }

    void aRefusedPackageLeavesTheOldProgramWhole()
    {
        QFETCH(QList<PackageEntry>, extra);
        QFETCH(QString, damage);
        QFETCH(int, result);
        QList<PackageEntry> entries = damage == "no program" ? QList<PackageEntry>{{"data", PackageEntry::folder}}
                                                            : programEntries("41");
        // Appended last and in order, so a link comes before the file written through it.
        entries.append(extra);
        QVERIFY(writePackage(packagePath(), entries,
                             damage == "other key" ? UpdateSignature::newKeyPair().secretKey : m_keys.secretKey));
        if (damage == "changed") {
            QFile file(packagePath());
            // ReadWrite keeps the signed content, where WriteOnly alone would truncate it.
            file.open(QIODevice::ReadWrite);
            file.seek(600);
            file.write("Z");
        }
        UpdateInstaller::Options given = options();
        if (damage == "no key")
            given.publicKey.clear();
        QCOMPARE(int(UpdateInstaller::install(given)), result);
        verifyOldWhole();
        // This path is outside the temporary root, where verifyOldWhole does not look.
        QVERIFY(!QFile::exists("/tmp/evil"));
    }

    void aSecondInstallerExitsAtOnce()
    {
        QVERIFY(writePackage(packagePath(), programEntries("41"), m_keys.secretKey));
        // Stands for an installer already at work, holding the lock until the test returns. The
        // package is good, so busy can only come from the lock.
        QLockFile first(m_root->filePath("updates/install.lock"));
        QVERIFY(first.tryLock(0));
        QCOMPARE(UpdateInstaller::install(options()), UpdateInstaller::busy);
        verifyOldWhole();
    }
};

QTEST_GUILESS_MAIN(TestUpdateInstaller)
#include "tst_update_installer.moc"
