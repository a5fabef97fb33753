/*
 * Checks how deployment settings are built from built-in defaults with a list of JSON files laid
 * over them, and what is then derived from the result. Tests that need files write them to a
 * temporary directory and pass the paths to load(), where a later file wins over an earlier one;
 * others start from load({}) or fromJson() and change single fields. The rest covers values worked
 * out from the settings: the functions address, the local-cloud variant, the outbox page and the
 * operator checks. The settings behave as plain values, so a test can alter its own copy without
 * affecting another.
 */
#include "core/config/deployment_settings.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The file closes when this function returns, so its content is on disk before load() reads it.
// The directory must outlive the use of the path, since QTemporaryDir deletes its content when
// destroyed.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}
}

class TestDeploymentSettings : public QObject
{
    Q_OBJECT
private slots:
    void defaultsPointAtTheLocalCloudWithoutKeys()
    {
        // An empty list of files leaves the built-in defaults. Keys, the staff PIN and operator
        // addresses must be empty there, so that they come only from a deployment's own files.
        const DeploymentSettings settings = DeploymentSettings::load({});
        QVERIFY(settings.cloud.useLocalCloud);
        QCOMPARE(settings.cloud.functionsRegion, QStringLiteral("asia-south1"));
        QVERIFY(settings.cloud.webApiKey.isEmpty());
        QVERIFY(settings.updatePublicKey.isEmpty());
        QVERIFY(settings.defaultStaffPin.isEmpty());
        QVERIFY(settings.operatorEmails.isEmpty());
        QVERIFY(!settings.webAppHost.isEmpty());
        QVERIFY(!settings.supportEmail.isEmpty());
    }

    void overridesApplyInOrderKeyByKey()
    {
        QTemporaryDir dir;
        const QString besideProgram = writeFile(dir, "program.json", R"({
            "cloud": {"useLocalCloud": false, "projectId": "quelmo-prod", "webApiKey": "AIza-program"},
            "merchantUpiId": "shop@upi",
            "operators": {"emails": [" Ops@Quelmo.example ", ""], "primaryOwner": "Owner@Quelmo.example"}
        })");
        const QString userConfig = writeFile(dir, "user.json", R"({
            "cloud": {"webApiKey": "AIza-user"},
            "support": {"phone": "+91 98765 43210"},
            "remoteConfig": {"templatePath": "/srv/quelmo/remote_config_template.json"}
        })");
        // The missing file in the middle is passed over and does not stop the later one from being
        // read.
        const DeploymentSettings settings =
            DeploymentSettings::load({besideProgram, dir.filePath("missing.json"), userConfig});
        QVERIFY(!settings.cloud.useLocalCloud);
        QCOMPARE(settings.cloud.projectId, QStringLiteral("quelmo-prod"));
        // Both files have a "cloud" object, and the merge goes inside it: the later file replaces
        // webApiKey, while projectId from the first file survives.
        QCOMPARE(settings.cloud.webApiKey, QStringLiteral("AIza-user"));
        QCOMPARE(settings.cloud.functionsRegion, QStringLiteral("asia-south1"));   // untouched default
        QCOMPARE(settings.merchantUpiId, QStringLiteral("shop@upi"));
        QCOMPARE(settings.supportPhone, QStringLiteral("+91 98765 43210"));
        QCOMPARE(settings.remoteConfigTemplatePath, QStringLiteral("/srv/quelmo/remote_config_template.json"));
        // Compared with a fresh load instead of a fixed text, so the default address can change
        // without breaking this test.
        QCOMPARE(settings.supportEmail, DeploymentSettings::load({}).supportEmail);
        // Addresses are trimmed and put in lower case, and the blank entry is dropped, so two
        // entries in the file become one.
        QCOMPARE(settings.operatorEmails, QStringList{"ops@quelmo.example"});
        QCOMPARE(settings.primaryOwnerEmail, QStringLiteral("owner@quelmo.example"));
        // Put together from the default region and the project id of the first file, so it also
        // shows that the address follows the merged values.
        QCOMPARE(settings.functionsBaseUrl(), QStringLiteral("https://asia-south1-quelmo-prod.cloudfunctions.net"));
    }

    void unreadableOverrideIsLeftOut()
    {
        QTemporaryDir dir;
        // Two different ways to be unusable: this text breaks off in the middle, while the next is
        // valid JSON but a list instead of an object.
        const QString broken = writeFile(dir, "broken.json", "{ \"merchantUpiId\": ");
        const QString list = writeFile(dir, "list.json", "[1, 2]");
        // One line for each bad file, because an expected message is used up by one match. They
        // must stand before load(), and the test fails if either warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be read"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be read"));
        const DeploymentSettings settings = DeploymentSettings::load({broken, list});
        QCOMPARE(settings.merchantUpiId, QString());
        QCOMPARE(settings.cloud.functionsRegion, QStringLiteral("asia-south1"));
    }

    void functionsHostWhenSetIsUsedAsIs()
    {
        DeploymentSettings settings = DeploymentSettings::load({});
        // A host set here takes the place of the address otherwise built from region and project
        // id.
        settings.cloud.functionsHost = "http://127.0.0.1:4321";
        QCOMPARE(settings.functionsBaseUrl(), QStringLiteral("http://127.0.0.1:4321"));
    }

    void theLocalCloudServesTheWebAppAtItsOwnAddress()
    {
        DeploymentSettings settings = DeploymentSettings::load({});
        const QString hosted = settings.webAppHost;
        settings.cloud.identityHost = "https://identity.example";
        // The web app host is replaced although it already had a default, while an identity host
        // that was set is kept. The storage host, not touched by this test, takes the local
        // origin.
        const DeploymentSettings local = settings.withLocalCloud("http://127.0.0.1:4321", "local-key", "local-bucket");
        QCOMPARE(local.webAppHost, QStringLiteral("http://127.0.0.1:4321"));
        QCOMPARE(local.cloud.identityHost, QStringLiteral("https://identity.example"));   // set: kept
        QCOMPARE(local.cloud.storageHost, QStringLiteral("http://127.0.0.1:4321"));
        QCOMPARE(settings.webAppHost, hosted);   // the deployment's own settings stay as they were
    }

    void theMailServerComesFromTheFile()
    {
        QTemporaryDir dir;
        // The spaces around the host and the capitals in "TLS" are deliberate: the host must come
        // out trimmed and the mode in lower case.
        const QString file = writeFile(dir, "mail.json", R"({
            "mail": {"host": " smtp.example.in ", "port": 465, "tls": "TLS", "user": "owner@example.in",
                     "password": "app-pass-1"}
        })");
        const DeploymentSettings settings = DeploymentSettings::load({file});
        QCOMPARE(settings.mail.host, QStringLiteral("smtp.example.in"));
        QCOMPARE(settings.mail.port, 465);
        QCOMPARE(settings.mail.tls, QStringLiteral("tls"));
        QCOMPARE(settings.mail.user, QStringLiteral("owner@example.in"));
        QCOMPARE(settings.mail.password, QStringLiteral("app-pass-1"));
        const DeploymentSettings none = DeploymentSettings::load({});
        QVERIFY(none.mail.host.isEmpty());
        // Without a "mail" block the port and mode still have usable defaults, so an empty host is
        // what shows that no mail server is set.
        QCOMPARE(none.mail.port, 587);
        QCOMPARE(none.mail.tls, QStringLiteral("starttls"));
    }

    void theOutboxPageIsNamedOnlyWhereMailWaits_data()
    {
        QTest::addColumn<QString>("cloudOrigin");
        QTest::addColumn<bool>("useLocalCloud");
        QTest::addColumn<QString>("mailHost");
        QTest::addColumn<QString>("outbox");
        // The outbox page exists only in this row: a local cloud at this machine's own address and
        // no mail server to send through.
        QTest::newRow("the local cloud, no mail server")
            << "http://127.0.0.1:4321" << true << "" << "http://127.0.0.1:4321/__/outbox";
        QTest::newRow("a mail server set") << "http://127.0.0.1:4321" << true << "smtp.example.in" << "";
        // Also a local cloud without a mail server, but its origin is another machine's address,
        // so no page is named.
        QTest::newRow("a joined machine's store") << "https://192.168.1.20:4321" << true << "" << "";
        QTest::newRow("the hosted cloud") << "" << false << "" << "";
    }

    void theOutboxPageIsNamedOnlyWhereMailWaits()
    {
        QFETCH(QString, cloudOrigin);
        QFETCH(bool, useLocalCloud);
        QFETCH(QString, mailHost);
        QFETCH(QString, outbox);
        DeploymentSettings settings = DeploymentSettings::load({});
        settings.cloud.useLocalCloud = useLocalCloud;
        settings.mail.host = mailHost;
        // The hosted row has no origin and must skip this step, which would point it at a local
        // cloud. The mail host is set beforehand, so the copy returned here has to carry it over.
        if (!cloudOrigin.isEmpty())
            settings = settings.withLocalCloud(cloudOrigin, "local-key", "local-bucket");
        QCOMPARE(settings.outboxPageUrl(), outbox);
    }

    void operatorChecks_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("isOperator");
        QTest::addColumn<bool>("isPrimary");
        QTest::newRow("listed") << "ops@quelmo.example" << true << false;
        QTest::newRow("listed, other case and spaces") << "  OPS@quelmo.EXAMPLE " << true << false;
        // The primary owner counts as an operator without being in the list of emails; the reverse
        // does not hold, as the first row shows.
        QTest::newRow("primary owner") << "Owner@quelmo.example" << true << true;
        QTest::newRow("someone else") << "cashier@shop.example" << false << false;
        QTest::newRow("no address") << "" << false << false;
    }
    void operatorChecks()
    {
        QFETCH(QString, email);
        QFETCH(bool, isOperator);
        QFETCH(bool, isPrimary);
        QJsonObject json = DeploymentSettings::defaultsJson();
        // Replaces the whole "operators" object of the defaults. Going through fromJson() tests
        // the checks without any files.
        json.insert("operators", QJsonObject{{"emails", QJsonArray{"ops@quelmo.example"}},
                                             {"primaryOwner", "owner@quelmo.example"}});
        const DeploymentSettings settings = DeploymentSettings::fromJson(json);
        QCOMPARE(settings.isOperator(email), isOperator);
        QCOMPARE(settings.isPrimaryOwner(email), isPrimary);
    }

    void noPrimaryOwnerMatchesNobody()
    {
        const DeploymentSettings settings = DeploymentSettings::load({});
        // The default primary owner is empty, so a bare comparison would match an empty address.
        // Blank input must be refused before comparing, and the operator check does the same for a
        // single space.
        QVERIFY(!settings.isPrimaryOwner(""));
        QVERIFY(!settings.isOperator(" "));
    }
};

QTEST_GUILESS_MAIN(TestDeploymentSettings)
#include "tst_deployment_settings.moc"
