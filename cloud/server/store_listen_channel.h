#pragma once
#include "server/store_endpoint.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>

class QWebSocket;
class RuledStore;

// The WebSocket channel of the served store: "/v1/store/listen" on the cloud's port. A client
// authenticates with its ID token (the handshake's bearer header, or an "auth" frame whenever
// it has a new one), then opens listens on documents and queries with a resume point and gets
// their changes, and sends commits, each answered on the channel when it lands; every frame a
// CBOR map (cloud/store/README.md). The token is checked again at every listen, every commit
// and every few seconds: once it no longer verifies (expired, revoked, account disabled) the
// connection's listens end with "permission-denied". Frames of one connection are taken one at
// a time, a commit's landing not awaited; a connection that sends faster than they are taken
// and answered has the excess refused (a commit as unavailable, to be sent again), and a bad
// frame gets an error while the connection stays open. Lives on the server's thread.
class StoreListenChannel final : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype frameLimitBytes = 2 * 1024 * 1024;
    static constexpr qsizetype waitingFrameLimit = 512;
    static constexpr qsizetype listenLimit = 2000;
    static inline const QString path = QStringLiteral("/v1/store/listen");
    static constexpr std::chrono::milliseconds callerCheckInterval{2000};

    StoreListenChannel(RuledStore& store, StoreEndpoint::CallerOf callerOf, QObject* parent = nullptr);
    ~StoreListenChannel() override;

    // Takes a connection the HTTP front upgraded; closes it unless it asked for this channel
    // under that front's address (`host`, the one Host header it accepts) and without a web
    // page's origin.
    void accept(std::unique_ptr<QWebSocket> socket, const QByteArray& host);

private:
    class Session;
    void drop(Session* session);
    void checkCallers();

    RuledStore& m_store;
    StoreEndpoint::CallerOf m_callerOf;
    std::map<Session*, std::unique_ptr<Session>> m_sessions;
    QTimer m_callerCheck;
};
