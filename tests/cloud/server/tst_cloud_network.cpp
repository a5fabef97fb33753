/*
 * Takes one cloud through its life on a network: closed, opened with TLS, joined by separate till
 * processes, cut off and reopened, and finally closed for good. The tests run in the order of
 * their slots and build on each other: those after the opening test need the face it opened, and
 * the last one destroys the shared fixture. Tills run as child processes that take commands on
 * standard input and report in lines on standard output. Handwritten requests and in-process
 * clients cover the refusals.
 */
#include "joined_cloud.h"
#include "network_http_client.h"
#include "pinned_network_access.h"
#include "server/local_cloud.h"

#include "support/network_address.h"
#include "support/database_test_support.h"
#include "support/served_store_fixture.h"
#include "support/test_paths.h"

#include "core/config/pairing_code.h"
#include "store/document_store_thread.h"
#include "core/utils/clock.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <memory>

namespace {

// The same id goes into the token, the till's arguments and the document paths, so a bill written
// by a till is found under users/ownerN/bills.
const QString networkOwner = QStringLiteral("ownerN");

// Tests only whether a TCP connection comes about; no TLS or HTTP is spoken, so it serves for the
// secure port and the plain one alike. It gives up after three seconds.
bool answers(const QString& address, quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(address), port);
    return socket.waitForConnected(3000);
}

// The headless till joining by a pairing code; what it said, and how it ended.
class JoiningTill
{
public:
    explicit JoiningTill(QString cache) : m_cache(std::move(cache)) {}
    // A failed check leaves the test function early with the till still running, so the process is
    // ended here and waited for.
    ~JoiningTill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void start(const QString& code, const QString& token)
    {
        // Standard error goes straight to the test's own, which keeps standard output free for the
        // lines that are compared.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] {
            // Output arrives in pieces that need not end at a line. With "joi" and then
            // "ned\nrea", the first adds no line, the second adds "joined" and leaves "rea" for
            // the next piece. Decoding whole lines only also keeps a UTF-8 character from being
            // cut in two.
            m_typed += m_process.readAllStandardOutput();
            qsizetype end;
            while ((end = m_typed.indexOf('\n')) >= 0) {
                m_lines.append(QString::fromUtf8(m_typed.left(end)));
                m_typed.remove(0, end + 1);
            }
        });
        m_process.start(testPath(SERVED_STORE_CLIENT_PATH), {code, token, m_cache, networkOwner});
    }
    // Compares whole lines and looks through everything said since the start, so a line that came
    // earlier counts at once. It runs the event loop, without which no output would be read. With
    // a timeout of 0 it asks whether the line has been said by now.
    bool said(const QString& line, int timeoutMs = 30000)
    {
        return QTest::qWaitFor([&] { return m_lines.contains(line); }, timeoutMs);
    }
    // Does not wait: it returns the first match among the lines read so far, or an empty string.
    // Call it after said() has seen a later line or the process has ended.
    QString lineStarting(const QString& start) const
    {
        for (const QString& line : m_lines) {
            if (line.startsWith(start))
                return line;
        }
        return {};
    }
    // The line feed ends the command for the till, which reads line by line.
    void send(const QString& command) { m_process.write((command + QLatin1Char('\n')).toUtf8()); }
    QProcess& process() { return m_process; }

private:
    QString m_cache;
    QProcess m_process;
    // The start of a line whose end has not arrived yet.
    QByteArray m_typed;
    QStringList m_lines;
};

}  // namespace

// The local cloud on the restaurant's network: closed by default, TLS with a pinned certificate
// once an owner opens it, the guest pages' plain HTTP refusing every credential.
class TestCloudNetwork : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServedStoreFixture> m_served;
    // Holds the tills' cache files, a separate one for each till, so that no till starts with
    // another's data.
    QTemporaryDir m_folder;
    QString m_address;

    LocalCloud& cloud() { return m_served->cloud(); }
    // Reads through the optional network face, so it may be called only while the network is open.
    QString code() { return cloud().networkFace()->pairingCode(); }

private slots:
    void initTestCase()
    {
        m_address = networkAddressOfThisMachine();
        // A skip in initTestCase skips the whole class, so the tests below can rely on having an
        // address.
        if (m_address.isEmpty())
            QSKIP("This machine has no network address besides loopback");
        m_served = std::make_unique<ServedStoreFixture>(Clock::system());
    }

    void closedByDefaultOnlyLoopbackListens()
    {
        QVERIFY(!cloud().networkFace());
        QVERIFY(cloud().keptNetworkAddress().isEmpty());
        QVERIFY(answers(QStringLiteral("127.0.0.1"), cloud().port()));
        // The port is the one that just answered on loopback; only the address differs, which
        // shows that the cloud does not listen on all interfaces.
        QVERIFY(!answers(m_address, cloud().port()));
    }

    void openingListensWithTlsOnTheChosenAddress()
    {
        // This address comes from a range reserved for documentation, so the machine does not have
        // it. The failed opening must throw and leave the cloud closed.
        QVERIFY_THROWS_EXCEPTION(LocalCloudStartError, cloud().openToNetwork(QStringLiteral("203.0.113.77")));
        QVERIFY(!cloud().networkFace());
        cloud().openToNetwork(m_address);
        QVERIFY(cloud().networkFace());
        const LocalCloud::NetworkFace face = *cloud().networkFace();
        QCOMPARE(face.address, m_address);
        // The secure face uses the same port number as loopback, on another address; the guest
        // pages need a port of their own.
        QCOMPARE(face.port, cloud().port());
        QVERIFY(face.guestPort != 0 && face.guestPort != face.port);
        QCOMPARE(face.fingerprint.size(), 32);
        const std::optional<PairingCode> parsed = PairingCode::parse(face.pairingCode());
        QVERIFY(parsed);
        QCOMPARE(parsed->host, m_address);
        QCOMPARE(parsed->port, face.port);
        // The code carries only the beginning of the fingerprint, so it is matched by names() and
        // not compared for equality.
        QVERIFY(parsed->names(face.fingerprint));
        // The key is its owner's alone.
        const QFile::Permissions key = QFile::permissions(cloud().folder() + QStringLiteral("/tls/key.pem"));
        // Takes the owner's read and write bits away and expects nothing to be left. Qt reports
        // the current user's rights separately from the owner's, so both pairs are removed. Mode
        // 0600 leaves nothing; 0640 would leave the group's read bit.
        QCOMPARE(key & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser), QFile::Permissions());
        QVERIFY(answers(m_address, face.port));
        QVERIFY(answers(m_address, face.guestPort));
    }

    void twoProgramsJoinByThePairingCodeAndShareTheStore()
    {
        const QString token = m_served->idTokenFor(networkOwner, QStringLiteral("owner.n@quelmo.test"));
        // Two caches make these two separate machines as far as the store can tell: the bill can
        // reach b only by way of the cloud.
        JoiningTill a(m_folder.filePath("a.sqlite"));
        JoiningTill b(m_folder.filePath("b.sqlite"));
        a.start(code(), token);
        b.start(code(), token);
        QVERIFY(a.said("joined"));
        QVERIFY(b.said("joined"));
        QVERIFY(a.said("ready"));
        QVERIFY(b.said("ready"));
        b.send("listen bills");
        a.send("write bills/n1 480");
        QVERIFY(b.said("seen bills/n1 480"));
        QVERIFY(a.said("done 480"));
        // Checked after "done", when the fate of the write is known; before that, a missing
        // rejection would prove nothing.
        QVERIFY(a.lineStarting("rejected").isEmpty());
    }

    void aJoinedTillKeepsWorkingWhileTheNetworkIsDown()
    {
        const QString token = m_served->idTokenFor(networkOwner, QStringLiteral("owner.n@quelmo.test"));
        // Copied now, because the face is gone once the network is closed.
        const QString address = cloud().networkFace()->address;
        JoiningTill till(m_folder.filePath("cut.sqlite"));
        till.start(code(), token);
        QVERIFY(till.said("ready"));
        till.send("listen bills");
        // Plays the outage: the till loses its connection, while the cloud and its store go on
        // running in this process.
        cloud().closeToNetwork();
        till.send("write bills/cut1 75");
        QVERIFY(till.said("queued 75"));
        QVERIFY(!till.said("seen bills/cut1 75", 0));
        // Gives a write that wrongly got through, or was wrongly confirmed, time to show itself.
        QTest::qWait(1500);
        QVERIFY(!till.said("done 75", 0));
        // Reads from the store directly and not over the network, so it shows what the cloud
        // really holds during the outage.
        const std::optional<StoredDocument> before = awaitTask(cloud().store()->getDocument(
            QStringLiteral("users/%1/bills/cut1").arg(networkOwner)));
        QVERIFY(!before);
        // The network back, with the same address and certificate: the queued write goes once.
        cloud().openToNetwork(address);
        // Allows a full minute, as the till first has to notice that the network is back and
        // connect again.
        QVERIFY(till.said("done 75", 60000));
        QVERIFY(till.said("seen bills/cut1 75"));
        const std::optional<StoredDocument> after = awaitTask(cloud().store()->getDocument(
            QStringLiteral("users/%1/bills/cut1").arg(networkOwner)));
        QVERIFY(after);
        QCOMPARE(after->data.value("n").toLongLong(), 75);
    }

    void aCertificateOtherThanTheCodesIsRefused()
    {
        PairingCode wrong = *PairingCode::parse(code());
        // Flips a single bit of the fourth byte, 0x12 becoming 0x52 for instance. Host and port
        // stay right, so the certificate is the only thing that can fail to match.
        wrong.fingerprintPrefix[3] = char(wrong.fingerprintPrefix[3] ^ 0x40);
        JoiningTill till(m_folder.filePath("wrong.sqlite"));
        till.start(wrong.text(), m_served->idTokenFor(networkOwner, QStringLiteral("owner.n@quelmo.test")));
        QVERIFY(till.process().waitForFinished(30000));
        QCOMPARE(till.process().exitCode(), 3);
        const QString refused = till.lineStarting(QStringLiteral("refused "));
        QVERIFY2(refused.contains(QStringLiteral("not the one the pairing code names")), qPrintable(refused));
        // The till must stop before it counts as joined; the process has ended, so no such line
        // can still come.
        QVERIFY(!till.said("joined", 0));

        // A machine that joined earlier and later meets another certificate there sends nothing.
        NetworkHttpClient http;
        const QUrl origin(cloud().networkFace()->secureOrigin());
        // Pins a made-up fingerprint for the real address and port, as if this client had joined a
        // machine with another certificate.
        http.access().pin(m_address, cloud().port(), QByteArray(32, '\x5a'));
        const HttpRequest request{origin.resolved(QUrl(QStringLiteral("/v1/store/get"))),
                                  {{"Authorization", "Bearer whatever"}}};
        try {
            awaitTask(http.post(request));
            QFAIL("sent to a machine with another certificate");
        } catch (const HttpTransportError& error) {
            // The kind matters: a timeout or an unreachable host would also throw, but would not
            // show that the certificate was the reason.
            QCOMPARE(error.kind(), HttpTransportError::Kind::Refused);
            QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("Refused to connect")));
        }
        QWebSocket socket;
        // The guard is set before the socket opens, so that it already applies during the TLS
        // handshake.
        http.access().guard(socket, QUrl(QStringLiteral("wss://%1:%2/v1/store/listen").arg(m_address).arg(cloud().port())));
        QSignalSpy connected(&socket, &QWebSocket::connected);
        socket.open(QUrl(QStringLiteral("wss://%1:%2/v1/store/listen").arg(m_address).arg(cloud().port())));
        // That something does not happen can only be shown by waiting a while; the event loop runs
        // meanwhile, so a connection could come about.
        QTest::qWait(1500);
        QCOMPARE(connected.count(), 0);
    }

    void aJoinedMachineReadsTheServersLoopbackLinksAsItsNetworkAddress()
    {
        NetworkHttpClient http;
        const JoinedCloud joined = awaitTask(JoinedCloud::join(code(), http));
        // Joining tells the client which loopback origin the server uses for itself. The rewriting
        // below needs it to recognise the server's own links.
        QCOMPARE(joined.loopbackOrigin, QUrl(cloud().origin()));
        QCOMPARE(joined.fingerprint, cloud().networkFace()->fingerprint);
        const QUrl link(cloud().origin() + QStringLiteral("/v0/b/bucket/o/menu%2Fdal.png?alt=media&token=t1"));
        const QUrl read = http.access().rewritten(link);
        // Only the origin changes. The %2F must stay encoded: decoded, it would turn one object
        // name into two path segments.
        QCOMPARE(read.toString(), cloud().networkFace()->secureOrigin() +
                                      QStringLiteral("/v0/b/bucket/o/menu%2Fdal.png?alt=media&token=t1"));
        // Only the TLS face serves the pairing facts: an answer proves the call went there.
        const HttpResponse response = awaitTask(http.get(HttpRequest{QUrl(cloud().origin() + QStringLiteral("/v1/pairing"))}));
        QCOMPARE(response.status, 200);
        QCOMPARE(QJsonDocument::fromJson(response.body).object().value("projectId").toString(), cloud().projectId());
    }

    void plainHttpRefusesEveryCredential_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // The header column holds only the name; the test adds the value. For this row it is a
        // genuine token, so the 403 cannot come from a bad one.
        QTest::newRow("bearer token") << QByteArray("POST") << "/v1/store/get" << QByteArray("Authorization")
                                      << QByteArray("application/cbor") << QByteArray() << 403;
        QTest::newRow("cookie") << QByteArray("GET") << "/v1/nothing" << QByteArray("Cookie") << QByteArray()
                                << QByteArray() << 403;
        // Here the secret is in the address itself, so the query has to be searched as well as
        // headers and body.
        QTest::newRow("download token") << QByteArray("GET") << "/v0/b/bucket/o/a.png?alt=media&token=abc"
                                        << QByteArray() << QByteArray() << QByteArray() << 403;
        QTest::newRow("api key") << QByteArray("POST") << "/v1/accounts:signInWithPassword?key=k" << QByteArray()
                                 << QByteArray("application/json") << QByteArray("{}") << 403;
        QTest::newRow("password in json") << QByteArray("POST") << "/v1/accounts:signUp" << QByteArray()
                                          << QByteArray("application/json")
                                          << QByteArray(R"({"email":"a@b.c","password":"secret1"})") << 403;
        QTest::newRow("password in a form") << QByteArray("POST") << "/anything" << QByteArray()
                                            << QByteArray("application/x-www-form-urlencoded")
                                            << QByteArray("user=a&password=secret1") << 403;
        // The content type claims plain text, but the body is JSON all the same: the search must
        // not rely on the declared type.
        QTest::newRow("id token in json sent as text") << QByteArray("POST") << "/v1/accounts:lookup" << QByteArray()
                                                       << QByteArray("text/plain") << QByteArray(R"({"idToken":"x"})")
                                                       << 403;
        // The 404 shows that a request without a credential passes the check and is then looked up
        // like any other.
        QTest::newRow("nothing secret") << QByteArray("GET") << "/menu/store1" << QByteArray() << QByteArray()
                                        << QByteArray() << 404;
    }

    void plainHttpRefusesEveryCredential()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const LocalCloud::NetworkFace face = *cloud().networkFace();
        // Sent as a guest's phone would send it, byte for byte: no client here refuses it first.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress(face.address), face.guestPort);
        QVERIFY(socket.waitForConnected(3000));
        QByteArray request = method + ' ' + path.toLatin1() + " HTTP/1.1\r\nHost: " + face.address.toLatin1() + ':' +
                             QByteArray::number(face.guestPort) + "\r\nConnection: close\r\n";
        if (!header.isEmpty())
            request += header + ": " + (header == "Cookie" ? "session=s1" : "Bearer " + m_served->idTokenFor(networkOwner, "owner.n@quelmo.test").toLatin1()) + "\r\n";
        if (!contentType.isEmpty())
            request += "Content-Type: " + contentType + "\r\n";
        // The length is sent even when the body is empty, so the server knows where the request
        // ends.
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        socket.write(request);
        QByteArray answer;
        // The server runs in this process, so the wait has to let the event loop run between
        // reads; blocking on the socket alone could leave the request unanswered.
        QVERIFY(QTest::qWaitFor([&] {
            socket.waitForReadyRead(100);
            answer += socket.readAll();
            return answer.contains("\r\n\r\n");
        }, 10000));
        const QByteArray statusLine = answer.left(answer.indexOf("\r\n"));
        QVERIFY2(statusLine.startsWith("HTTP/1.1 " + QByteArray::number(status)), statusLine.constData());
        if (status == 403)
            QVERIFY(answer.contains(face.secureOrigin().toLatin1()));
    }

    void plainHttpHasNoListenChannel()
    {
        const LocalCloud::NetworkFace face = *cloud().networkFace();
        QWebSocket socket;
        QSignalSpy connected(&socket, &QWebSocket::connected);
        socket.open(QUrl(QStringLiteral("ws://%1:%2/v1/store/listen").arg(face.address).arg(face.guestPort)));
        QTest::qWait(1500);
        // Offering the channel here would carry store data unencrypted, so the upgrade must not
        // succeed on the guest port.
        QCOMPARE(connected.count(), 0);
    }

    void theSettingIsKeptAndClosingForgetsIt()
    {
        QCOMPARE(cloud().keptNetworkAddress(), m_address);
        // Destroys the shared cloud, so cloud() must not be called after this line and this test
        // has to stay the last one.
        m_served.reset();
        // The next start on the same folder opens the same face with the same certificate.
        QTemporaryDir folder;
        auto first = std::make_unique<LocalCloud>(LocalCloud::Options{folder.path()}, Clock::system());
        first->start();
        first->openToNetwork(m_address);
        // Copied before the first cloud is destroyed, to compare with what the second one opens.
        const LocalCloud::NetworkFace opened = *first->networkFace();
        // Destroyed without closeToNetwork(), as when the program ends: the setting stays in the
        // folder, and start() below opens the network without being asked.
        first.reset();
        LocalCloud again(LocalCloud::Options{folder.path()}, Clock::system());
        again.start();
        QVERIFY(again.networkFace());
        // Joined machines have pinned this certificate; a new one at each start would lock them
        // out.
        QCOMPARE(again.networkFace()->fingerprint, opened.fingerprint);
        QCOMPARE(again.networkFace()->guestPort, opened.guestPort);
        again.closeToNetwork();
        QVERIFY(!again.networkFace());
        QVERIFY(again.keptNetworkAddress().isEmpty());
        // Closing has to end both network listeners, the secure one and the guest one, and leave
        // loopback in service.
        QVERIFY(!answers(m_address, again.port()));
        QVERIFY(!answers(m_address, opened.guestPort));
        QVERIFY(answers(QStringLiteral("127.0.0.1"), again.port()));
    }
};

QTEST_GUILESS_MAIN(TestCloudNetwork)
#include "tst_cloud_network.moc"
