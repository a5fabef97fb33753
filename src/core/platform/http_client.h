#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpRequest
{
    QUrl url;
    HttpHeaders headers = {};
    QByteArray body = {};
};

// Any status the server answered with: callers decide what a status other than 200 means.
struct HttpResponse
{
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    // The first header of that name, whatever its case; empty when there is none.
    QByteArray header(const QByteArray& name) const;
};

// No answer from the server: no connection, refused or reset, a cancelled call, or a request
// the client will not send.
class HttpTransportError : public std::runtime_error
{
public:
    enum class Kind { Network, Cancelled, Refused };
    HttpTransportError(Kind kind, const QString& message);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Handed to a call and kept by whoever may stop it; cancelling after the end does nothing.
class HttpCancellation
{
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    // Called at once when already cancelled. One listener: the call in flight.
    void onCancel(std::function<void()> listener);

private:
    bool m_cancelled = false;
    std::function<void()> m_listener;
};

struct HttpCallOptions
{
    // Bytes sent or received so far and the total (-1 when unknown).
    std::function<void(qint64 done, qint64 total)> progress = {};
    // A streamed call: the body goes here piece by piece and the response keeps none of it.
    std::function<void(const QByteArray& chunk)> onData = {};
    // The status and the content length (-1 when not given) as soon as the headers arrive, before
    // any of the body: a caller that will not take the body cancels the call here.
    std::function<void(int status, qint64 contentLength)> onStatus = {};
    std::shared_ptr<HttpCancellation> cancellation = {};
};

// The platform's HTTP client. Credentials (an "Authorization" header) go over plain HTTP only
// to this machine; elsewhere they need HTTPS, and such a request fails as Refused unsent.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<HttpResponse> send(QByteArray method, HttpRequest request, HttpCallOptions options) = 0;

    QCoro::Task<HttpResponse> get(HttpRequest request, HttpCallOptions options = {});
    QCoro::Task<HttpResponse> post(HttpRequest request, HttpCallOptions options = {});
    // Posts the object as UTF-8 JSON with its content type.
    QCoro::Task<HttpResponse> postJson(HttpRequest request, const QJsonObject& body, HttpCallOptions options = {});
    // A GET whose body is handed to onData as it arrives.
    QCoro::Task<HttpResponse> getStreamed(HttpRequest request, std::function<void(const QByteArray&)> onData,
                                          HttpCallOptions options = {});

    // True for 127.0.0.0/8, ::1 and "localhost".
    static bool isLoopback(const QUrl& url);
    // Whether the request may be sent as it is (see the class comment).
    static bool carriesCredentialsSafely(const HttpRequest& request);
};
