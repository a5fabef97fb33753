/*
 * Runs the store's WebSocket connections, with one Session for each that accept lets in. Within a
 * Session, take queues incoming frames and work handles them in order: commits go through
 * takeCommit to a coroutine that is not awaited, the rest through handle, which is. The store's
 * handlers send changes back on the same socket. Coroutines and handlers can outlive the Session,
 * so they hold a QPointer to it and test that before they touch a member. The channel's timer
 * calls checkCaller on the Sessions, and a closed socket leads to drop.
 */
#include "server/store_listen_channel.h"

#include "store/rules/ruled_store.h"
#include "store/store_wire.h"

#include <QDebug>
#include <QPointer>
#include <QWebSocket>
#include <deque>
#include <set>

// One connection: its socket, its caller, the frames that wait and the listens it has in the
// store. It is a QObject so that QPointer can tell a resumed coroutine that it is gone, and so
// that drop can leave its deletion to the event loop.
class StoreListenChannel::Session final : public QObject
{
public:
    Session(StoreListenChannel& channel, std::unique_ptr<QWebSocket> socket, std::optional<QString> token)
        : m_channel(channel), m_socket(std::move(socket)), m_token(std::move(token)), m_caller(m_channel.m_callerOf(m_token))
    {
        // A WebSocket message may come in several frames, so the two limits differ in scope: this
        // one bounds a single frame, the next one the message put together from them.
        m_socket->setMaxAllowedIncomingFrameSize(frameLimitBytes);
        m_socket->setMaxAllowedIncomingMessageSize(StoreWire::messageLimitBytes);
        connect(m_socket.get(), &QWebSocket::binaryMessageReceived, this, &Session::take);
        connect(m_socket.get(), &QWebSocket::textMessageReceived, this, [this](const QString&) {
            sendError(DatabaseError::argument(QStringLiteral("Malformed frame: the channel takes binary CBOR frames only.")));
        });
        connect(m_socket.get(), &QWebSocket::disconnected, this, [this] { m_channel.drop(this); });
    }

    ~Session() override
    {
        stopAll();
        // abort can emit disconnected, which would call drop for a session already being
        // destroyed; the signals are cut first.
        m_socket->disconnect(this);
        m_socket->abort();
    }

    // Ends every listen of the connection in the store.
    void stopAll()
    {
        for (const auto& [id, opened] : m_listens)
            m_channel.m_store.stopListening(opened);
        // With both sets empty, the handlers' live test fails, so a late call from the store sends
        // nothing. A listen that is still opening finds its id gone when the store returns, and
        // stops itself then.
        m_listens.clear();
        m_opening.clear();
    }

    // The caller as the token says now: one whose token stopped verifying keeps no listen.
    void checkCaller()
    {
        // An anonymous caller has no standing to lose. This also makes the end below happen once:
        // after a token fails, m_caller is anonymous and later checks return here until an "auth"
        // frame signs in again.
        if (!m_caller.isSignedIn())
            return;
        const StoreCaller caller = m_channel.m_callerOf(m_token);
        if (!caller.isSignedIn())
            endAll(DatabaseError(DatabaseError::Kind::PermissionDenied,
                                 QStringLiteral("permission-denied: the channel's ID token no longer verifies "
                                                "(expired, revoked, or the account is disabled)")));
        // Set in both cases: a token that still verifies may now give a caller with other details,
        // and one that failed leaves later frames to be judged as coming from the caller
        // m_callerOf returned.
        m_caller = caller;
    }

private:
    void take(const QByteArray& frame)
    {
        // Counts frames not yet begun plus commits not yet answered, since a commit leaves the
        // queue long before it lands. With 300 waiting and 212 committing the sum is 512 and the
        // next frame is refused; at 511 it is still queued. The frame being handled is in neither
        // number.
        if (qsizetype(m_waiting.size()) + m_committing >= waitingFrameLimit) {
            const DatabaseError busy(DatabaseError::Kind::Unavailable,
                                     QStringLiteral("Too many frames waiting; this one was refused. Send more slowly."));
            // A commit is answered as one and a listen ends, so that the sender tries again later.
            std::optional<qint64> ref;
            std::optional<qint64> listen;
            // The frame is read just far enough to address the refusal. If it cannot be read, or
            // is neither a commit with a ref nor a listen with an id, both stay empty and a plain
            // error goes out.
            try {
                if (StoreWire::opOf(frame) == QLatin1String("commit"))
                    ref = commitRef(StoreWire::entriesOf(frame));
                else
                    listen = listenId(StoreWire::messageFrom(frame));
            } catch (const DatabaseError&) {
            }
            if (ref)
                m_socket->sendBinaryMessage(StoreWire::refusedCommitFrame(*ref, busy));
            else if (listen)
                sendEnded(*listen, busy);
            else
                sendError(busy);
            return;
        }
        m_waiting.push_back(frame);
        // One work loop at most runs for a session. While it is suspended in a listen, new frames
        // just join the queue and the loop picks them up when it resumes.
        if (!m_working)
            work();
    }

    QCoro::Task<> work()
    {
        // The session may be deleted while handle is suspended. After the await, self is tested
        // before any member is used, the loop condition included.
        QPointer<Session> self(this);
        m_working = true;
        while (!m_waiting.empty()) {
            const QByteArray frame = std::move(m_waiting.front());
            m_waiting.pop_front();
            std::optional<DatabaseError> refusal;
            // Lets the client match an error to its frame. It stays -1 for a commit, or when the
            // frame has no integer id, and sendError then leaves the id out.
            qint64 id = -1;
            try {
                // A commit is read straight from the frame's bytes; the other frames as trees.
                if (StoreWire::opOf(frame) == QLatin1String("commit")) {
                    takeCommit(StoreWire::entriesOf(frame));
                } else {
                    const QCborMap message = StoreWire::messageFrom(frame);
                    if (message.value(QStringLiteral("id")).isInteger())
                        id = message.value(QStringLiteral("id")).toInteger();
                    co_await handle(message);
                }
            } catch (const DatabaseError& error) {
                // The refusal is kept and sent after the try block, because the session must first
                // be known to exist still.
                refusal = error;
            }
            if (!self)
                co_return;
            if (refusal)
                sendError(*refusal, id);
        }
        m_working = false;
    }

    QCoro::Task<> handle(QCborMap message)
    {
        const QString op = message.value(QStringLiteral("op")).toString();
        if (op == QLatin1String("auth")) {
            const QCborValue token = message.value(QStringLiteral("token"));
            // Until the new token has verified, nothing is changed: a bad "auth" frame gets an
            // error, while the old token, caller and listens stay.
            if (!token.isString())
                throw DatabaseError::argument(QStringLiteral("Malformed frame: \"token\" is not a text"));
            const StoreCaller caller = m_channel.m_callerOf(token.toString());
            if (!caller.isSignedIn())
                throw DatabaseError(DatabaseError::Kind::PermissionDenied,
                                    QStringLiteral("permission-denied: the ID token did not verify"));
            // Listens opened for someone else end with the change of caller.
            if (caller.uid != m_caller.uid)
                endAll(DatabaseError(DatabaseError::Kind::PermissionDenied,
                                     QStringLiteral("permission-denied: the channel signed in as another user")));
            m_token = token.toString();
            m_caller = caller;
            send(QCborMap{{QStringLiteral("op"), QStringLiteral("auth")}, {QStringLiteral("uid"), caller.uid}});
            co_return;
        }
        if (op == QLatin1String("listen")) {
            checkCaller();
            co_await listen(message);
            co_return;
        }
        if (op == QLatin1String("stop")) {
            const qint64 id = clientId(message);
            const auto found = m_listens.find(id);
            // A stop for an unknown id is passed over without an error, since the listen may have
            // ended while the stop was on its way. No answer is sent in either case.
            if (found != m_listens.end()) {
                m_channel.m_store.stopListening(found->second);
                m_listens.erase(found);
            }
            co_return;
        }
        throw DatabaseError::argument(QStringLiteral("Unknown operation: \"%1\"").arg(op.left(40)));
    }

    // The client's number of a commit frame (one whose "op" is "commit"); none when it gives none.
    static std::optional<qint64> commitRef(const QHash<QString, QByteArrayView>& entries)
    {
        const QCborValue ref = StoreWire::valueOf(entries.value(QStringLiteral("ref")));
        if (!ref.isInteger())
            return std::nullopt;
        return ref.toInteger();
    }

    void takeCommit(const QHash<QString, QByteArrayView>& entries)
    {
        const std::optional<qint64> ref = commitRef(entries);
        // Without a ref no commit answer could be addressed, so this goes out as a general error.
        // Once the ref is known, a malformed commit is refused under it instead.
        if (!ref)
            throw DatabaseError::argument(QStringLiteral("Malformed frame: \"ref\" is not a commit number"));
        std::optional<CommitRequest> request;
        try {
            request = StoreWire::commitFrom(entries.value(QStringLiteral("commit")));
        } catch (const DatabaseError& error) {
            m_socket->sendBinaryMessage(StoreWire::refusedCommitFrame(*ref, error));
            return;
        }
        // Answered when it lands; the frames after it are taken meanwhile.
        commit(*ref, std::move(*request));
    }

    // Judged and applied as an HTTP commit is, for the channel's caller as its token says now.
    QCoro::Task<> commit(qint64 ref, CommitRequest request)
    {
        QPointer<Session> self(this);
        // Raised before the first suspension, so that take counts this commit from the moment it
        // leaves the queue.
        ++m_committing;
        QByteArray answer;
        try {
            checkCaller();
            const CommitResult result = co_await m_channel.m_store.commit(m_caller, request);
            answer = StoreWire::committedFrame(ref, result, request);
        } catch (const DatabaseError& error) {
            answer = StoreWire::refusedCommitFrame(ref, error);
        } catch (const std::exception& error) {
            // The reason stays in this machine's log; the client learns only that it failed.
            qWarning().noquote() << "☁️ A store commit failed:" << error.what();
            answer = StoreWire::refusedCommitFrame(ref, DatabaseError(DatabaseError::Kind::Internal,
                                                                      QStringLiteral("Internal error")));
        }
        // A session that is gone has neither a counter to lower nor a socket to answer on; the
        // commit itself may have landed all the same.
        if (!self)
            co_return;
        --m_committing;
        m_socket->sendBinaryMessage(answer);
    }

    // The client's number of a listen frame; none for another frame.
    static std::optional<qint64> listenId(const QCborMap& message)
    {
        const QCborValue id = message.value(QStringLiteral("id"));
        if (message.value(QStringLiteral("op")).toString() != QLatin1String("listen") || !id.isInteger() ||
            id.toInteger() < 0)
            return std::nullopt;
        return id.toInteger();
    }

    static qint64 clientId(const QCborMap& message)
    {
        const QCborValue id = message.value(QStringLiteral("id"));
        if (!id.isInteger() || id.toInteger() < 0)
            throw DatabaseError::argument(QStringLiteral("Malformed frame: \"id\" is not a listen number"));
        return id.toInteger();
    }

    QCoro::Task<> listen(QCborMap message)
    {
        const qint64 id = clientId(message);
        // Thrown as an error and not sent as "ended", which would tell the client that the listen
        // it already has under this id is over.
        if (m_listens.contains(id) || m_opening.contains(id))
            throw DatabaseError::argument(QStringLiteral("The listen %1 is open already.").arg(id));
        // Ended, so that its client asks again later instead of waiting for it.
        if (qsizetype(m_listens.size()) >= listenLimit) {
            sendEnded(id, DatabaseError(DatabaseError::Kind::Unavailable,
                                        QStringLiteral("This connection has %1 listens open, the most it may.").arg(listenLimit)));
            co_return;
        }
        const ListenTarget target = StoreWire::targetFrom(message.value(QStringLiteral("target")));
        qint64 resume = 0;
        const QCborValue resumeValue = message.value(QStringLiteral("resume"));
        // A missing "resume" means 0. One that is present must be an integer, so null is refused.
        if (!resumeValue.isUndefined()) {
            if (!resumeValue.isInteger())
                throw DatabaseError::argument(QStringLiteral("Malformed frame: \"resume\" is not a sequence number"));
            resume = resumeValue.toInteger();
        }
        QPointer<Session> self(this);
        // True from the insert into m_opening on, so that changes the store reports before its
        // listen call returns are sent too. It turns false as soon as the listen is stopped or
        // ended. self comes first because the other tests read through it.
        const auto live = [self, id] { return self && (self->m_listens.contains(id) || self->m_opening.contains(id)); };
        RuledStore::ListenHandlers handlers{
            [self, id, live](const QList<StoreChange>& changes) {
                if (!live())
                    return;
                self->m_socket->sendBinaryMessage(StoreWire::changesFrame(id, changes));
                // On its way now, not when this thread's event loop next turns: the commit's
                // answer and the other listeners' changes go out after it.
                self->m_socket->flush();
            },
            [self, id, live](const DatabaseError& error) {
                if (!live())
                    return;
                // The id may be in either set, depending on whether the store fails the listen
                // before or after its listen call returns. Once erased from both, it is free for a
                // new listen.
                self->m_listens.erase(id);
                self->m_opening.erase(id);
                self->sendEnded(id, error);
            },
            [self, id, live](qint64 sequence) {
                if (live())
                    self->send(QCborMap{{QStringLiteral("op"), QStringLiteral("current")}, {QStringLiteral("id"), id},
                                        {QStringLiteral("resume"), sequence}});
            }};
        // Must come before the store is called, or live would be false for handlers that run
        // during that call.
        m_opening.insert(id);
        const QString openedFor = m_caller.uid;
        std::optional<DatabaseError> refusal;
        quint64 opened = 0;
        try {
            opened = co_await m_channel.m_store.listen(m_caller, target, resume, handlers);
        } catch (const DatabaseError& error) {
            refusal = error;
        }
        if (!self)
            co_return;
        // erase gives 0 when the error handler or stopAll has taken the id out in the meantime,
        // and that is the one sign that this listen is no longer wanted.
        const bool wasOpening = m_opening.erase(id) > 0;
        if (refusal) {
            sendEnded(id, *refusal);
            co_return;
        }
        // Ended while it opened: nothing is left to keep.
        if (!wasOpening) {
            m_channel.m_store.stopListening(opened);
            co_return;
        }
        // The caller changed or lost their token while it opened.
        if (m_caller.uid != openedFor) {
            m_channel.m_store.stopListening(opened);
            sendEnded(id, DatabaseError(DatabaseError::Kind::PermissionDenied,
                                        QStringLiteral("permission-denied: the channel's caller changed")));
            co_return;
        }
        m_listens.emplace(id, opened);
    }

    void endAll(const DatabaseError& error)
    {
        // Copied because stopAll clears m_listens, while the ids are still needed for the "ended"
        // frames. The store is told to stop before the client hears of it.
        const auto listens = m_listens;
        stopAll();
        for (const auto& [id, opened] : listens)
            sendEnded(id, error);
    }

    void sendEnded(qint64 id, const DatabaseError& error)
    {
        send(QCborMap{{QStringLiteral("op"), QStringLiteral("ended")}, {QStringLiteral("id"), id},
                      {QStringLiteral("error"), StoreWire::error(error)}});
    }

    void sendError(const DatabaseError& error, qint64 id = -1)
    {
        QCborMap message{{QStringLiteral("op"), QStringLiteral("error")}, {QStringLiteral("error"), StoreWire::error(error)}};
        if (id >= 0)
            message.insert(QStringLiteral("id"), id);
        send(message);
    }

    void send(const QCborMap& message) { m_socket->sendBinaryMessage(message.toCborValue().toCbor()); }

    StoreListenChannel& m_channel;
    std::unique_ptr<QWebSocket> m_socket;
    std::optional<QString> m_token;
    // Initialised from m_token in the constructor, so it must stay declared after m_token and
    // m_channel.
    StoreCaller m_caller;
    std::deque<QByteArray> m_waiting;
    bool m_working = false;
    qsizetype m_committing = 0;   // commits taken and not answered yet
    std::map<qint64, quint64> m_listens;   // the client's number → the store's listen
    // Ids whose store listen has not returned yet, so there is no store number to stop them by. An
    // id moves from here to m_listens when the call succeeds.
    std::set<qint64> m_opening;
};

StoreListenChannel::StoreListenChannel(RuledStore& store, StoreEndpoint::CallerOf callerOf, QObject* parent)
    : QObject(parent), m_store(store), m_callerOf(std::move(callerOf))
{
    m_callerCheck.setInterval(callerCheckInterval);
    connect(&m_callerCheck, &QTimer::timeout, this, &StoreListenChannel::checkCallers);
}

StoreListenChannel::~StoreListenChannel() = default;

void StoreListenChannel::accept(std::unique_ptr<QWebSocket> socket, const QByteArray& host)
{
    const QNetworkRequest request = socket->request();
    // A web page may open a WebSocket to any address: only this machine's programs, which send
    // no origin, are served.
    if (request.url().path() != path || request.rawHeader("Host") != host || !socket->origin().isEmpty()) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Not served here"));
        socket.release()->deleteLater();
        return;
    }
    const QByteArray header = request.rawHeader("Authorization").trimmed();
    // Stays empty without a bearer header; the connection is still accepted, and m_callerOf
    // decides who a caller without a token is.
    std::optional<QString> token;
    if (header.startsWith("Bearer "))
        token = QString::fromLatin1(header.mid(7).trimmed());
    auto session = std::make_unique<Session>(*this, std::move(socket), token);
    Session* key = session.get();
    m_sessions.emplace(key, std::move(session));
    // The timer starts with the first session, and checkCallers stops it on a tick that finds
    // none, so an unused channel does not wake the thread.
    if (!m_callerCheck.isActive())
        m_callerCheck.start();
}

void StoreListenChannel::checkCallers()
{
    for (const auto& [key, session] : m_sessions)
        session->checkCaller();
    if (m_sessions.empty())
        m_callerCheck.stop();
}

void StoreListenChannel::drop(Session* session)
{
    const auto found = m_sessions.find(session);
    if (found == m_sessions.end())
        return;
    // Its listens end now: the session itself goes later (not from inside its own signal),
    // maybe after the channel and the store.
    found->second->stopAll();
    // Ownership is released before the entry is erased; otherwise erase would delete the session
    // while its signal is still running.
    found->second.release()->deleteLater();
    m_sessions.erase(found);
}
