#pragma once
#include "core/services/update/update_signature.h"
#include "core/services/update/windows_update_service.h"
#include "storage/object_storage.h"
#include "storage/update_feed.h"
#include "support/cloud_function_test_setup.h"
#include "support/database_test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>

// A local cloud on loopback whose storage holds an update feed, a throwaway key pair, and the
// updater's folders in a temporary place; what the updater starts is recorded, not run.
struct UpdateFeedFixture
{
    struct Started
    {
        QString program;
        QStringList arguments;
    };

    explicit UpdateFeedFixture(Clock& clock) : clock(clock), cloud(clock)
    {
        cloud.cloud.start();
        // Answered once the server's thread has opened its storage: the feed's writer opens the
        // same files only after that, as it does beside a running program.
        const HttpRequest probe{WindowsUpdateService::manifestUrl(origin(), cloud.cloud.storageBucket())};
        awaitTask(http.get(probe));
        keys = UpdateSignature::newKeyPair();
        publicKey = QString::fromLatin1(keys.publicKey.toBase64());
        feedKey = publicKey;
    }

    QString storageFolder() const { return QDir(cloud.cloud.folder()).filePath(QStringLiteral("storage")); }
    QString updatesFolder() const { return folder.filePath(QStringLiteral("updates")); }
    QString origin() const { return cloud.cloud.origin(); }

    // A package of `size` random bytes signed with the fixture's key (or `secretKey`).
    QString makePackage(qint64 size = 300 * 1024, QByteArray secretKey = {})
    {
        const QString path = folder.filePath(QStringLiteral("built/package-%1.pkg").arg(++packages));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator::global()->generate(bytes.begin(), bytes.end());
        file.write(bytes);
        file.close();
        UpdateSignature::signFile(path, secretKey.isEmpty() ? keys.secretKey : secretKey);
        return path;
    }

    // Publishes the package with a manifest of that build; answers the manifest stored.
    QJsonObject publish(const QString& package, qint64 build, QJsonObject extra = {})
    {
        extra.insert(QStringLiteral("version"), QStringLiteral("2.1.%1").arg(build));
        extra.insert(QStringLiteral("buildNumber"), build);
        return UpdateFeed::publish(storageFolder(), cloud.cloud.storageBucket(), origin(), package, extra, clock);
    }

    // Puts a manifest of any shape in place, as the feed's writer could.
    void putManifest(const QByteArray& body)
    {
        ObjectStorage storage(storageFolder(), clock);
        storage.put(cloud.cloud.storageBucket(), UpdateFeed::manifestObjectName(), body, QStringLiteral("application/json"),
                    {}, {});
    }

    std::unique_ptr<WindowsUpdateService> service(const QString& productVersion = QStringLiteral("2.0.32+32"),
                                                  QString executable = {})
    {
        WindowsUpdateService::Setup setup;
        setup.http = &http;
        setup.clock = &clock;
        setup.updatesFolder = updatesFolder();
        setup.executablePath = executable.isEmpty() ? folder.filePath(QStringLiteral("app/quelmohotels")) : executable;
        setup.productVersion = productVersion;
        setup.feed = [this] {
            return WindowsUpdateService::Feed{WindowsUpdateService::manifestUrl(origin(), cloud.cloud.storageBucket()),
                                              feedKey, origin()};
        };
        setup.startDetached = [this](const QString& program, const QStringList& arguments) {
            started.append({program, arguments});
            return true;
        };
        setup.exit = [this](int code) { exitCodes.append(code); };
        setup.processId = 4242;
        return std::make_unique<WindowsUpdateService>(std::move(setup));
    }

    Clock& clock;
    QTemporaryDir folder;
    LocalCloudFixture cloud;
    CountingHttpClient http;
    UpdateSignature::KeyPair keys;
    QString publicKey;
    QString feedKey;   // the deployment setting the updater verifies with
    QList<Started> started;
    QList<int> exitCodes;
    int packages = 0;
};
