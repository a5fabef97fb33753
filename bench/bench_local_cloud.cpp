// The local cloud's round trips as the app makes them, each beside its floor from the same run:
// a callable function through CloudFunctionHelper with a checked ID token beside a bare Qt
// HttpServer echo on its own thread (same client; target: within 2x the echo), and a password
// sign-in beside argon2id verification alone plus the echo (target: within argon2id + 2x echo).
// Prints median and p99 in milliseconds.
#include "plugins/authentication/cloud_identity_client.h"
#include "network_http_client.h"
#include "ping_function.h"
#include "server_on_thread.h"
#include "round_figures.h"
#include "server/local_cloud.h"

#include "core/data/app_database.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/clock.h"
#include "core/utils/pin_hash.h"
#include "support/database_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHttpServer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Figures = RoundFigures;

void print(const char* what, Figures ours, const char* floorName, Figures floor)
{
    std::printf("%-34s median %8.3f ms  p99 %8.3f ms | %-28s median %8.3f ms  p99 %8.3f ms | x%.2f\n", what,
                ours.median, ours.p99, floorName, floor.median, floor.p99, ours.median / floor.median);
}

// The floor: a bare HttpServer on a thread of its own that answers every POST with its body.
quint16 startEcho(std::unique_ptr<QObject>& holder)
{
    auto server = std::make_unique<QHttpServer>();
    server->route("/echo", [](const QHttpServerRequest& request) {
        return QHttpServerResponse("application/json", request.body());
    });
    const quint16 port = server->listen(QHostAddress::LocalHost, 0);
    holder = std::move(server);
    return port;
}

}

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int rounds = 300;
    const int signIns = 40;

    QTemporaryDir folder;
    LocalCloud cloud({folder.path(), 0, QStringLiteral("asia-south1")}, Clock::system());
    addPing(cloud);
    cloud.start();
    ServerOnThread echo(startEcho);
    NetworkHttpClient http;

    CloudIdentityClient identity({cloud.origin(), cloud.webApiKey(), folder.filePath("session.json")}, http,
                                 Clock::system());
    awaitTask(identity.createUserWithEmailAndPassword("bench@example.com", "bench-pass-1"));
    AppDatabase database(Clock::system(), nullptr);
    const CloudFunctionHelper functions(
        database, CloudFunctionHelper::overHttp(http, &identity, cloud.origin() + "/functions/asia-south1"),
        Clock::system());

    const QJsonObject callBody{{"data", QJsonObject{}}};
    const HttpRequest echoRequest{QUrl(QStringLiteral("http://127.0.0.1:%1/echo").arg(echo.port()))};
    const auto echoOnce = [&] { awaitTask(http.postJson(echoRequest, callBody)); };
    // Warm both connections first.
    for (int i = 0; i < 20; ++i) {
        echoOnce();
        awaitTask(functions.call({"ping", {}, {}}));
    }
    const Figures echoed = measureRounds(rounds, echoOnce);
    const Figures called = measureRounds(rounds, [&] { awaitTask(functions.call({"ping", {}, {}})); });
    print("function round trip (token)", called, "HttpServer echo", echoed);

    const HttpRequest signInRequest{QUrl(cloud.origin() + "/v1/accounts:signInWithPassword?key=" + cloud.webApiKey())};
    const QJsonObject credentials{{"email", "bench@example.com"}, {"password", "bench-pass-1"}, {"returnSecureToken", true}};
    const Figures signedIn = measureRounds(signIns, [&] {
        if (awaitTask(http.postJson(signInRequest, credentials)).status != 200)
            std::abort();
    });
    const QString hash = PinHash::hash(QStringLiteral("bench-pass-1"));
    const Figures argon = measureRounds(signIns, [&] { PinHash::verify(hash, QStringLiteral("bench-pass-1")); });
    print("password sign-in", signedIn, "argon2id verification", argon);
    std::printf("targets: function median <= %.3f ms (2x echo); sign-in median <= %.3f ms (argon2id + 2x echo)\n",
                2 * echoed.median, argon.median + 2 * echoed.median);
    return 0;
}
