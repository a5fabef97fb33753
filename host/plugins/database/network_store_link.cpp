#include "network_store_link.h"

#include "store/store_wire.h"

#include "core/platform/http_client.h"
#include "core/platform/identity_service.h"
#include "core/utils/clock.h"

#include <QCborArray>
#include <QCoreApplication>
#include <QDebug>
#include <QNetworkRequest>
#include <QWebSocket>

namespace {

// Short enough that the channel is back within a few seconds of the store answering again.
constexpr std::chrono::milliseconds firstReopenDelay{500};
constexpr std::chrono::milliseconds longestReopenDelay{4000};
// Often enough that a refreshed token reaches the channel well before the old one expires.
constexpr std::chrono::milliseconds channelTokenCheck{60000};
// A follow the store was too busy to open is asked for again after this.
constexpr std::chrono::milliseconds busyFollowRetry{500};
// The frames a message goes in: as long as the socket's own write chunks.
constexpr quint64 outgoingFrameBytes = 16 * 1024;
// A batch of a few thousand documents fits the room commit frames are written in.
constexpr qsizetype frameRoomLimit = 4 * 1024 * 1024;

DatabaseError unreachable(const QUrl& origin, const QString& why)
{
    return {DatabaseError::Kind::Unavailable,
            QStringLiteral("The store of record at %1 cannot be reached: %2").arg(origin.toString(), why)};
}

QCoro::Task<std::optional<QString>> signedInTokenOf(IdentityService* identity)
{
    if (!identity || !identity->currentUser())
        co_return std::nullopt;
    try {
        const QString token = co_await identity->idToken(false);
        co_return token;
    } catch (const IdentityError& error) {
        // Signed out meanwhile: the call goes without a token, as anyone's would.
        if (!identity->currentUser())
            co_return std::nullopt;
        throw DatabaseError(DatabaseError::Kind::Unavailable,
                            QStringLiteral("No ID token for the store of record: ") + QString::fromUtf8(error.what()));
    }
}

}  // namespace

NetworkStoreLink::TokenSource NetworkStoreLink::tokensOf(std::function<IdentityService*()> identity)
{
    return [identity = std::move(identity)] { return signedInTokenOf(identity()); };
}

NetworkStoreLink::NetworkStoreLink(QUrl origin, HttpClient& http, TokenSource tokens, Clock& clock, QObject* parent)
    : QObject(parent),
      m_origin(std::move(origin)),
      m_http(http),
      m_tokens(std::move(tokens)),
      m_clock(clock),
      m_reopenPause(firstReopenDelay, longestReopenDelay)
{
}

NetworkStoreLink::~NetworkStoreLink()
{
    m_alive.reset();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        // The link may go inside one of its socket's signals (the last commit it answered let
        // go of it): the socket goes once that signal is over. While the application itself is
        // being torn down (a stream's last delivery, still queued, let go of the link) no
        // signal runs, and posting would wait for ever on the event queue Qt is clearing.
        if (QCoreApplication::closingDown())
            delete m_socket.release();
        else
            m_socket.release()->deleteLater();
    }
    // Their callers, told now, touch nothing of the link: it is gone for them.
    const DatabaseError closed = unreachable(m_origin, QStringLiteral("the link was closed"));
    for (const auto& [ref, commit] : std::exchange(m_commits, {}))
        commit->answered.fail(std::make_exception_ptr(closed));
}

QCoro::Task<QCborMap> NetworkStoreLink::call(QString operation, QCborMap body)
{
    // Nothing of the link is touched once it is gone: its client may let it go mid-call.
    const std::weak_ptr<bool> alive = m_alive;
    const QUrl origin = m_origin;
    HttpClient& http = m_http;
    const std::optional<QString> token = co_await m_tokens();
    if (!alive.lock())
        throw unreachable(origin, QStringLiteral("the link was closed"));
    adoptChannelToken(token);
    HttpRequest request;
    request.url = origin.resolved(QUrl(QStringLiteral("/v1/store/") + operation));
    request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/cbor")});
    if (token)
        request.headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token->toLatin1()});
    request.body = body.toCborValue().toCbor();
    HttpResponse response;
    try {
        response = co_await http.post(request);
    } catch (const HttpTransportError& error) {
        throw unreachable(origin, QString::fromUtf8(error.what()));
    }
    QCborMap answer;
    try {
        answer = StoreWire::messageFrom(response.body);
    } catch (const DatabaseError&) {
        // 429: the store asks this client to slow down; the call goes again later.
        if (response.status >= 500 || response.status == 421 || response.status == 429)
            throw unreachable(origin, QStringLiteral("it answered with status %1").arg(response.status));
        throw DatabaseError(DatabaseError::Kind::Internal,
                            QStringLiteral("The store of record answered with status %1 and no readable body.")
                                .arg(response.status));
    }
    if (response.status != 200)
        throw StoreWire::errorFrom(answer.value(QStringLiteral("error")));
    co_return answer;
}

QCoro::Task<std::optional<StoredDocument>> NetworkStoreLink::getDocument(QString path)
{
    const QCborMap body{{QStringLiteral("path"), path}};
    const QCborMap answer = co_await call(QStringLiteral("get"), body);
    const QCborValue found = answer.value(QStringLiteral("document"));
    std::optional<StoredDocument> document;
    if (!found.isNull())
        document = StoreWire::documentFrom(found);
    co_return document;
}

QCoro::Task<QList<StoredDocument>> NetworkStoreLink::runQuery(QuerySpec spec)
{
    const QCborMap body{{QStringLiteral("query"), StoreWire::query(spec)}};
    const QCborMap answer = co_await call(QStringLiteral("query"), body);
    QList<StoredDocument> documents;
    for (const QCborValue& document : answer.value(QStringLiteral("documents")).toArray())
        documents.append(StoreWire::documentFrom(document));
    co_return documents;
}

QCoro::Task<qint64> NetworkStoreLink::count(QuerySpec spec)
{
    const QCborMap body{{QStringLiteral("query"), StoreWire::query(spec)}};
    const QCborMap answer = co_await call(QStringLiteral("count"), body);
    co_return answer.value(QStringLiteral("count")).toInteger();
}

QCoro::Task<CommitResult> NetworkStoreLink::commit(CommitRequest request)
{
    const std::weak_ptr<bool> alive = m_alive;
    const QUrl origin = m_origin;
    const std::optional<QString> token = co_await m_tokens();
    if (!alive.lock())
        throw unreachable(origin, QStringLiteral("the link was closed"));
    const qint64 ref = ++m_nextCommit;
    auto pending = std::make_shared<PendingCommit>();
    pending->ref = ref;
    pending->request = request;
    pending->token = token;
    QByteArray frame = frameOf(*pending);
    // The store would close a channel that carried it.
    if (frame.size() > StoreWire::messageLimitBytes)
        throw DatabaseError::argument(QStringLiteral("The commit is %1 bytes, over the limit of %2 bytes.")
                                          .arg(frame.size())
                                          .arg(StoreWire::messageLimitBytes));
    m_commits.emplace(ref, pending);
    if (m_channelOpen)
        sendCommit(*pending, frame);
    else if (!m_opening)
        openChannel();
    keepRoom(std::move(frame));
    // Fails as Unavailable when the channel closes first.
    co_await pending->answered.wait();
    const QHash<QString, QByteArrayView> answer = StoreWire::entriesOf(pending->answer);
    if (answer.contains(QStringLiteral("error")))
        throw StoreWire::errorFrom(StoreWire::valueOf(answer.value(QStringLiteral("error"))));
    CommitResult result = StoreWire::commitResultFrom(answer.value(QStringLiteral("result")), request);
    // As a store in the same program tells its listeners just before it answers: the client
    // then has its documents' new versions without asking for them one by one.
    if (alive.lock() && !result.changes.isEmpty())
        m_listeners.notify(result.changes);
    co_return result;
}

QByteArray NetworkStoreLink::frameOf(const PendingCommit& commit)
{
    return StoreWire::commitFrame(commit.ref, commit.request, std::exchange(m_frameRoom, {}));
}

void NetworkStoreLink::keepRoom(QByteArray frame)
{
    // The room of a rare commit far larger than a batch is let go.
    if (frame.capacity() <= frameRoomLimit)
        m_frameRoom = std::move(frame);
}

void NetworkStoreLink::sendCommit(const PendingCommit& commit, const QByteArray& frame)
{
    adoptChannelToken(commit.token);
    // Signed out since: the channel closes, and the commit fails with it.
    if (!m_channelOpen || m_channelToken != commit.token)
        return;
    m_socket->sendBinaryMessage(frame);
    // Now, not when the event loop next turns: the store starts on it while this thread works on.
    m_socket->flush();
}

QCoro::Task<StoreChangesSince> NetworkStoreLink::changesSince(ListenTarget target, qint64 after)
{
    const QCborMap body{{QStringLiteral("target"), StoreWire::target(target)}, {QStringLiteral("after"), after}};
    const QCborMap answer = co_await call(QStringLiteral("changes"), body);
    StoreChangesSince since;
    for (const QCborValue& change : answer.value(QStringLiteral("changes")).toArray())
        since.changes.append(StoreWire::changeFrom(change));
    since.sequence = answer.value(QStringLiteral("sequence")).toInteger();
    co_return since;
}

quint64 NetworkStoreLink::addChangeListener(ChangeListener listener)
{
    return m_listeners.add(std::move(listener));
}

void NetworkStoreLink::removeChangeListener(quint64 id)
{
    m_listeners.remove(id);
}

quint64 NetworkStoreLink::follow(const ListenTarget& target, FollowEnded ended)
{
    const quint64 id = ++m_nextFollow;
    m_follows.emplace(id, Follow{target, std::move(ended), 0});
    if (m_channelOpen)
        listenAsCurrentUser(id);
    else if (!m_opening && !m_reopenAlarm)
        openChannel();
    return id;
}

void NetworkStoreLink::unfollow(quint64 id)
{
    if (m_follows.erase(id) == 0)
        return;
    if (m_channelOpen)
        sendFrame({{QStringLiteral("op"), QStringLiteral("stop")}, {QStringLiteral("id"), qint64(id)}});
}

QCoro::Task<> NetworkStoreLink::openChannel()
{
    const std::weak_ptr<bool> alive = m_alive;
    m_opening = true;
    std::optional<QString> token;
    try {
        token = co_await m_tokens();
    } catch (const std::exception&) {
    }
    if (!alive.lock())
        co_return;
    QUrl url = m_origin.resolved(QUrl(QStringLiteral("/v1/store/listen")));
    url.setScheme(m_origin.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    QNetworkRequest request(url);
    if (token)
        request.setRawHeader("Authorization", QByteArrayLiteral("Bearer ") + token->toLatin1());
    m_channelToken = token;
    m_socket = std::make_unique<QWebSocket>();
    if (m_channelSetUp)
        m_channelSetUp(*m_socket, url);
    m_socket->setMaxAllowedIncomingFrameSize(64 * 1024 * 1024);
    m_socket->setMaxAllowedIncomingMessageSize(64 * 1024 * 1024);
    // A batch's commit goes in frames the size of the socket's own write chunks, which it
    // takes again and again, rather than in one chunk of fresh memory as long as the message.
    m_socket->setOutgoingFrameSize(outgoingFrameBytes);
    connect(m_socket.get(), &QWebSocket::connected, this, [this] {
        m_opening = false;
        m_channelOpen = true;
        ++m_channelNumber;
        m_reopenPause.reset();
        for (auto& [id, follow] : m_follows) {
            follow.retry.reset();   // sent now: a retry due later would ask twice
            sendListen(id, follow);
        }
        const auto commits = m_commits;
        for (const auto& [ref, commit] : commits) {
            QByteArray frame = frameOf(*commit);
            sendCommit(*commit, frame);
            keepRoom(std::move(frame));
        }
        scheduleTokenCheck();
        emit channelOpenChanged(true);
    });
    connect(m_socket.get(), &QWebSocket::binaryMessageReceived, this, &NetworkStoreLink::onFrame);
    connect(m_socket.get(), &QWebSocket::disconnected, this, &NetworkStoreLink::onChannelClosed);
    m_socket->open(request);
}

void NetworkStoreLink::onChannelClosed()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket.release()->deleteLater();
    }
    m_opening = false;
    m_tokenAlarm.reset();
    const bool wasOpen = std::exchange(m_channelOpen, false);
    if (!m_follows.empty())
        scheduleReopen();
    const auto unanswered = std::exchange(m_commits, {});
    if (wasOpen)
        emit channelOpenChanged(false);
    // Whether or not the store applied them: the client sends them again under their ids.
    const DatabaseError cut = unreachable(m_origin, QStringLiteral("the channel closed before the store answered"));
    for (const auto& [ref, commit] : unanswered)
        commit->answered.fail(std::make_exception_ptr(cut));
}

void NetworkStoreLink::scheduleReopen()
{
    if (m_reopenAlarm)
        return;
    m_reopenAlarm = alarmHere(m_reopenPause.next(), [this] {
        m_reopenAlarm.reset();
        if (!m_follows.empty() && !m_opening && !m_channelOpen)
            openChannel();
    });
}

void NetworkStoreLink::adoptChannelToken(const std::optional<QString>& token)
{
    if (!m_channelOpen || token == m_channelToken)
        return;
    if (!token) {
        m_socket->close();
        return;
    }
    m_channelToken = token;
    sendFrame({{QStringLiteral("op"), QStringLiteral("auth")}, {QStringLiteral("token"), *token}});
}

QCoro::Task<> NetworkStoreLink::listenAsCurrentUser(quint64 id)
{
    const std::weak_ptr<bool> alive = m_alive;
    const quint64 channel = m_channelNumber;
    std::optional<QString> token;
    bool known = true;
    try {
        token = co_await m_tokens();
    } catch (const std::exception&) {
        known = false;   // the channel's caller stays as it is
    }
    if (!alive.lock() || !m_channelOpen || channel != m_channelNumber)
        co_return;   // a channel opened since sent every follow
    if (known)
        adoptChannelToken(token);
    const auto found = m_follows.find(id);
    if (found != m_follows.end() && m_channelOpen && channel == m_channelNumber)
        sendListen(id, found->second);
}

QCoro::Task<> NetworkStoreLink::checkChannelToken()
{
    const std::weak_ptr<bool> alive = m_alive;
    std::optional<QString> token;
    try {
        token = co_await m_tokens();
    } catch (const std::exception&) {
        if (alive.lock())
            scheduleTokenCheck();
        co_return;
    }
    if (!alive.lock())
        co_return;
    adoptChannelToken(token);
    if (m_channelOpen)
        scheduleTokenCheck();
}

void NetworkStoreLink::scheduleTokenCheck()
{
    m_tokenAlarm = alarmHere(channelTokenCheck, [this] {
        m_tokenAlarm.reset();
        if (m_channelOpen)
            checkChannelToken();
    });
}

void NetworkStoreLink::sendListen(quint64 id, const Follow& follow)
{
    QCborMap frame{{QStringLiteral("op"), QStringLiteral("listen")},
                   {QStringLiteral("id"), qint64(id)},
                   {QStringLiteral("target"), StoreWire::target(follow.target)}};
    if (follow.resume > 0)
        frame.insert(QStringLiteral("resume"), follow.resume);
    sendFrame(frame);
}

void NetworkStoreLink::retryFollow(quint64 id, Follow& follow)
{
    follow.retry = alarmHere(busyFollowRetry, [this, id] {
        const auto found = m_follows.find(id);
        if (found == m_follows.end())
            return;
        found->second.retry.reset();
        // A closed channel sends every follow again as it opens.
        if (m_channelOpen)
            sendListen(id, found->second);
    });
}

std::unique_ptr<ClockAlarm> NetworkStoreLink::alarmHere(std::chrono::milliseconds delay, std::function<void()> ring)
{
    const std::weak_ptr<bool> alive = m_alive;
    return m_clock.callAfter(delay, [this, alive, ring = std::move(ring)] {
        if (alive.lock())
            QMetaObject::invokeMethod(this, ring, Qt::QueuedConnection);
    });
}

void NetworkStoreLink::sendFrame(const QCborMap& frame)
{
    if (m_socket)
        m_socket->sendBinaryMessage(frame.toCborValue().toCbor());
}

void NetworkStoreLink::onFrame(const QByteArray& bytes)
{
    QCborMap frame;
    try {
        // A commit's answer is read by its commit, straight from the bytes.
        if (StoreWire::opOf(bytes) == QLatin1String("commit")) {
            const QHash<QString, QByteArrayView> entries = StoreWire::entriesOf(bytes);
            const auto answered = m_commits.find(StoreWire::valueOf(entries.value(QStringLiteral("ref"))).toInteger());
            if (answered == m_commits.end())
                return;
            const std::shared_ptr<PendingCommit> commit = answered->second;
            m_commits.erase(answered);
            commit->answer = bytes;
            commit->answered.finish();
            return;
        }
        frame = StoreWire::messageFrom(bytes);
    } catch (const DatabaseError& error) {
        qWarning().noquote() << "☁️ The store of record sent an unreadable frame:" << error.message();
        return;
    }
    const QString op = frame.value(QStringLiteral("op")).toString();
    const quint64 id = quint64(frame.value(QStringLiteral("id")).toInteger());
    if (op == QLatin1String("error")) {
        qWarning().noquote() << "☁️ The store of record refused a frame:"
                             << StoreWire::errorFrom(frame.value(QStringLiteral("error"))).message();
        return;
    }
    const auto found = m_follows.find(id);
    if (found == m_follows.end())
        return;
    Follow& follow = found->second;
    if (op == QLatin1String("changes")) {
        QList<StoreChange> changes;
        try {
            for (const QCborValue& change : frame.value(QStringLiteral("changes")).toArray())
                changes.append(StoreWire::changeFrom(change));
        } catch (const DatabaseError& error) {
            qWarning().noquote() << "☁️ The store of record sent an unreadable change:" << error.message();
            return;
        }
        follow.resume = std::max(follow.resume, frame.value(QStringLiteral("resume")).toInteger());
        m_listeners.notify(changes);
        return;
    }
    if (op == QLatin1String("current")) {
        follow.resume = std::max(follow.resume, frame.value(QStringLiteral("resume")).toInteger());
        emit followCurrent(id);
        return;
    }
    if (op == QLatin1String("ended")) {
        const DatabaseError error = StoreWire::errorFrom(frame.value(QStringLiteral("error")));
        // Too old to resume from: the target is read whole instead.
        if (error.kind() == DatabaseError::Kind::State && follow.resume > 0) {
            follow.resume = 0;
            sendListen(id, follow);
            return;
        }
        if (error.kind() == DatabaseError::Kind::Unavailable) {
            retryFollow(id, follow);
            return;
        }
        const FollowEnded ended = follow.ended;
        m_follows.erase(found);
        if (ended)
            ended(error);
    }
}
