/*
 * Runs the mail path of a local cloud end to end: REST calls create an account and ask for its
 * verification link, and the mail comes out at an SMTP sink on loopback or as a file in the outbox
 * folder. A test that uses a sink declares it before its cloud, so the sink is still there when
 * the cloud is destroyed. The mail is polled for, since the REST answer alone does not show that
 * it has gone out. Two tests also capture the log through a shared list, which they clear before
 * they install the handler.
 */
#include "network_http_client.h"
#include "server/local_cloud.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/network_address.h"
#include "support/smtp_sink.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Given to the cloud as its sign-in password and later searched for in the captured log, so it
// must be a text that no log line holds by chance.
const QString sinkPassword = QStringLiteral("sink-pass-7Qx");

// A global because a Qt message handler is a plain function and can carry no captured state.
QStringList printedLines;

// Stores the line and passes it to no other handler, so nothing reaches the test's own log until
// the previous handler is back. The message type is ignored: debug lines and warnings are searched
// alike.
void keepPrintedLine(QtMsgType, const QMessageLogContext&, const QString& line)
{
    printedLines.append(line);
}

// A local cloud whose mail goes to the sink, or stays in its outbox without one.
struct MailCloud
{
    // The order of these members matters: the cloud is built from the folder and the clock, so
    // both come before it, and it is destroyed before them.
    FakeClock clock;
    QTemporaryDir dataFolder;
    LocalCloud cloud;
    NetworkHttpClient http;

    // Options not named here keep their defaults. The cloud is started in the body, so its origin
    // can be used as soon as the constructor returns.
    explicit MailCloud(MailServer server)
        : cloud(LocalCloud::Options{.dataFolder = dataFolder.path(),
                                    .functionsRegion = QStringLiteral("asia-south1"),
                                    .mailServer = std::move(server)},
                clock)
    {
        cloud.start();
    }

    // Blocks until the answer is in and returns its JSON object; "signUp" posts to
    // /v1/accounts:signUp. The status is not looked at, and a body that is no JSON object gives an
    // empty one, so a failed call shows up later as a mail that does not come.
    QJsonObject rest(const QString& operation, const QJsonObject& body)
    {
        const HttpRequest request{QUrl(cloud.origin() + "/v1/accounts:" + operation + "?key=" + cloud.webApiKey())};
        return QJsonDocument::fromJson(awaitTask(http.postJson(request, body)).body).object();
    }
    // A new account asks for its verification link.
    void askForTheLink(const QString& email)
    {
        // The second call needs the token from this answer: it tells the cloud which account the
        // link is for.
        const QJsonObject account = rest("signUp", {{"email", email}, {"password", "secret-1"}, {"returnSecureToken", true}});
        rest("sendOobCode", {{"requestType", "VERIFY_EMAIL"}, {"idToken", account.value("idToken").toString()}});
    }
    // Reads the folder anew at each call, which lets the tests poll it; a folder that does not
    // exist yet gives an empty list.
    QStringList keptMail() const { return QDir(cloud.outboxFolder()).entryList({"*.eml"}, QDir::Files); }
};

// The same address serves as sign-in name and as sender, and the first test compares both with
// what the sink got.
MailServer sinkServer(const SmtpSink& sink)
{
    return {QStringLiteral("127.0.0.1"), sink.port(), MailServer::Security::none, QStringLiteral("owner@spice.in"),
            sinkPassword, QStringLiteral("owner@spice.in")};
}

QString verificationLink(const QString& mail)
{
    return QRegularExpression(QStringLiteral("(https?://\\S+/__/auth/action\\?\\S+)")).match(mail).captured(1);
}

}

// E-mail of the local cloud through a mail server the deployment names, against a sink on
// loopback, and without one in the outbox; the links name where they open.
class TestMailDelivery : public QObject
{
    Q_OBJECT
private slots:
    void aNamedServerCarriesTheVerificationLink()
    {
        SmtpSink sink;
        MailCloud s(sinkServer(sink));
        printedLines.clear();
        // Installed after the cloud has started, so only lines printed from here on are captured.
        const QtMessageHandler previous = qInstallMessageHandler(keepPrintedLine);
        s.askForTheLink(QStringLiteral("asha@spice.in"));
        QTRY_VERIFY_WITH_TIMEOUT(!sink.lastTo(QStringLiteral("asha@spice.in")).isEmpty(), 10000);
        qInstallMessageHandler(previous);

        const SmtpSink::Received& mail = sink.received().last();
        QCOMPARE(mail.from, QStringLiteral("owner@spice.in"));
        // The sign-in is an empty identity, a NUL, the user name, a NUL and the password. The
        // length is given because the text begins with a NUL, at which a plain C string would end:
        // 14 characters of address and two NULs make 16.
        QCOMPARE(mail.signIn, QByteArray("\0owner@spice.in\0", 16) + sinkPassword.toUtf8());
        const QString text = QString::fromUtf8(mail.message);
        QVERIFY(text.contains(QStringLiteral("Subject: Verify your email")));
        // The network was not opened here, so the link carries the loopback origin, and the mail
        // has to say that it works on this machine only.
        QVERIFY(verificationLink(text).startsWith(s.cloud.origin() + "/__/auth/action?mode=verifyEmail"));
        QVERIFY(text.contains(QStringLiteral("The link opens on this machine only.")));
        // Sent, so nothing waits in the outbox; the password is in no line printed.
        QVERIFY(s.keptMail().isEmpty());
        QVERIFY(s.cloud.sendsMail());
        QVERIFY(!printedLines.join('\n').contains(sinkPassword));
    }

    void aRefusedMailIsKeptInTheOutbox()
    {
        SmtpSink sink;
        // Set before the link is asked for, so the first attempt already meets the refusal.
        sink.refuseRecipients(true);
        MailCloud s(sinkServer(sink));
        printedLines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepPrintedLine);
        s.askForTheLink(QStringLiteral("ravi@spice.in"));
        QTRY_COMPARE_WITH_TIMEOUT(s.keptMail().size(), 1, 10000);
        qInstallMessageHandler(previous);
        // The file in the outbox is then the only copy: the sink took nothing.
        QVERIFY(sink.received().isEmpty());
        const QString printed = printedLines.join('\n');
        // The server's own reply has to be in the log, since it tells the owner why the mail
        // stayed behind.
        QVERIFY2(printed.contains(QStringLiteral("550 no relay")), qPrintable(printed));
        QVERIFY(!printed.contains(sinkPassword));
    }

    void withTheStoreOpenTheLinkNamesItsNetworkAddress()
    {
        const QString address = networkAddressOfThisMachine();
        if (address.isEmpty())
            QSKIP("This machine has no network address besides loopback");
        SmtpSink sink;
        MailCloud s(sinkServer(sink));
        // Opened before the link is asked for, because the link is expected to name the address in
        // force when the mail is written.
        s.cloud.openToNetwork(address);
        s.askForTheLink(QStringLiteral("meera@spice.in"));
        QTRY_VERIFY_WITH_TIMEOUT(!sink.lastTo(QStringLiteral("meera@spice.in")).isEmpty(), 10000);
        const QString text = sink.lastTo(QStringLiteral("meera@spice.in"));
        // The secure origin is expected and not the plain-HTTP guest one, as the link leads to an
        // account action.
        QVERIFY2(verificationLink(text).startsWith(s.cloud.networkFace()->secureOrigin() + "/__/auth/action?"),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("this machine only")));
        s.cloud.closeToNetwork();
    }

    void withoutAServerTheOutboxPageListsTheMail()
    {
        // An empty server means no delivery, which sendsMail() reports.
        MailCloud s({});
        QVERIFY(!s.cloud.sendsMail());
        s.askForTheLink(QStringLiteral("nila@spice.in"));
        QTRY_COMPARE_WITH_TIMEOUT(s.keptMail().size(), 1, 10000);

        const HttpResponse page = awaitTask(s.http.get(HttpRequest{QUrl(s.cloud.origin() + "/__/outbox")}));
        QCOMPARE(page.status, 200);
        const QString html = QString::fromUtf8(page.body);
        QVERIFY(html.contains(QStringLiteral("<h1>Outbox</h1>")));
        QVERIFY(html.contains(QStringLiteral("No mail server is set")));
        QVERIFY(html.contains(QStringLiteral("E-mail: Verify your email to nila@spice.in")));
        // The comparison ends before any further query parameter, so it does not depend on how an
        // ampersand is escaped in the page.
        QVERIFY(html.contains(QStringLiteral("<a href=\"") + s.cloud.origin() + QStringLiteral("/__/auth/action?mode=verifyEmail")));
        QVERIFY(html.contains(QStringLiteral("The link opens on this machine only.")));
    }

    void theOutboxPageIsNotServedToTheNetwork()
    {
        const QString address = networkAddressOfThisMachine();
        if (address.isEmpty())
            QSKIP("This machine has no network address besides loopback");
        MailCloud s({});
        s.cloud.openToNetwork(address);
        const QUrl guests(s.cloud.networkFace()->guestOrigin() + "/__/outbox");
        // Any status but 200 passes; the test does not settle which refusal the guest face gives.
        QCOMPARE(awaitTask(s.http.get(HttpRequest{guests})).status == 200, false);
        s.cloud.closeToNetwork();
    }
};

QTEST_GUILESS_MAIN(TestMailDelivery)
#include "tst_mail_delivery.moc"
