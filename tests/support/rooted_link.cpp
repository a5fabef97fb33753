/*
 * Carries each call in three steps: in() puts the prefix on the paths, m_store does the work, and
 * unrooted() with out() takes the prefix off the answer or the error. Changes travel the other
 * way, through one listener that the constructor registers on the store and that passes them on to
 * this link's own listeners.
 */
#include "support/rooted_link.h"

#include "core/data/db/document_reference.h"
#include "core/data/db/snapshots.h"

RootedLink::RootedLink(std::shared_ptr<RemoteStore> store, QString root)
    : m_store(std::move(store)), m_prefix(std::move(root) + QLatin1Char('/'))
{
    // Changes outside the root are dropped here, and a list with nothing left in it wakes no
    // listener. The id is kept because the destructor needs it.
    m_storeListener = m_store->addChangeListener([this](const QList<StoreChange>& changes) {
        const QList<StoreChange> mine = out(changes);
        if (!mine.isEmpty())
            m_listeners.notify(mine);
    });
}

RootedLink::~RootedLink()
{
    // The store is shared and can outlive this link, while the listener holds a bare this.
    m_store->removeChangeListener(m_storeListener);
}

QuerySpec RootedLink::in(QuerySpec spec) const
{
    // A group query names a collection id and no path, so there is nothing to prefix.
    if (!spec.group)
        spec.path = in(spec.path);
    // The cursor carries a full document path as well, so it is rebuilt with the rooted path and
    // the same data. Left bare, it would point outside the tree being queried.
    if (spec.startAfter)
        spec.startAfter = std::make_shared<const DocumentSnapshot>(
            DocumentReference(nullptr, in(spec.startAfter->reference().path())), spec.startAfter->data());
    return spec;
}

ListenTarget RootedLink::in(ListenTarget target) const
{
    if (target.document)
        return ListenTarget::ofDocument(in(target.path));
    return ListenTarget::ofQuery(in(target.spec));
}

QList<StoreChange> RootedLink::out(const QList<StoreChange>& changes) const
{
    QList<StoreChange> mine;
    for (const StoreChange& change : changes) {
        // The prefix ends in a slash, which keeps similar roots apart: with root "users/a",
        // "users/a/notes/1" comes out as "notes/1", while "users/ab/notes/1" is skipped.
        if (change.path.startsWith(m_prefix))
            mine.append({out(change.path), change.data, change.version});
    }
    return mine;
}

DatabaseError RootedLink::out(const DatabaseError& error) const
{
    QString message = error.message();
    return {error.kind(), message.replace(m_prefix, QString())};
}

template <typename T>
QCoro::Task<T> RootedLink::unrooted(QCoro::Task<T> call) const
{
    // The translated error is thrown once the handler has ended. Exceptions of other types pass
    // through untouched.
    std::optional<DatabaseError> failure;
    std::optional<T> answer;
    try {
        answer.emplace(co_await std::move(call));
    } catch (const DatabaseError& error) {
        failure = out(error);
    }
    if (failure)
        throw *failure;
    co_return T(std::move(*answer));
}

QCoro::Task<std::optional<StoredDocument>> RootedLink::getDocument(QString path)
{
    std::optional<StoredDocument> document = co_await unrooted(m_store->getDocument(in(path)));
    if (document)
        document->path = out(document->path);
    co_return document;
}

QCoro::Task<QList<StoredDocument>> RootedLink::runQuery(QuerySpec spec)
{
    QList<StoredDocument> documents = co_await unrooted(m_store->runQuery(in(std::move(spec))));
    for (StoredDocument& document : documents)
        document.path = out(document.path);
    co_return documents;
}

QCoro::Task<qint64> RootedLink::count(QuerySpec spec)
{
    const qint64 counted = co_await unrooted(m_store->count(in(std::move(spec))));
    co_return counted;
}

QCoro::Task<CommitResult> RootedLink::commit(CommitRequest request)
{
    // Writes and preconditions must both be rooted, or a precondition would be checked against a
    // different document than the one written.
    for (WriteOperation& write : request.writes)
        write.path = in(write.path);
    for (CommitPrecondition& precondition : request.preconditions)
        precondition.path = in(precondition.path);
    const CommitResult result = co_await unrooted(m_store->commit(std::move(request)));
    co_return result;
}

QCoro::Task<StoreChangesSince> RootedLink::changesSince(ListenTarget target, qint64 after)
{
    StoreChangesSince since = co_await unrooted(m_store->changesSince(in(std::move(target)), after));
    since.changes = out(since.changes);
    co_return since;
}

quint64 RootedLink::addChangeListener(ChangeListener listener)
{
    // These ids come from m_listeners, unlike those of follow(), which are the store's own and go
    // back to it in unfollow().
    return m_listeners.add(std::move(listener));
}

void RootedLink::removeChangeListener(quint64 id)
{
    m_listeners.remove(id);
}

quint64 RootedLink::follow(const ListenTarget& target, FollowEnded ended)
{
    // The callback uses this to translate the error, so a follow has to end before the link is
    // destroyed. An empty `ended` is allowed.
    return m_store->follow(in(target), [this, ended = std::move(ended)](const DatabaseError& error) {
        if (ended)
            ended(out(error));
    });
}

void RootedLink::unfollow(quint64 id)
{
    m_store->unfollow(id);
}
