/*
 * Sends handwritten HTTP requests to one running cloud and compares the status and message of its
 * answers. The first table varies content type and Origin on the loopback port; the second hides
 * credentials at various depths in a body sent to the guest port of the network face. Both tables
 * include rows that get through, which shows that the refusals come from the rule and not from a
 * broken request. The cloud is started once in initTestCase and shared by all rows.
 */
#include "server/local_cloud.h"

#include "support/fake_clock.h"
#include "support/raw_http_client.h"

#include <QCborMap>
#include <QNetworkInterface>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// An address of this machine other machines could reach; empty when it has none.
QString guestFaceAddress()
{
    // Takes the first IPv4 address that fits, in the order Qt lists them; loopback, link-local and
    // IPv6 addresses are passed over.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback() && !address.isLinkLocal() && address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    return {};
}

}  // namespace

// The local cloud takes no request a page of another site could have made a browser send, and
// its plain-HTTP guest face finds a credential wherever in a body it hides.
class TestCloudCrossSite : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    // Declared before the cloud, so the folder is removed only after the cloud that writes into it
    // is gone.
    QTemporaryDir m_folder;
    std::unique_ptr<LocalCloud> m_cloud;

private slots:
    void initTestCase()
    {
        m_cloud = std::make_unique<LocalCloud>(LocalCloud::Options{m_folder.path(), 0, QStringLiteral("asia-south1")}, m_clock);
        m_cloud->start();
    }

    void pagesOfOtherSitesRefused_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("origin");   // "own": the cloud's own origin
        QTest::addColumn<int>("status");
        const QByteArray call = R"({"data":{"email":"a@b.in"}})";
        // A well-formed store read, so the row that uses it gets as far as the store.
        const QByteArray get = QCborMap{{QStringLiteral("path"), QStringLiteral("users/u1")}}.toCborValue().toCbor();
        const QByteArray function = "/functions/asia-south1/sendRegistrationOTP";
        // Both the origin and the content type are wrong here, and 403 is expected: the origin is
        // judged first. The same body without an origin gets 415 further down.
        QTest::newRow("plain text from another site") << function << QByteArray("text/plain") << call
                                                      << QByteArray("https://evil.example") << 403;
        // The right content type does not help a request that names another site.
        QTest::newRow("json from another site") << function << QByteArray("application/json") << call
                                                << QByteArray("https://evil.example") << 403;
        // Browsers send the word "null" as the origin of a sandboxed page. It counts as a foreign
        // origin, not as a missing one.
        QTest::newRow("json from a sandboxed page") << function << QByteArray("application/json") << call
                                                    << QByteArray("null") << 403;
        // With no Origin to judge by, the content type decides. A browser page can send plain text
        // or a form to another site without asking first, which it cannot do with JSON or CBOR.
        QTest::newRow("plain text without an origin") << function << QByteArray("text/plain") << call << QByteArray() << 415;
        QTest::newRow("a form to the store") << QByteArray("/v1/store/get") << QByteArray("application/x-www-form-urlencoded")
                                             << QByteArray("path=users/u1") << QByteArray() << 415;
        QTest::newRow("a form to the identity service")
            << QByteArray("/v1/token?key=k") << QByteArray("application/x-www-form-urlencoded")
            << QByteArray("grant_type=refresh_token&refresh_token=r") << QByteArray() << 415;
        // What the app sends, and the cloud's own pages' forms, are served.
        QTest::newRow("the app's json") << function << QByteArray("application/json; charset=utf-8") << call << QByteArray()
                                        << 200;
        QTest::newRow("the app's cbor") << QByteArray("/v1/store/get") << QByteArray("application/cbor") << get << QByteArray()
                                        << 403;   // anonymous: the store's own refusal
        // Forms are accepted here because the cloud's own page sends them. The 400 is the answer
        // to the forged code, so the request did reach the action itself.
        QTest::newRow("the action page's own form") << QByteArray("/__/auth/action") << QByteArray("application/x-www-form-urlencoded")
                                                    << QByteArray("mode=resetPassword&oobCode=forged&newPassword=abcdef1")
                                                    << QByteArray("own") << 400;
    }

    void pagesOfOtherSitesRefused()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, origin);
        QFETCH(int, status);
        // The word "own" stands for the running cloud's origin, whose port is known only at run
        // time.
        const QByteArray named = origin == "own" ? m_cloud->origin().toLatin1() : origin;
        RawHttpClient client(QHostAddress::LocalHost, QHostAddress::LocalHost, m_cloud->port());
        // An empty origin leaves the header out altogether; sending it with an empty value would
        // be a different case.
        QVERIFY(client.exchange(rawPost(m_cloud->port(), path, contentType, body,
                                        named.isEmpty() ? QByteArray() : "Origin: " + named + "\r\n")));
        QCOMPARE(client.status(), status);
        // The store's refusal of the anonymous read is a 403 too, but that row names no origin, so
        // its message is not compared.
        if (status == 403 && !origin.isEmpty())
            QCOMPARE(client.message(), QStringLiteral("Requests from another site's pages are refused."));
        if (status == 415)
            QVERIFY2(client.message().contains(QStringLiteral("JSON or CBOR")), qPrintable(client.message()));
    }

    void nestedCredentialRefusedOnTheGuestFace_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("password inside a call's data") << QByteArray("application/json")
                                                       << QByteArray(R"({"data":{"email":"a@b.in","password":"secret-1"}})") << 403;
        // The token sits in the second element of a list, so the search has to go through lists as
        // well as objects.
        QTest::newRow("token deep in a list") << QByteArray("application/json")
                                              << QByteArray(R"({"data":{"steps":[{"x":1},{"idToken":"t"}]}})") << 403;
        const QCborMap inner{{QStringLiteral("pin"), QStringLiteral("1234")}};
        // Builds data, then staff, then pin: two maps lie around the secret, and in CBOR it cannot
        // be found by a search for JSON text.
        const QCborMap nested{{QStringLiteral("data"), QCborMap{{QStringLiteral("staff"), inner}}}};
        QTest::newRow("pin inside cbor") << QByteArray("application/cbor") << nested.toCborValue().toCbor() << 403;
        // The 200 shows that the same function can be called on the guest face when the body holds
        // no credential.
        QTest::newRow("nothing secret") << QByteArray("application/json")
                                        << QByteArray(R"({"data":{"email":"guest@b.in","table":{"no":4}}})") << 200;
    }

    void nestedCredentialRefusedOnTheGuestFace()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const QString address = guestFaceAddress();
        if (address.isEmpty())
            QSKIP("This machine has no network address besides loopback");
        // The first row opens the face and the later rows find it open, so it is opened once for
        // the table.
        if (!m_cloud->networkFace())
            m_cloud->openToNetwork(address);
        // A copy, so port and origin stay at hand without asking the cloud again.
        const LocalCloud::NetworkFace face = *m_cloud->networkFace();
        const QHostAddress guestHost(face.address);
        RawHttpClient client(guestHost, guestHost, face.guestPort);
        QByteArray request = rawPost(face.guestPort, "/functions/asia-south1/sendRegistrationOTP", contentType, body);
        // rawPost writes the loopback host into the request, while this one goes to the network
        // address; the Host header has to name the address actually called.
        request.replace("Host: 127.0.0.1:", "Host: " + face.address.toLatin1() + ':');
        QVERIFY(client.exchange(request));
        QCOMPARE(client.status(), status);
        // The refusal has to tell the caller where the credential may be sent: to the TLS origin.
        if (status == 403)
            QVERIFY2(client.message().contains(face.secureOrigin()), qPrintable(client.message()));
    }
};

QTEST_GUILESS_MAIN(TestCloudCrossSite)
#include "tst_cloud_cross_site.moc"
