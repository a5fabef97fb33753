#include "store/store_wire.h"

#include "store/document_codec.h"

#include "core/data/db/document_reference.h"
#include "core/data/db/snapshots.h"
#include "core/data/db/document_paths.h"

#include <QCborArray>
#include <QCborStreamReader>
#include <QCborStreamWriter>

namespace StoreWire {

namespace {

struct CodeName
{
    DatabaseError::Kind kind;
    const char* code;
};

constexpr CodeName codes[] = {
    {DatabaseError::Kind::Argument, "invalid-argument"},
    {DatabaseError::Kind::State, "failed-precondition"},
    {DatabaseError::Kind::Unsupported, "unimplemented"},
    {DatabaseError::Kind::NotFound, "not-found"},
    {DatabaseError::Kind::PermissionDenied, "permission-denied"},
    {DatabaseError::Kind::Unavailable, "unavailable"},
    {DatabaseError::Kind::Aborted, "aborted"},
    {DatabaseError::Kind::DeadlineExceeded, "deadline-exceeded"},
    {DatabaseError::Kind::Internal, "internal"},
};

[[noreturn]] void malformed(const QString& what)
{
    throw DatabaseError::argument(QStringLiteral("Malformed request: ") + what);
}

QCborMap mapOf(const QCborValue& value, const char* what)
{
    if (!value.isMap())
        malformed(QString::fromLatin1(what) + QStringLiteral(" is not a map"));
    return value.toMap();
}

QString textOf(const QCborMap& map, const char* key)
{
    const QCborValue value = map.value(QLatin1String(key));
    if (!value.isString())
        malformed(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
    return value.toString();
}

qint64 integerOf(const QCborMap& map, const char* key, std::optional<qint64> fallback = std::nullopt)
{
    const QCborValue value = map.value(QLatin1String(key));
    if (value.isUndefined() && fallback)
        return *fallback;
    if (!value.isInteger())
        malformed(QStringLiteral("\"%1\" is not an integer").arg(QLatin1String(key)));
    return value.toInteger();
}

bool boolOf(const QCborMap& map, const char* key)
{
    const QCborValue value = map.value(QLatin1String(key));
    if (value.isUndefined())
        return false;
    if (!value.isBool())
        malformed(QStringLiteral("\"%1\" is not true or false").arg(QLatin1String(key)));
    return value.toBool();
}

QByteArray bytesOf(const QCborMap& map, const char* key)
{
    const QCborValue value = map.value(QLatin1String(key));
    if (!value.isByteArray())
        malformed(QStringLiteral("\"%1\" is not bytes").arg(QLatin1String(key)));
    return value.toByteArray();
}

QCborArray arrayOf(const QCborMap& map, const char* key)
{
    const QCborValue value = map.value(QLatin1String(key));
    if (value.isUndefined())
        return {};
    if (!value.isArray())
        malformed(QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)));
    return value.toArray();
}

void checkSize(const QString& path, qsizetype bytes)
{
    if (bytes > documentLimitBytes)
        throw DatabaseError::argument(QStringLiteral("The document %1 is %2 bytes, over the limit of %3 bytes.")
                                          .arg(path)
                                          .arg(bytes)
                                          .arg(documentLimitBytes));
}

// Data a request carries: bytes that are not a document are the caller's mistake.
QVariantMap requestData(const QByteArray& bytes, const QString& path, bool withTransforms)
{
    try {
        return withTransforms ? DocumentCodec::decodeWriteData(bytes, path) : DocumentCodec::decode(bytes, path);
    } catch (const DatabaseError& error) {
        malformed(error.message());
    }
}

QByteArray valueBytes(const QVariant& value)
{
    return DocumentCodec::encode({{QStringLiteral("v"), value}});
}

QVariant valueFrom(const QByteArray& bytes)
{
    return requestData(bytes, QStringLiteral("a query value"), false).value(QStringLiteral("v"));
}

QCborValue fieldPath(const FieldPath& field)
{
    if (field.isDocumentId())
        return QCborValue(QCborValue::Null);
    return QCborArray::fromStringList(field.components());
}

FieldPath fieldPathFrom(const QCborValue& value)
{
    if (value.isNull())
        return FieldPath::documentId();
    if (!value.isArray() || value.toArray().isEmpty())
        malformed(QStringLiteral("a field is neither a list of names nor null"));
    QStringList components;
    for (const QCborValue& name : value.toArray()) {
        if (!name.isString() || name.toString().isEmpty())
            malformed(QStringLiteral("a field name is not a text"));
        components.append(name.toString());
    }
    return FieldPath(components);
}

// Path → the document a commit sent for the last write on that path, when that write is a
// whole set sent encoded.
QHash<QString, QByteArray> sentDocuments(const CommitRequest& request)
{
    QHash<QString, QByteArray> sent;
    for (qsizetype i = 0; i < request.writes.size(); ++i) {
        const QString& path = request.writes.at(i).path;
        const QByteArray given = i < request.documents.size() ? request.documents.at(i) : QByteArray();
        if (given.isEmpty())
            sent.remove(path);
        else
            sent.insert(path, given);
    }
    return sent;
}

const char* kindName(WriteOperation::Kind kind)
{
    switch (kind) {
    case WriteOperation::Kind::Set:
        return "set";
    case WriteOperation::Kind::Update:
        return "update";
    case WriteOperation::Kind::Delete:
        return "delete";
    }
    return "";
}

void writeCommit(QCborStreamWriter& writer, const CommitRequest& request)
{
    writer.startMap(request.id.isEmpty() ? 2 : 3);
    writer.append(QLatin1StringView("writes"));
    writer.startArray(quint64(request.writes.size()));
    for (qsizetype i = 0; i < request.writes.size(); ++i) {
        const WriteOperation& write = request.writes.at(i);
        const bool removal = write.kind == WriteOperation::Kind::Delete;
        const QByteArray given = removal || i >= request.documents.size() ? QByteArray() : request.documents.at(i);
        writer.startMap(removal ? 2 : given.isEmpty() ? 4 : 5);
        writer.append(QLatin1StringView("kind"));
        writer.append(QLatin1StringView(kindName(write.kind)));
        writer.append(QLatin1StringView("path"));
        writer.append(write.path);
        if (!removal) {
            writer.append(QLatin1StringView("data"));
            writer.append(given.isEmpty() ? DocumentCodec::encodeWriteData(write.data) : given);
            writer.append(QLatin1StringView("merge"));
            writer.append(write.merge);
            if (!given.isEmpty()) {
                writer.append(QLatin1StringView("document"));
                writer.append(true);
            }
        }
        writer.endMap();
    }
    writer.endArray();
    writer.append(QLatin1StringView("preconditions"));
    writer.startArray(quint64(request.preconditions.size()));
    for (const CommitPrecondition& precondition : request.preconditions) {
        writer.startMap(2);
        writer.append(QLatin1StringView("path"));
        writer.append(precondition.path);
        writer.append(QLatin1StringView("version"));
        writer.append(precondition.version);
        writer.endMap();
    }
    writer.endArray();
    if (!request.id.isEmpty()) {
        writer.append(QLatin1StringView("id"));
        writer.append(request.id);
    }
    writer.endMap();
}

// The head of the channel's frame of commit `ref`, a commit or its answer: the value follows.
void startCommitFrame(QCborStreamWriter& writer, qint64 ref, const char* key)
{
    writer.startMap(3);
    writer.append(QLatin1StringView("op"));
    writer.append(QLatin1StringView("commit"));
    writer.append(QLatin1StringView("ref"));
    writer.append(ref);
    writer.append(QLatin1StringView(key));
}

QByteArray commitAnswerFrame(qint64 ref, const char* key, const QCborMap& value)
{
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    startCommitFrame(writer, ref, key);
    value.toCborValue().toCbor(writer);
    writer.endMap();
    return bytes;
}

}  // namespace

QString codeOf(DatabaseError::Kind kind)
{
    for (const CodeName& code : codes) {
        if (code.kind == kind)
            return QString::fromLatin1(code.code);
    }
    return QStringLiteral("internal");
}

DatabaseError::Kind kindOf(const QString& code)
{
    for (const CodeName& name : codes) {
        if (code == QLatin1String(name.code))
            return name.kind;
    }
    return DatabaseError::Kind::Internal;
}

QCborMap error(const DatabaseError& error)
{
    return {{QStringLiteral("code"), codeOf(error.kind())}, {QStringLiteral("message"), error.message()}};
}

DatabaseError errorFrom(const QCborValue& value)
{
    const QCborMap map = value.toMap();
    const QString message = map.value(QStringLiteral("message")).toString();
    return {kindOf(map.value(QStringLiteral("code")).toString()),
            message.isEmpty() ? QStringLiteral("The store of record failed without a reason.") : message};
}

void checkPath(const QString& path, bool document)
{
    if (!DocumentPaths::isWellFormed(path, document))
        throw DatabaseError::argument((document ? QStringLiteral("Invalid document path: ")
                                                : QStringLiteral("Invalid collection path: ")) +
                                      path);
    if (path.count(QLatin1Char('/')) + 1 > pathDepthLimit)
        throw DatabaseError::argument(
            QStringLiteral("The path %1 is deeper than %2 segments.").arg(path.left(200)).arg(pathDepthLimit));
}

QCborMap document(const StoredDocument& document)
{
    return {{QStringLiteral("path"), document.path},
            {QStringLiteral("data"), DocumentCodec::encode(document.data)},
            {QStringLiteral("version"), document.version},
            {QStringLiteral("updateTime"), document.updateTime.microsecondsSinceEpoch()}};
}

StoredDocument documentFrom(const QCborValue& value)
{
    const QCborMap map = mapOf(value, "a document");
    StoredDocument document;
    document.path = textOf(map, "path");
    checkPath(document.path, true);
    document.data = DocumentCodec::decode(bytesOf(map, "data"), document.path);
    document.version = integerOf(map, "version");
    document.updateTime = Timestamp::fromMicroseconds(integerOf(map, "updateTime"));
    return document;
}

QCborMap change(const StoreChange& change)
{
    QCborMap map{{QStringLiteral("path"), change.path}, {QStringLiteral("version"), change.version}};
    if (change.data)
        map.insert(QStringLiteral("data"), *change.data);
    return map;
}

StoreChange changeFrom(const QCborValue& value)
{
    const QCborMap map = mapOf(value, "a change");
    StoreChange change;
    change.path = textOf(map, "path");
    checkPath(change.path, true);
    change.version = integerOf(map, "version");
    if (map.contains(QStringLiteral("data"))) {
        change.data = bytesOf(map, "data");
        // Kept as it came, once it reads as a document.
        DocumentCodec::check(*change.data, change.path);
    }
    return change;
}

QCborMap query(const QuerySpec& spec)
{
    QCborArray filters;
    for (const FieldFilter& filter : spec.filters)
        filters.append(QCborMap{{QStringLiteral("field"), fieldPath(filter.field)},
                                {QStringLiteral("op"), int(filter.op)},
                                {QStringLiteral("value"), valueBytes(filter.operand)}});
    QCborArray orderings;
    for (const FieldOrdering& ordering : spec.orderings)
        orderings.append(QCborMap{{QStringLiteral("field"), fieldPath(ordering.field)},
                                  {QStringLiteral("descending"), ordering.descending}});
    QCborMap map{{QStringLiteral("path"), spec.path}, {QStringLiteral("group"), spec.group},
                 {QStringLiteral("filters"), filters}, {QStringLiteral("orderBy"), orderings}};
    if (spec.limit)
        map.insert(QStringLiteral("limit"), *spec.limit);
    if (spec.startAfter)
        map.insert(QStringLiteral("startAfter"),
                   QCborMap{{QStringLiteral("path"), spec.startAfter->reference().path()},
                            {QStringLiteral("data"),
                             DocumentCodec::encode(spec.startAfter->data().value_or(QVariantMap()))}});
    return map;
}

QuerySpec queryFrom(const QCborValue& value)
{
    const QCborMap map = mapOf(value, "a query");
    QuerySpec spec;
    spec.path = textOf(map, "path");
    spec.group = boolOf(map, "group");
    if (spec.group) {
        if (!DocumentPaths::isCollectionId(spec.path))
            throw DatabaseError::argument(QStringLiteral("A collection ID must not be empty or contain a slash."));
    } else {
        checkPath(spec.path, false);
    }
    for (const QCborValue& item : arrayOf(map, "filters")) {
        const QCborMap filter = mapOf(item, "a filter");
        const qint64 op = integerOf(filter, "op");
        if (op < int(FilterOperator::IsEqualTo) || op > int(FilterOperator::WhereIn))
            malformed(QStringLiteral("unknown filter operator %1").arg(op));
        spec.filters.append({fieldPathFrom(filter.value(QStringLiteral("field"))), FilterOperator(op),
                             valueFrom(bytesOf(filter, "value"))});
    }
    for (const QCborValue& item : arrayOf(map, "orderBy")) {
        const QCborMap ordering = mapOf(item, "an ordering");
        spec.orderings.append({fieldPathFrom(ordering.value(QStringLiteral("field"))), boolOf(ordering, "descending")});
    }
    if (map.contains(QStringLiteral("limit"))) {
        const qint64 limit = integerOf(map, "limit");
        if (limit <= 0 || limit > std::numeric_limits<int>::max())
            throw DatabaseError::argument(QStringLiteral("A query limit must be positive."));
        spec.limit = int(limit);
    }
    if (map.contains(QStringLiteral("startAfter"))) {
        const QCborMap cursor = mapOf(map.value(QStringLiteral("startAfter")), "a cursor");
        const QString path = textOf(cursor, "path");
        checkPath(path, true);
        spec.startAfter = std::make_shared<const DocumentSnapshot>(
            DocumentReference(nullptr, path), requestData(bytesOf(cursor, "data"), path, false));
    }
    return spec;
}

QCborMap target(const ListenTarget& target)
{
    if (target.document)
        return {{QStringLiteral("document"), target.path}};
    return {{QStringLiteral("query"), query(target.spec)}};
}

ListenTarget targetFrom(const QCborValue& value)
{
    const QCborMap map = mapOf(value, "a target");
    if (map.contains(QStringLiteral("document"))) {
        const QString path = textOf(map, "document");
        checkPath(path, true);
        return ListenTarget::ofDocument(path);
    }
    if (map.contains(QStringLiteral("query")))
        return ListenTarget::ofQuery(queryFrom(map.value(QStringLiteral("query"))));
    malformed(QStringLiteral("a target names neither a document nor a query"));
}

QByteArray commitMessage(const CommitRequest& request)
{
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    writer.startMap(1);
    writer.append(QLatin1StringView("commit"));
    writeCommit(writer, request);
    writer.endMap();
    return bytes;
}

QByteArray commitFrame(qint64 ref, const CommitRequest& request)
{
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    startCommitFrame(writer, ref, "commit");
    writeCommit(writer, request);
    writer.endMap();
    return bytes;
}

CommitRequest commitFrom(const QCborValue& value)
{
    const QCborMap map = mapOf(value, "a commit");
    CommitRequest request;
    if (map.contains(QStringLiteral("id")))
        request.id = textOf(map, "id");
    for (const QCborValue& item : arrayOf(map, "writes")) {
        const QCborMap write = mapOf(item, "a write");
        const QString kind = textOf(write, "kind");
        const QString path = textOf(write, "path");
        checkPath(path, true);
        if (kind == QLatin1String("delete")) {
            request.writes.append(WriteOperation::remove(path));
            continue;
        }
        const QByteArray data = bytesOf(write, "data");
        checkSize(path, data.size());
        const bool merge = boolOf(write, "merge");
        // The whole document, stored as it came once it reads as one.
        const bool document = boolOf(write, "document");
        if (document && (kind != QLatin1String("set") || merge))
            malformed(QStringLiteral("only a whole set sends its document"));
        if (document) {
            // Its fields are read where a rule needs them; here only its shape.
            try {
                DocumentCodec::check(data, path);
            } catch (const DatabaseError& error) {
                malformed(error.message());
            }
            request.documents.resize(request.writes.size());
            request.documents.append(data);
            request.writes.append(WriteOperation::set(path, {}, {}));
            continue;
        }
        const QVariantMap decoded = requestData(data, path, true);
        if (kind == QLatin1String("set"))
            request.writes.append(WriteOperation::set(path, decoded, {merge}));
        else if (kind == QLatin1String("update"))
            request.writes.append(WriteOperation::update(path, decoded));
        else
            malformed(QStringLiteral("unknown write kind \"%1\"").arg(kind.left(40)));
    }
    for (const QCborValue& item : arrayOf(map, "preconditions")) {
        const QCborMap precondition = mapOf(item, "a precondition");
        const QString path = textOf(precondition, "path");
        checkPath(path, true);
        request.preconditions.append({path, integerOf(precondition, "version")});
    }
    return request;
}

QCborMap commitResult(const CommitResult& result, const CommitRequest& request)
{
    const QHash<QString, QByteArray> sent = sentDocuments(request);
    QCborArray changes;
    for (const StoreChange& one : result.changes) {
        const auto given = sent.constFind(one.path);
        if (one.data && given != sent.constEnd() && *given == *one.data)
            changes.append(QCborMap{{QStringLiteral("path"), one.path},
                                    {QStringLiteral("version"), one.version},
                                    {QStringLiteral("asSent"), true}});
        else
            changes.append(change(one));
    }
    return {{QStringLiteral("sequence"), result.sequence},
            {QStringLiteral("commitTime"), result.commitTime.microsecondsSinceEpoch()},
            {QStringLiteral("alreadyApplied"), result.alreadyApplied},
            {QStringLiteral("changes"), changes}};
}

QByteArray committedFrame(qint64 ref, const CommitResult& result, const CommitRequest& request)
{
    return commitAnswerFrame(ref, "result", commitResult(result, request));
}

QByteArray refusedCommitFrame(qint64 ref, const DatabaseError& refusal)
{
    return commitAnswerFrame(ref, "error", error(refusal));
}

CommitResult commitResultFrom(const QCborValue& value, const CommitRequest& request)
{
    const QCborMap map = mapOf(value, "a commit result");
    CommitResult result{integerOf(map, "sequence"), Timestamp::fromMicroseconds(integerOf(map, "commitTime")),
                        boolOf(map, "alreadyApplied")};
    const QHash<QString, QByteArray> sent = sentDocuments(request);
    for (const QCborValue& item : arrayOf(map, "changes")) {
        const QCborMap entry = mapOf(item, "a change");
        if (!boolOf(entry, "asSent")) {
            result.changes.append(changeFrom(item));
            continue;
        }
        StoreChange change;
        change.path = textOf(entry, "path");
        change.version = integerOf(entry, "version");
        const auto given = sent.constFind(change.path);
        if (given == sent.constEnd())
            malformed(QStringLiteral("a change as sent names a document the commit did not send: ") + change.path);
        change.data = *given;
        result.changes.append(change);
    }
    return result;
}

QCborMap messageFrom(const QByteArray& bytes)
{
    QCborStreamReader reader(bytes);
    const QCborValue value = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError)
        malformed(QStringLiteral("not CBOR (%1)").arg(reader.lastError().toString()));
    if (reader.currentOffset() != bytes.size())
        malformed(QStringLiteral("bytes after the message"));
    return mapOf(value, "the message");
}

}  // namespace StoreWire
