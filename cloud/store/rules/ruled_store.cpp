/*
 * Stands between callers and a RemoteStore and lets through what StoreRules allow the given
 * StoreCaller. A read or query gathers the facts of the store concerned (its document and the
 * caller's member record), asks the rules for a verdict, and throws the refusal or returns the
 * store's answer. A commit takes its judgement along into commitJudged, so that it is judged on
 * the documents read there. Listens are registered in lookup tables; one change listener on the
 * underlying store queues changes per listen, and a coroutine for each listen hands them on in
 * order, judging access again when a document that decides it changed.
 */
#include "store/rules/ruled_store.h"

#include "store/document_codec.h"

#include "core/data/db/query_reader.h"

#include <QHash>
#include <vector>

// One open listen. The table of listens and a running drain share ownership, so a drain suspended
// in an await can still read `stopped` after the listen has left the tables.
struct RuledStore::Listen
{
    quint64 id = 0;
    StoreCaller caller;
    ListenTarget target;
    ListenHandlers handlers;
    // None for a group query or a path outside a store; such a listen has no entries in
    // m_byAccess, so no change makes it be judged again.
    std::optional<QString> store;   // whose store and member documents decide the access
    // Made once, as every commit asks each listen whether it concerns it.
    QString storePath;
    QString memberPath;
    // Empty for a document target; onChanges dereferences it only for ids in m_queries, which hold
    // query targets alone.
    std::optional<QueryReader> reader;   // of a query's target
    // Set from the verdict when the listen opens and refreshed each time the access is judged
    // again.
    bool eachDocument = false;      // every change is judged on its own
    // Changes not handed on yet, each with whether the access is to be judged again first.
    std::deque<std::pair<QList<StoreChange>, bool>> queue;
    // What the catch-up held: a change told afterwards of a commit up to here is in it already.
    qint64 caughtUpTo = 0;
    // True while the listen is being opened and while a drain runs: onChanges then only adds to
    // the queue, so there is one drain at a time and the order of commits is kept.
    bool draining = false;
    // Set once and not cleared; drain checks it again after its awaits, as the listen may be
    // stopped while it is suspended.
    bool stopped = false;
};

namespace {

// Keeps a missing document (none) apart from one that exists with no fields (an empty map), which
// the rules may judge differently.
std::optional<QVariantMap> dataOf(const std::optional<StoredDocument>& document)
{
    return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
}

// The write as the rules judge it: with the data it carries also when the client sent the
// document it makes instead, where the rules read its fields.
WriteOperation judgedForm(const CommitRequest& request, qsizetype index, bool exists)
{
    // A copy, so the request goes on to the store as the client sent it. The encoded document is
    // decoded only when the write carries no data and the rules look at its fields, which spares
    // the decoding otherwise.
    WriteOperation write = request.writes.at(index);
    const QByteArray given = index < request.documents.size() ? request.documents.at(index) : QByteArray();
    if (write.data.isEmpty() && !given.isEmpty() && StoreRules::judgesFieldsOf(write.path, write, exists))
        write.data = DocumentCodec::decode(given, write.path);
    return write;
}

// Throws the refusal unless the caller may make every write of the commit and read every
// document it names a precondition on, judged on `read`: each write's document, each store's
// document and the caller's member record there, then each precondition's document.
void judgeCommit(const StoreRules& rules, const StoreCaller& caller, const QStringList& stores,
                 const QList<std::optional<StoredDocument>>& read, CommitRequest& request)
{
    // The layout of `read` is the order in which commit() lists the paths. With 2 writes, 1 store
    // and 1 precondition: 0 and 1 are the writes' documents, 2 the store's, 3 the member record, 4
    // the precondition's. Changing one side without the other would judge on the wrong documents.
    const qsizetype writes = request.writes.size();
    QHash<QString, StoreRules::StoreFacts> factsByStore;
    for (qsizetype n = 0; n < stores.size(); ++n)
        factsByStore.insert(stores.at(n), rules.factsOf(dataOf(read.at(writes + 2 * n)), dataOf(read.at(writes + 2 * n + 1))));
    const auto factsOf = [&](const QString& path) -> const StoreRules::StoreFacts& {
        // A path whose store was not noted, as for a caller who is not signed in, gets default
        // facts, inserted here under its key. That insertion can move the others, so a returned
        // reference is good only until the next lookup.
        return factsByStore[StoreRules::storeOf(path).value_or(QString())];
    };
    // A precondition tells whether a document exists and its version: no less than a read.
    const qsizetype preconditionsAt = writes + 2 * stores.size();
    // Comes before the version check below: a caller who may not read the document gets the
    // refusal, not a stale error that would tell them its version had changed.
    for (qsizetype i = 0; i < request.preconditions.size(); ++i) {
        const QString& path = request.preconditions.at(i).path;
        if (!rules.allowsDocument(caller, StoreOperation::Get, path, factsOf(path), dataOf(read.at(preconditionsAt + i))))
            throw StoreRules::denied(StoreOperation::Get, path);
    }
    // A transaction that read what has changed since goes back to read again before its writes
    // are judged: judged on the new state, a till that lost a race would be refused a change it
    // never got to reconsider.
    for (qsizetype i = 0; i < request.preconditions.size(); ++i) {
        const std::optional<StoredDocument>& current = read.at(preconditionsAt + i);
        // A missing document counts as version 0. A precondition of 0 on a document now at version
        // 7 is stale, and so is one of 7 on a document since deleted.
        if ((current ? current->version : 0) != request.preconditions.at(i).version)
            throw request.preconditions.at(i).stale();
    }
    // Paths whose version the commit already depends on; the loop below adds no second
    // precondition for them.
    QSet<QString> pinned;
    for (const CommitPrecondition& precondition : request.preconditions)
        pinned.insert(precondition.path);
    QList<WriteOperation> judged;
    QList<std::optional<QVariantMap>> before;
    for (qsizetype i = 0; i < writes; ++i) {
        const std::optional<StoredDocument>& current = read.at(i);
        const WriteOperation write = judgedForm(request, i, current.has_value());
        judged.append(write);
        // Kept in step with `judged`, index by index, for the check of the whole commit after the
        // loop.
        before.append(dataOf(current));
        const StoreRules::StoreFacts& facts = factsOf(write.path);
        const std::optional<QVariantMap> stored = dataOf(current);
        // Stays Update for a set on an existing document and for a write that is neither a set nor
        // a delete, even when its document is missing.
        StoreOperation operation = StoreOperation::Update;
        if (write.kind == WriteOperation::Kind::Delete)
            operation = StoreOperation::Delete;
        else if (write.kind == WriteOperation::Kind::Set && !current)
            operation = StoreOperation::Create;
        if (!rules.allowsDocument(caller, operation, write.path, facts, stored, &write))
            throw StoreRules::denied(operation, write.path);
        // A set is a create or an update by whether the document exists: where the two are
        // judged apart, the commit holds only while the document is as it was judged.
        if (write.kind == WriteOperation::Kind::Set && !pinned.contains(write.path)) {
            // Asks the rules about the case that did not apply. If a set on a missing document is
            // allowed as a create but would be refused as an update, the commit gets a
            // precondition of version 0; if it is allowed on a document at version 7 but refused
            // as a create, one of version 7. When both are allowed nothing is pinned, and a change
            // in between does not fail the commit.
            const StoreOperation other = current ? StoreOperation::Create : StoreOperation::Update;
            if (!rules.allowsDocument(caller, other, write.path, facts, stored, &write)) {
                request.preconditions.append({write.path, current ? current->version : 0});
                pinned.insert(write.path);
            }
        }
    }
    // Looks at the writes together, after each has passed on its own: a commit can be refused here
    // although no single write was. The refusal names the customer returned.
    if (const std::optional<QString> customer = StoreRules::unbalancedCustomer(judged, before))
        throw StoreRules::denied(StoreOperation::Update, *customer);
}

}  // namespace

// The rules are shared and const because a commit's judge keeps its own reference to them and may
// run on the store's thread.
RuledStore::RuledStore(RemoteStore& store, StoreRules rules)
    : m_store(store), m_rules(std::make_shared<const StoreRules>(std::move(rules)))
{
    m_storeListener = m_store.addChangeListener([this](const QList<StoreChange>& changes) { onChanges(changes); });
}

RuledStore::~RuledStore()
{
    // Listening coroutines hold a weak pointer to this flag and look at it when they resume,
    // before they touch the members. Removing the listener matters as much, since it captures
    // `this`.
    m_alive.reset();
    m_store.removeChangeListener(m_storeListener);
}

// Takes its arguments by value, as the other coroutines here do: a reference could dangle once the
// coroutine is suspended.
QCoro::Task<StoreRules::StoreFacts> RuledStore::factsFor(StoreCaller caller, QString path)
{
    // A ticket's path is judged by the ticket document alone, without the store's and member's
    // documents.
    if (const std::optional<QString> ticket = StoreRules::ticketOf(path); ticket && caller.isSignedIn()) {
        StoreRules::StoreFacts facts;
        facts.ticket = dataOf(co_await m_store.getDocument(*ticket));
        co_return facts;
    }
    const std::optional<QString> storeId = StoreRules::storeOf(path);
    // Default facts, without reading anything; the rules still decide what they allow on those.
    if (!storeId || !caller.isSignedIn())
        co_return StoreRules::StoreFacts();
    const QString storePath = QStringLiteral("users/") + *storeId;
    // Both in one call, in the order factsOf takes them. For store s1 and caller u2 these are
    // users/s1 and users/s1/members/u2; either may be missing and is then passed as none.
    const QStringList paths{storePath, storePath + QStringLiteral("/members/") + caller.uid};
    const QList<std::optional<StoredDocument>> documents = co_await m_store.getDocuments(paths);
    co_return m_rules->factsOf(dataOf(documents.at(0)), dataOf(documents.at(1)));
}

QCoro::Task<std::optional<StoredDocument>> RuledStore::getDocument(StoreCaller caller, QString path)
{
    const StoreRules::StoreFacts facts = co_await factsFor(caller, path);
    // Read before the verdict because the rules judge the stored data. A missing document is
    // judged too, so a caller who may not read the path gets the refusal instead of an empty
    // answer.
    std::optional<StoredDocument> document = co_await m_store.getDocument(path);
    if (!m_rules->allowsDocument(caller, StoreOperation::Get, path, facts, dataOf(document)))
        throw StoreRules::denied(StoreOperation::Get, path);
    co_return document;
}

// Throws at the first document the caller may not get, so a query fails whole rather than
// returning a shortened list. The rules are asked about Get; `operation` and `path` only word the
// refusal, which names the query and not the document.
QCoro::Task<> RuledStore::judgeDocuments(StoreCaller caller, StoreOperation operation, QString path,
                                         QList<StoredDocument> documents)
{
    QHash<QString, StoreRules::StoreFacts> factsByStore;
    for (const StoredDocument& document : documents) {
        const QString storeId = StoreRules::storeOf(document.path).value_or(QString());
        // Facts are read once per store: fifty documents of one store cost a single reading of
        // them.
        if (!factsByStore.contains(storeId)) {
            const StoreRules::StoreFacts facts = co_await factsFor(caller, document.path);
            factsByStore.insert(storeId, facts);
        }
        const std::optional<QVariantMap> data(document.data);
        if (!m_rules->allowsDocument(caller, StoreOperation::Get, document.path, factsByStore.value(storeId), data))
            throw StoreRules::denied(operation, path);
    }
}

QCoro::Task<QList<StoredDocument>> RuledStore::runQuery(StoreCaller caller, QuerySpec spec)
{
    StoreRules::StoreFacts facts;
    // A group query is not tied to one store, so its collection is judged on default facts; if the
    // verdict is EachDocument, judgeDocuments reads the facts by each document's own path.
    if (!spec.group)
        facts = co_await factsFor(caller, spec.path);
    const StoreRules::Verdict verdict = m_rules->allowsCollection(caller, StoreOperation::Query, spec.path, spec.group, facts, &spec);
    if (verdict == StoreRules::Verdict::Denied)
        throw StoreRules::denied(StoreOperation::Query, spec.path);
    QList<StoredDocument> documents = co_await m_store.runQuery(spec);
    if (verdict == StoreRules::Verdict::EachDocument)
        co_await judgeDocuments(caller, StoreOperation::Query, spec.path, documents);
    co_return documents;
}

QCoro::Task<qint64> RuledStore::count(StoreCaller caller, QuerySpec spec)
{
    StoreRules::StoreFacts facts;
    if (!spec.group)
        facts = co_await factsFor(caller, spec.path);
    const StoreRules::Verdict verdict = m_rules->allowsCollection(caller, StoreOperation::Query, spec.path, spec.group, facts, &spec);
    if (verdict == StoreRules::Verdict::Denied)
        throw StoreRules::denied(StoreOperation::Query, spec.path);
    // The store's own count serves only when the whole collection is allowed. Otherwise the
    // documents are read and judged as in runQuery, and one unreadable document refuses the count
    // instead of being left out of it.
    if (verdict == StoreRules::Verdict::Allowed) {
        const qint64 counted = co_await m_store.count(spec);
        co_return counted;
    }
    const QList<StoredDocument> documents = co_await m_store.runQuery(spec);
    co_await judgeDocuments(caller, StoreOperation::Query, spec.path, documents);
    co_return qint64(documents.size());
}

QCoro::Task<CommitResult> RuledStore::commit(StoreCaller caller, CommitRequest request)
{
    // Every write's document as it is now and the facts of each store written to, read where
    // the commit applies and judged there in the same step.
    QStringList paths;
    paths.reserve(request.writes.size());
    QStringList stores;
    const auto noteStore = [&](const QString& path) {
        const std::optional<QString> storeId = StoreRules::storeOf(path);
        // Each store is noted once, since judgeCommit finds a store's pair of documents by its
        // position in this list. A caller who is not signed in has no member record, so no store
        // is noted.
        if (storeId && caller.isSignedIn() && !stores.contains(*storeId))
            stores.append(*storeId);
    };
    for (const WriteOperation& write : request.writes) {
        paths.append(write.path);
        noteStore(write.path);
    }
    for (const CommitPrecondition& precondition : request.preconditions)
        noteStore(precondition.path);
    // The order of appending is what judgeCommit relies on: the writes, then two paths per store,
    // then the preconditions. A path may occur twice, as each position is read for its own
    // purpose.
    for (const QString& storeId : stores) {
        const QString storePath = QStringLiteral("users/") + storeId;
        paths.append(storePath);
        paths.append(storePath + QStringLiteral("/members/") + caller.uid);
    }
    for (const CommitPrecondition& precondition : request.preconditions)
        paths.append(precondition.path);
    // A commit's id is the caller's own: another caller's earlier commit under the same id is
    // not this one, and is not answered as if it were.
    if (!request.id.isEmpty())
        request.id = caller.uid + QLatin1Char('/') + request.id;
    // Captures by value and without `this`, as the judge may run on another thread. The
    // preconditions it adds to the request are checked by the commit that follows.
    const RemoteStore::CommitJudge judge = [rules = m_rules, caller, stores](
                                               const QList<std::optional<StoredDocument>>& read, CommitRequest& request) {
        judgeCommit(*rules, caller, stores, read, request);
    };
    const CommitResult result = co_await m_store.commitJudged(std::move(request), std::move(paths), judge);
    co_return result;
}

QCoro::Task<StoreChangesSince> RuledStore::changesSince(StoreCaller caller, ListenTarget target, qint64 after)
{
    const StoreRules::Verdict verdict = co_await mayFollow(caller, target);
    if (verdict == StoreRules::Verdict::Denied)
        throw StoreRules::denied(StoreOperation::Listen, target.path);
    StoreChangesSince since = co_await m_store.changesSince(target, after);
    // Changes the caller may not read are left out, not refused. The sequence stays as the store
    // gave it, so the next resume also passes over what was dropped.
    if (verdict == StoreRules::Verdict::EachDocument)
        since.changes = co_await readableOf(caller, since.changes);
    co_return since;
}

// `data` is the document as just read, none when missing. The rules are asked about Listen here,
// where getDocument asks about Get.
QCoro::Task<bool> RuledStore::mayRead(StoreCaller caller, QString path, std::optional<QVariantMap> data)
{
    const StoreRules::StoreFacts facts = co_await factsFor(caller, path);
    co_return m_rules->allowsDocument(caller, StoreOperation::Listen, path, facts, data);
}

QCoro::Task<StoreRules::Verdict> RuledStore::mayFollow(StoreCaller caller, ListenTarget target)
{
    // A single document is judged at once on its present state, so the verdict is Allowed or
    // Denied and never EachDocument.
    if (target.document) {
        const std::optional<StoredDocument> document = co_await m_store.getDocument(target.path);
        const bool allowed = co_await mayRead(caller, target.path, dataOf(document));
        co_return allowed ? StoreRules::Verdict::Allowed : StoreRules::Verdict::Denied;
    }
    StoreRules::StoreFacts facts;
    if (!target.spec.group)
        facts = co_await factsFor(caller, target.path);
    const StoreRules::Verdict verdict =
        m_rules->allowsCollection(caller, StoreOperation::Listen, target.path, target.spec.group, facts, &target.spec);
    // The query runs outside the try: its failure reaches the caller as it is, while a
    // DatabaseError from judging the documents becomes Denied.
    if (verdict == StoreRules::Verdict::EachDocument) {
        // Followed as a query is read: refused when it would give a document the caller may not read.
        const QList<StoredDocument> documents = co_await m_store.runQuery(target.spec);
        try {
            co_await judgeDocuments(caller, StoreOperation::Listen, target.path, documents);
        } catch (const DatabaseError&) {
            co_return StoreRules::Verdict::Denied;
        }
    }
    // Still EachDocument when the present documents all passed, so that later changes go on being
    // judged one by one.
    co_return verdict;
}

// Drops what the caller may not read and keeps the rest in order, unlike judgeDocuments, which
// throws. A deletion has no data and is judged with none. The data is decoded for the rules only;
// the change is passed on in its stored form.
QCoro::Task<QList<StoreChange>> RuledStore::readableOf(StoreCaller caller, QList<StoreChange> changes)
{
    QList<StoreChange> readable;
    QHash<QString, StoreRules::StoreFacts> factsByStore;
    for (const StoreChange& change : changes) {
        std::optional<QVariantMap> data;
        if (change.data)
            data = DocumentCodec::decode(*change.data, change.path);
        const QString storeId = StoreRules::storeOf(change.path).value_or(QString());
        if (!factsByStore.contains(storeId)) {
            const StoreRules::StoreFacts facts = co_await factsFor(caller, change.path);
            factsByStore.insert(storeId, facts);
        }
        if (m_rules->allowsDocument(caller, StoreOperation::Listen, change.path, factsByStore.value(storeId), data))
            readable.append(change);
    }
    co_return readable;
}

// Opens a listen in fixed steps: register, judge, catch up from `resumeAfter` if given, then hand
// on what was queued meanwhile. The handlers can be called before the caller has the returned id.
QCoro::Task<quint64> RuledStore::listen(StoreCaller caller, ListenTarget target, std::optional<qint64> resumeAfter,
                                        ListenHandlers handlers)
{
    auto listen = std::make_shared<Listen>();
    listen->id = ++m_nextListen;
    listen->caller = caller;
    listen->target = target;
    listen->handlers = std::move(handlers);
    if (!target.spec.group)
        listen->store = StoreRules::storeOf(target.path);
    if (listen->store) {
        listen->storePath = QStringLiteral("users/") + *listen->store;
        listen->memberPath = listen->storePath + QStringLiteral("/members/") + caller.uid;
    }
    if (!target.document)
        listen->reader.emplace(listen->target.spec);
    // Registered before it is judged, so that nothing committed meanwhile is missed.
    listen->draining = true;
    // As `draining` is already true, changes told during the awaits below wait in the queue and
    // cannot overtake the catch-up.
    keep(listen);
    const std::weak_ptr<bool> alive = m_alive;
    StoreRules::Verdict verdict = StoreRules::Verdict::Denied;
    std::exception_ptr failure;
    StoreChangesSince catchUp;
    // Failures are held back so that the listen is taken out of the tables before they are thrown
    // on; otherwise onChanges would go on queueing for a listen nobody has.
    try {
        verdict = co_await mayFollow(caller, target);
        if (verdict != StoreRules::Verdict::Denied && resumeAfter) {
            catchUp = co_await m_store.changesSince(target, *resumeAfter);
            if (verdict == StoreRules::Verdict::EachDocument)
                catchUp.changes = co_await readableOf(caller, catchUp.changes);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The RuledStore was destroyed during an await: its tables are gone, so nothing is undone and
    // no handler is called.
    if (!alive.lock())
        co_return quint64(0);
    if (failure || verdict == StoreRules::Verdict::Denied) {
        forget(*listen);
        listen->stopped = true;
        if (failure)
            std::rethrow_exception(failure);
        throw StoreRules::denied(StoreOperation::Listen, target.path);
    }
    listen->eachDocument = verdict == StoreRules::Verdict::EachDocument;
    if (resumeAfter) {
        // With a catch-up read at sequence 40, a queued change of version 40 or lower is dropped
        // by drain and one of version 41 is handed on. Without a resume point this stays 0 and
        // neither handler is called here.
        listen->caughtUpTo = catchUp.sequence;
        if (!catchUp.changes.isEmpty() && listen->handlers.changes)
            listen->handlers.changes(catchUp.changes);
        // Called also when nothing changed, after the changes: it tells the listener the point up
        // to which it is now complete.
        if (listen->handlers.current)
            listen->handlers.current(catchUp.sequence);
    }
    // Given up before drain, which takes it again. With an empty queue, the next commit starts the
    // drain through onChanges.
    listen->draining = false;
    if (!listen->queue.empty())
        drain(listen);
    co_return listen->id;
}

void RuledStore::stopListening(quint64 id)
{
    const auto found = m_listens.find(id);
    if (found == m_listens.end())
        return;
    // Set before forget, which may release the last reference. A drain waiting in an await sees it
    // and hands nothing more on; `ended` is not called for a stop the caller asked for. An unknown
    // id is ignored, so stopping twice does no harm.
    found->second->stopped = true;
    forget(*found->second);
}

// Enters the listen in the tables that forget clears; the two must stay matched, since onChanges
// looks up ids from the other tables in m_listens with at(), which throws for a missing one.
void RuledStore::keep(const std::shared_ptr<Listen>& listen)
{
    m_listens.emplace(listen->id, listen);
    if (listen->target.document)
        m_byTarget.insert(listen->target.path, listen->id);
    else
        m_queries.insert(listen->id);
    if (listen->store) {
        m_byAccess.insert(listen->storePath, listen->id);
        m_byAccess.insert(listen->memberPath, listen->id);
    }
}

void RuledStore::forget(const Listen& listen)
{
    // Copied: the listen may go with its entry.
    const quint64 id = listen.id;
    if (listen.target.document)
        m_byTarget.remove(listen.target.path, id);
    else
        m_queries.erase(id);
    if (listen.store) {
        m_byAccess.remove(listen.storePath, id);
        m_byAccess.remove(listen.memberPath, id);
    }
    m_listens.erase(id);
}

void RuledStore::onChanges(const QList<StoreChange>& changes)
{
    // Every listen the changes concern gets them queued first, in the order the listens were
    // opened, then each is handed on: handing on may stop listens or open others.
    std::map<quint64, std::pair<QList<StoreChange>, bool>> queued;
    // A listen gets at most one queue entry per commit. If a commit changes both the caller's
    // member record and a followed document, the entry holds that document's change and the flag
    // to judge again, so the new access decides whether the change is handed on.
    for (const StoreChange& change : changes) {
        for (auto it = m_byTarget.constFind(change.path); it != m_byTarget.constEnd() && it.key() == change.path; ++it)
            queued[*it].first.append(change);
        // Sets the flag even if no followed document changed; the entry then has no changes but
        // still has the access judged.
        for (auto it = m_byAccess.constFind(change.path); it != m_byAccess.constEnd() && it.key() == change.path; ++it)
            queued[*it].second = true;
        for (const quint64 id : m_queries) {
            if (m_listens.at(id)->reader->contains(change.path))
                queued[id].first.append(change);
        }
    }
    std::vector<std::shared_ptr<Listen>> concerned;
    concerned.reserve(queued.size());
    for (auto& [id, entry] : queued) {
        const std::shared_ptr<Listen>& listen = m_listens.at(id);
        listen->queue.emplace_back(std::move(entry.first), entry.second);
        // A shared pointer, because a handler called in the loop below may stop a listen that is
        // still to come.
        concerned.push_back(listen);
    }
    for (const std::shared_ptr<Listen>& listen : concerned) {
        // A drain already running takes the new entry in its own loop.
        if (!listen->draining)
            drain(listen);
    }
}

// Not awaited by its callers, so it must deal with every failure itself; holding the listen by
// value keeps it alive across the awaits.
QCoro::Task<> RuledStore::drain(std::shared_ptr<Listen> listen)
{
    const std::weak_ptr<bool> alive = m_alive;
    listen->draining = true;
    while (!listen->queue.empty() && !listen->stopped) {
        // Moved out before any await, as onChanges may add to the queue while this coroutine is
        // suspended.
        auto [changes, judgeAgain] = std::move(listen->queue.front());
        listen->queue.pop_front();
        const qint64 caughtUpTo = listen->caughtUpTo;
        changes.removeIf([caughtUpTo](const StoreChange& change) { return change.version <= caughtUpTo; });
        std::exception_ptr failure;
        bool allowed = true;
        QList<StoreChange> readable;
        try {
            if (judgeAgain) {
                // Judged before the changes of the same commit are handed on: a caller who lost
                // access gets the end of the listen and not those changes.
                const StoreRules::Verdict verdict = co_await mayFollow(listen->caller, listen->target);
                allowed = verdict != StoreRules::Verdict::Denied;
                listen->eachDocument = verdict == StoreRules::Verdict::EachDocument;
            }
            if (allowed && listen->eachDocument) {
                readable = co_await readableOf(listen->caller, changes);
            } else {
                readable = std::move(changes);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Checked first after the awaits, as forget below uses the tables of a RuledStore that may
        // be gone.
        if (!alive.lock())
            co_return;
        if (listen->stopped)
            break;
        if (failure || !allowed) {
            // Out of the tables before `ended` is called, so the handler finds the listen already
            // closed and may open another or stop this id without effect.
            listen->stopped = true;
            forget(*listen);
            // The reason when the access was refused. A failure replaces it: a DatabaseError is
            // passed on as it is, any other standard exception as an Internal error with its text.
            DatabaseError error = StoreRules::denied(StoreOperation::Listen, listen->target.path);
            if (failure) {
                try {
                    std::rethrow_exception(failure);
                } catch (const DatabaseError& thrown) {
                    error = thrown;
                } catch (const std::exception& thrown) {
                    error = DatabaseError(DatabaseError::Kind::Internal, QString::fromUtf8(thrown.what()));
                }
            }
            if (listen->handlers.ended)
                listen->handlers.ended(error);
            co_return;
        }
        // Nothing is handed on when the entry only had the access judged again, or when its
        // changes were all caught up already or unreadable.
        if (!readable.isEmpty() && listen->handlers.changes)
            listen->handlers.changes(readable);
    }
    listen->draining = false;
}
