#pragma once
#include "core/platform/http_client.h"
#include "network_http_client.h"
#include "server/local_cloud.h"

#include "core/async/completion.h"

#include <QTemporaryDir>
#include <functional>

// The HTTP client the host runs, counting what it sends and what came back, so a test can see
// that nothing went out or that every call has been answered; it can hold requests back to
// set the order their answers come in.
class CountingHttpClient final : public HttpClient
{
public:
    QCoro::Task<HttpResponse> send(QByteArray method, HttpRequest request, HttpCallOptions options) override
    {
        ++sent;
        lastRequest = request;
        if (hold && hold(request)) {
            const Completion held = m_held;
            co_await held.wait();
        }
        std::exception_ptr failure;
        HttpResponse response;
        try {
            response = co_await m_client.send(std::move(method), std::move(request), std::move(options));
        } catch (...) {
            failure = std::current_exception();
        }
        ++answered;
        if (failure)
            std::rethrow_exception(failure);
        co_return response;
    }

    int sent = 0;
    int answered = 0;
    HttpRequest lastRequest;
    // A request it matches goes out only once release() lets the held ones go.
    std::function<bool(const HttpRequest&)> hold;
    void release()
    {
        Completion held = m_held;
        m_held = Completion();
        held.finish();
    }

private:
    Completion m_held;
    NetworkHttpClient m_client;
};

// A local cloud in a fresh data folder with the functions region "asia-south1"; a test adds
// its handlers before start().
struct LocalCloudFixture
{
    // The rules: how the store of record and the member functions read member records;
    // without them members reach nothing and only owners change members.
    explicit LocalCloudFixture(Clock& clock, quint16 port = 0, StoreRules::MemberRights memberRights = {},
                               MemberRules memberRules = {})
        : cloud(LocalCloud::Options{dataFolder.path(), port, QStringLiteral("asia-south1"), QStringLiteral("quelmo-local"),
                                    {}, {}, {}, {}, std::move(memberRights), std::move(memberRules)},
                clock)
    {
    }

    QString functionsBaseUrl() const { return cloud.origin() + QStringLiteral("/functions/asia-south1"); }

    QTemporaryDir dataFolder;
    LocalCloud cloud;
};
