/*
 * Answers one HTTP call to the store at a time: handle checks method and size, asks m_callerOf who
 * is calling, and passes the rest of the path to answer, which decodes the CBOR body, awaits the
 * RuledStore and encodes the result. Bad input and store refusals travel as a thrown DatabaseError
 * up to handle, where failure makes them an error body with a status from statusOf. No state is
 * kept from one request to the next.
 */
#include "server/store_endpoint.h"

#include "store/rules/ruled_store.h"
#include "store/store_wire.h"

#include <QCborArray>

namespace {

const QString prefix = QStringLiteral("/v1/store/");

CloudReply cbor(int status, const QCborMap& body)
{
    return {status, QByteArrayLiteral("application/cbor"), body.toCborValue().toCbor()};
}

// The status follows from the error's kind by way of its wire code, so an error thrown in answer
// and one made in handle map alike.
CloudReply failure(const DatabaseError& error)
{
    const QCborMap body{{QStringLiteral("error"), StoreWire::error(error)}};
    return cbor(StoreEndpoint::statusOf(StoreWire::codeOf(error.kind())), body);
}

}  // namespace

StoreEndpoint::StoreEndpoint(RuledStore& store, CallerOf callerOf) : m_store(store), m_callerOf(std::move(callerOf))
{
}

int StoreEndpoint::statusOf(const QString& code)
{
    // Built once, on the first call. A code without a row here gives 500, so a new wire code needs
    // its own row to get another status.
    static const QHash<QString, int> statuses{
        {"invalid-argument", 400}, {"failed-precondition", 412}, {"unimplemented", 501}, {"not-found", 404},
        {"permission-denied", 403}, {"unavailable", 503}, {"aborted", 409}, {"deadline-exceeded", 504},
    };
    return statuses.value(code, 500);
}

bool StoreEndpoint::serves(const CloudRequest& request) const
{
    return request.path.startsWith(prefix);
}

QCoro::Task<CloudReply> StoreEndpoint::handle(CloudRequest request)
{
    if (request.method != "POST")
        co_return failure(DatabaseError::argument(QStringLiteral("The store of record takes POST requests only.")));
    // Checked before the token is looked at or the body parsed; a body of exactly bodyLimitBytes
    // still passes.
    if (request.body.size() > bodyLimitBytes)
        co_return failure(DatabaseError::argument(
            QStringLiteral("The request is %1 bytes, over the limit of %2 bytes.").arg(request.body.size()).arg(bodyLimitBytes)));
    const StoreCaller caller = m_callerOf(request.bearerToken());
    // For "/v1/store/get" the ten characters of the prefix are cut, which leaves "get". mid does
    // not check what it cuts, so serves must have accepted the path first.
    const QString operation = request.path.mid(prefix.size());
    std::optional<CloudReply> reply;
    try {
        reply = co_await answer(operation, caller, request.body);
    } catch (const DatabaseError& error) {
        reply = failure(error);
    }
    co_return *reply;
}

// The arguments are taken by value because the coroutine may suspend: its frame then holds its own
// copies until the store has answered.
QCoro::Task<CloudReply> StoreEndpoint::answer(QString operation, StoreCaller caller, QByteArray body)
{
    // A batch is read straight from the bytes.
    if (operation == QLatin1String("commit")) {
        const CommitRequest request = StoreWire::commitFrom(StoreWire::entriesOf(body).value(QStringLiteral("commit")));
        const CommitResult result = co_await m_store.commit(caller, request);
        co_return CloudReply{200, QByteArrayLiteral("application/cbor"), StoreWire::commitAnswer(result, request)};
    }
    const QCborMap message = StoreWire::messageFrom(body);
    if (operation == QLatin1String("get")) {
        const QCborValue pathValue = message.value(QStringLiteral("path"));
        if (!pathValue.isString())
            throw DatabaseError::argument(QStringLiteral("Malformed request: \"path\" is not a text"));
        const QString path = pathValue.toString();
        StoreWire::checkPath(path, true);
        const std::optional<StoredDocument> document = co_await m_store.getDocument(caller, path);
        // A missing document is an answer and not an error: status 200 with null under "document".
        const QCborValue found = document ? QCborValue(StoreWire::document(*document)) : QCborValue(QCborValue::Null);
        co_return cbor(200, QCborMap{{QStringLiteral("document"), found}});
    }
    if (operation == QLatin1String("query")) {
        const QuerySpec spec = StoreWire::queryFrom(message.value(QStringLiteral("query")));
        const QList<StoredDocument> documents = co_await m_store.runQuery(caller, spec);
        QCborArray list;
        for (const StoredDocument& document : documents)
            list.append(StoreWire::document(document));
        co_return cbor(200, QCborMap{{QStringLiteral("documents"), list}});
    }
    if (operation == QLatin1String("count")) {
        const QuerySpec spec = StoreWire::queryFrom(message.value(QStringLiteral("query")));
        const qint64 counted = co_await m_store.count(caller, spec);
        co_return cbor(200, QCborMap{{QStringLiteral("count"), counted}});
    }
    if (operation == QLatin1String("changes")) {
        const ListenTarget target = StoreWire::targetFrom(message.value(QStringLiteral("target")));
        const QCborValue after = message.value(QStringLiteral("after"));
        // A missing "after" is undefined and so refused too; 0 is the lowest number accepted.
        if (!after.isInteger() || after.toInteger() < 0)
            throw DatabaseError::argument(QStringLiteral("Malformed request: \"after\" is not a sequence number"));
        const StoreChangesSince since = co_await m_store.changesSince(caller, target, after.toInteger());
        QCborArray changes;
        for (const StoreChange& change : since.changes)
            changes.append(StoreWire::change(change));
        co_return cbor(200, QCborMap{{QStringLiteral("changes"), changes}, {QStringLiteral("sequence"), since.sequence}});
    }
    // The name is echoed cut to 60 characters, so that a long path does not swell the reply.
    throw DatabaseError(DatabaseError::Kind::Unsupported,
                        QStringLiteral("Unknown store operation: ") + operation.left(60));
}
