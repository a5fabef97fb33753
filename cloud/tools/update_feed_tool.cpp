/*
 * Runs one feed command per process: main() picks it by the first argument and the exact argument
 * count, and the chosen function's return value becomes the exit code, 0 for success or 1 through
 * fail(). Results go to stdout and reasons for failure to stderr, so a script can capture the
 * output on its own. The commands share no state in memory and are linked by files: sign reads the
 * key file that new-key writes, and publish reads a manifest such as the manifest command writes.
 */
#include "server/local_cloud.h"
#include "storage/update_feed.h"

#include "core/config/build_info.h"
#include "core/config/deployment_settings.h"
#include "core/services/update/update_signature.h"
#include "core/utils/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

// The update feed's tool, which scripts/package runs:
//   quelmohotels-feed new-key KEYFILE                    a key pair; the public key is printed
//   quelmohotels-feed sign KEYFILE PACKAGE               appends the package's signature
//   quelmohotels-feed version                            this build's "<version>+<build>"
//   quelmohotels-feed manifest VERSION BUILD CHANGELOG FORCE FILE   writes the manifest (FORCE: true or false)
//   quelmohotels-feed publish DATA_FOLDER PACKAGE MANIFEST
//       stores both under "downloads/<platform>/" of that data folder's local cloud
namespace {

int fail(const QString& message)
{
    QTextStream(stderr) << message << '\n';
    return 1;
}

// Empty stands both for a file that cannot be opened and for text that is not Base64, so the
// caller needs only one check. The trim matters: newKey() ends the key with a newline, which the
// strict decoding would refuse.
QByteArray readSecretKey(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QByteArray::fromBase64(file.readAll().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
}

int newKey(const QString& path)
{
    // This check gives the clear message; NewOnly in the open below still refuses a file that
    // appears in between, so an existing key is not overwritten.
    if (QFile::exists(path))
        return fail(QStringLiteral("%1 exists already; a new key is written only to a new file").arg(path));
    const UpdateSignature::KeyPair pair = UpdateSignature::newKeyPair();
    QFile file(path);
    // Owner-only before the key is in it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(pair.secretKey.toBase64() + '\n') < 0)
        return fail(QStringLiteral("%1 cannot be written").arg(path));
    QTextStream(stdout) << pair.publicKey.toBase64() << '\n';
    return 0;
}

int sign(const QString& keyPath, const QString& package)
{
    const QByteArray key = readSecretKey(keyPath);
    if (key.isEmpty())
        return fail(QStringLiteral("%1 holds no secret key").arg(keyPath));
    if (!UpdateSignature::signFile(package, key))
        return fail(QStringLiteral("%1 cannot be signed").arg(package));
    return 0;
}

// `fields` holds the arguments after the command word: version, build, changelog, force, file. The
// indexes are not checked here, so the caller must pass all five.
int writeManifest(const QStringList& fields)
{
    bool ok = false;
    // `ok` tells a real 0 from text that does not parse: "12a" and "1.5" clear it, while "-3"
    // parses and is refused by the sign test.
    const qint64 build = fields[1].toLongLong(&ok);
    if (!ok || build < 0)
        return fail(QStringLiteral("The build must be a whole number: ") + fields[1]);
    // Only the exact text "true" sets forceUpdate; "True" or "1" writes false.
    const QJsonObject manifest{{"version", fields[0]},
                               {"buildNumber", build},
                               {"changelog", fields[2]},
                               {"forceUpdate", fields[3] == QLatin1String("true")}};
    QFile file(fields[4]);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QJsonDocument(manifest).toJson()) < 0)
        return fail(QStringLiteral("%1 cannot be written").arg(fields[4]));
    return 0;
}

// The manifest and the port are checked before UpdateFeed::publish() is called, so bad input there
// ends the command before anything is stored.
int publish(const QString& dataFolder, const QString& package, const QString& manifestPath)
{
    QFile manifestFile(manifestPath);
    if (!manifestFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1 cannot be read").arg(manifestPath));
    // Broken JSON gives a null document, so the isObject() test refuses it just as it refuses an
    // array.
    const QJsonDocument manifest = QJsonDocument::fromJson(manifestFile.readAll());
    if (!manifest.isObject())
        return fail(QStringLiteral("%1 is not a JSON object").arg(manifestPath));
    const QString cloudFolder = QDir(dataFolder).filePath(QStringLiteral("local_cloud"));
    QFile portFile(LocalCloud::portFilePath(cloudFolder));
    bool ok = false;
    // `ok` stays false when the port file cannot be opened, so a missing file and an unreadable
    // number end in the same message. The upper limit is needed because toUInt() accepts 70000.
    const uint port = portFile.open(QIODevice::ReadOnly) ? portFile.readAll().trimmed().toUInt(&ok) : 0;
    if (!ok || port == 0 || port > 65535)
        return fail(QStringLiteral("The local cloud in %1 has not chosen its port yet: start the program on it once")
                        .arg(dataFolder));
    const DeploymentSettings& deployment = DeploymentSettings::standard();
    // Without a configured bucket the name comes from the project: the id "demo" gives
    // "demo.appspot.com".
    const QString bucket = deployment.cloud.storageBucket.isEmpty()
                               ? deployment.cloud.projectId + QStringLiteral(".appspot.com")
                               : deployment.cloud.storageBucket;
    try {
        const QJsonObject stored =
            UpdateFeed::publish(QDir(cloudFolder).filePath(QStringLiteral("storage")), bucket,
                                QStringLiteral("http://127.0.0.1:%1").arg(port), package, manifest.object(), Clock::system());
        QTextStream(stdout) << QJsonDocument(stored).toJson(QJsonDocument::Compact) << '\n';
    } catch (const std::exception& error) {
        return fail(QString::fromUtf8(error.what()));
    }
    return 0;
}

}

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QString::fromUtf8(BuildInfo::productName));
    QCoreApplication::setOrganizationName(QString::fromUtf8(BuildInfo::internalName));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // value(0) is empty when no argument was given, so that case falls through to the usage
    // message.
    const QString command = arguments.value(0);
    if (command == QLatin1String("new-key") && arguments.size() == 2)
        return newKey(arguments[1]);
    if (command == QLatin1String("sign") && arguments.size() == 3)
        return sign(arguments[1], arguments[2]);
    if (command == QLatin1String("version") && arguments.size() == 1) {
        QTextStream(stdout) << BuildInfo::versionFull << '\n';
        return 0;
    }
    // The six arguments include the command word; mid(1) drops it and leaves the five that
    // writeManifest() indexes.
    if (command == QLatin1String("manifest") && arguments.size() == 6)
        return writeManifest(arguments.mid(1));
    if (command == QLatin1String("publish") && arguments.size() == 4)
        return publish(arguments[1], arguments[2], arguments[3]);
    return fail(QStringLiteral("usage: quelmohotels-feed new-key KEYFILE | sign KEYFILE PACKAGE | version | "
                               "manifest VERSION BUILD CHANGELOG FORCE FILE | publish DATA_FOLDER PACKAGE MANIFEST"));
}
