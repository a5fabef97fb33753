#pragma once
#include "store/remote_store.h"

#include "core/async/completion.h"
#include "core/async/retry_pause.h"

#include <QCborMap>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

class Clock;
class ClockAlarm;
class HttpClient;
class IdentityService;
class QWebSocket;

// The cloud database client's link to a store of record served over the network (the local
// cloud of this machine or of the one this till joined): reads over HTTP; commits, their
// answers and follows with resume points over one WebSocket; all in the store's wire form
// (cloud/store/README.md) and for the signed-in user's ID token. A call that cannot reach the
// store, and a commit whose channel closes before its answer, fail as Unavailable, which the
// client takes for a cut link (a commit sent again under its id lands once); the store's
// refusals come back as it gave them. Once it was opened, a cut channel is opened again on the
// clock, and every follow resumes where its last change left it.
class NetworkStoreLink final : public QObject, public RemoteStore
{
    Q_OBJECT
public:
    // The signed-in user's ID token; none while nobody is signed in.
    using TokenSource = std::function<QCoro::Task<std::optional<QString>>()>;
    // The tokens of whoever `identity` has signed in now (it may name no service yet). A
    // signed-in user whose token cannot be had now makes the call fail as Unavailable: sent
    // without one, a queued write would be refused for good.
    static TokenSource tokensOf(std::function<IdentityService*()> identity);

    // `origin` is "http://host:port" (or https).
    NetworkStoreLink(QUrl origin, HttpClient& http, TokenSource tokens, Clock& clock, QObject* parent = nullptr);
    ~NetworkStoreLink() override;

    QCoro::Task<std::optional<StoredDocument>> getDocument(QString path) override;
    QCoro::Task<QList<StoredDocument>> runQuery(QuerySpec spec) override;
    QCoro::Task<qint64> count(QuerySpec spec) override;
    QCoro::Task<CommitResult> commit(CommitRequest request) override;
    QCoro::Task<StoreChangesSince> changesSince(ListenTarget target, qint64 after) override;

    quint64 addChangeListener(ChangeListener listener) override;
    void removeChangeListener(quint64 id) override;

    quint64 follow(const ListenTarget& target, FollowEnded ended) override;
    void unfollow(quint64 id) override;

    bool isChannelOpen() const { return m_channelOpen; }
    // Called on each new channel socket before it opens (a joined machine pins its certificate).
    using ChannelSetUp = std::function<void(QWebSocket& socket, const QUrl& url)>;
    void setChannelSetUp(ChannelSetUp setUp) { m_channelSetUp = std::move(setUp); }

signals:
    // The follow has what its target held (or what changed since its resume point).
    void followCurrent(quint64 id);
    void channelOpenChanged(bool open);

private:
    struct Follow
    {
        ListenTarget target;
        FollowEnded ended;
        qint64 resume = 0;
        std::unique_ptr<ClockAlarm> retry;
    };
    // A commit waiting for the channel, or for its answer.
    struct PendingCommit
    {
        qint64 ref = 0;
        CommitRequest request;
        std::optional<QString> token;   // whom it is sent for
        QByteArray answer;              // the answer frame, read by the commit
        Completion answered;
    };

    QCoro::Task<QCborMap> call(QString operation, QCborMap body);
    QCoro::Task<> openChannel();
    // The open channel speaks for whoever the token names: a new token is sent on it, and
    // with none (signed out) the channel is opened again without one.
    void adoptChannelToken(const std::optional<QString>& token);
    QCoro::Task<> listenAsCurrentUser(quint64 id);
    QCoro::Task<> checkChannelToken();
    void scheduleTokenCheck();
    void sendListen(quint64 id, const Follow& follow);
    // The store ended the follow as too busy: it is sent again shortly.
    void retryFollow(quint64 id, Follow& follow);
    // `ring` on this link's thread once `delay` has passed on the clock, unless the link is gone.
    std::unique_ptr<ClockAlarm> alarmHere(std::chrono::milliseconds delay, std::function<void()> ring);
    // Its frame written in the link's room, and the room kept again once it is sent.
    QByteArray frameOf(const PendingCommit& commit);
    void keepRoom(QByteArray frame);
    // On the open channel, for the caller it was made for.
    void sendCommit(const PendingCommit& commit, const QByteArray& frame);
    void sendFrame(const QCborMap& frame);
    void onFrame(const QByteArray& frame);
    void onChannelClosed();
    void scheduleReopen();

    QUrl m_origin;
    HttpClient& m_http;
    TokenSource m_tokens;
    Clock& m_clock;
    StoreChangeListeners m_listeners;
    std::map<quint64, Follow> m_follows;
    quint64 m_nextFollow = 0;
    std::map<qint64, std::shared_ptr<PendingCommit>> m_commits;
    // Where commit frames are written, one at a time: a batch's frame takes no fresh memory.
    QByteArray m_frameRoom;
    qint64 m_nextCommit = 0;
    std::unique_ptr<QWebSocket> m_socket;
    ChannelSetUp m_channelSetUp;
    bool m_opening = false;
    bool m_channelOpen = false;
    // Counts the channels opened: a listen sent late goes only on the channel it was meant for.
    quint64 m_channelNumber = 0;
    std::optional<QString> m_channelToken;
    std::unique_ptr<ClockAlarm> m_reopenAlarm;
    std::unique_ptr<ClockAlarm> m_tokenAlarm;
    RetryPause m_reopenPause;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
