#include "support/headless_browser.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

constexpr int answerMs = 30000;

// The first page target's socket address, from the browser's HTTP listing.
QString pageSocketOf(quint16 port)
{
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(port))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(answerMs, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonArray targets = QJsonDocument::fromJson(reply->readAll()).array();
    reply->deleteLater();
    for (const QJsonValue& target : targets)
        if (target[QStringLiteral("type")].toString() == QLatin1String("page"))
            return target[QStringLiteral("webSocketDebuggerUrl")].toString();
    return {};
}

}  // namespace

HeadlessBrowser::HeadlessBrowser(int width, int height)
{
    m_process.setProgram(QString::fromLatin1(program));
    // The sandbox needs a user namespace that a test machine running as root does not give.
    m_process.setArguments({QStringLiteral("--no-sandbox"), QStringLiteral("--remote-debugging-port=0"),
                            QStringLiteral("--user-data-dir=") + m_profile.path(),
                            QStringLiteral("--window-size=%1,%2").arg(width).arg(height),
                            QStringLiteral("--no-first-run"), QStringLiteral("about:blank")});
    m_process.start();
    if (!m_process.waitForStarted(answerMs))
        return;
    // "DevTools listening on ws://127.0.0.1:<port>/devtools/browser/<id>"
    static const QRegularExpression listening(QStringLiteral("DevTools listening on ws://127\\.0\\.0\\.1:(\\d+)/"));
    QByteArray said;
    QDeadlineTimer deadline(answerMs);
    quint16 port = 0;
    while (!deadline.hasExpired() && port == 0 && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(200);
        said += m_process.readAllStandardError();
        if (const QRegularExpressionMatch match = listening.match(QString::fromUtf8(said)); match.hasMatch())
            port = quint16(match.captured(1).toUInt());
    }
    if (port == 0)
        return;
    const QString socket = pageSocketOf(port);
    if (socket.isEmpty())
        return;
    m_page = std::make_unique<QWebSocket>();
    QEventLoop loop;
    QObject::connect(m_page.get(), &QWebSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(m_page.get(), &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(answerMs, &loop, &QEventLoop::quit);
    m_page->open(QUrl(socket));
    loop.exec();
    if (isRunning())
        call(QStringLiteral("Page.enable"));
}

HeadlessBrowser::~HeadlessBrowser()
{
    if (m_page)
        m_page->close();
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

QJsonObject HeadlessBrowser::call(const QString& method, const QJsonObject& params)
{
    if (!isRunning())
        return {};
    const int id = ++m_nextId;
    QJsonObject answer;
    QEventLoop loop;
    const QMetaObject::Connection reading =
        QObject::connect(m_page.get(), &QWebSocket::textMessageReceived, &loop, [&](const QString& text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            if (message[QStringLiteral("id")].toInt() != id)
                return;
            answer = message;
            loop.quit();
        });
    QTimer::singleShot(answerMs, &loop, &QEventLoop::quit);
    const QJsonObject request{{"id", id}, {"method", method}, {"params", params}};
    m_page->sendTextMessage(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    loop.exec();
    QObject::disconnect(reading);
    return answer[QStringLiteral("result")].toObject();
}

bool HeadlessBrowser::navigate(const QString& url)
{
    call(QStringLiteral("Page.navigate"), {{"url", url}});
    return waitFor(QStringLiteral("document.readyState === 'complete' && location.href !== 'about:blank'"));
}

QJsonValue HeadlessBrowser::evaluate(const QString& expression)
{
    const QJsonObject result = call(QStringLiteral("Runtime.evaluate"),
                                    {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
    if (result.contains(QStringLiteral("exceptionDetails")))
        return QJsonValue(QJsonValue::Undefined);
    return result[QStringLiteral("result")].toObject()[QStringLiteral("value")];
}

bool HeadlessBrowser::waitFor(const QString& expression, int seconds)
{
    QDeadlineTimer deadline(seconds * 1000);
    while (!deadline.hasExpired()) {
        if (evaluate(expression).toBool())
            return true;
        QTest::qWait(100);
    }
    return false;
}

QByteArray HeadlessBrowser::screenshot()
{
    const QJsonObject shot = call(QStringLiteral("Page.captureScreenshot"), {{"format", "png"}});
    return QByteArray::fromBase64(shot[QStringLiteral("data")].toString().toLatin1());
}
