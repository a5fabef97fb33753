/*
 * Turns commits, queries, listen targets, documents, changes and errors into CBOR and back,
 * checking what comes in. Queries, targets, errors and single documents go through QCborMap trees;
 * commits, their results and change frames are written straight into bytes, and WireReader reads
 * commits and results without a tree. Both ways end in the same Field checks, so a wrong type is
 * refused alike. A commit's encoded documents sit in a list beside its writes, matched by index,
 * and its result may say "asSent" instead of repeating one, so reading a result needs the very
 * request that was sent.
 */
#include "store/store_wire.h"

#include "store/cbor_heads.h"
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

// One table serves codeOf() and kindOf(), so the two directions agree. The texts cross the wire: a
// changed one is read as Internal by a peer that still has the old table. A kind added without a
// row here is sent as "internal".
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
    // toMap() on a value of another type would give an empty map, so without the test a wrong
    // value would read as a map with no keys.
    if (!value.isMap())
        malformed(QString::fromLatin1(what) + QStringLiteral(" is not a map"));
    return value.toMap();
}

// One field's value as a message holds it: of the types the wire's fields have, else `Other`.
// Taken from a tree or straight from the bytes, and judged the same way either way.
struct Field
{
    // Missing and Other are kept apart: boolOf() and integerOf() can accept an absent field, but
    // refuse one that is there with a wrong type, null included.
    enum class Type { Missing, Text, Bytes, Integer, Bool, Other };
    Type type = Type::Missing;
    QString text;
    QByteArray bytes;
    qint64 integer = 0;
    bool boolean = false;
};

Field fieldOf(const QCborValue& value)
{
    Field field;
    // A QCborMap gives undefined for a key it does not have, so an absent key and an explicit
    // undefined look the same; WireReader::field() follows this.
    if (value.isUndefined())
        return field;
    field.type = Field::Type::Other;
    if (value.isString()) {
        field.type = Field::Type::Text;
        field.text = value.toString();
    } else if (value.isByteArray()) {
        field.type = Field::Type::Bytes;
        field.bytes = value.toByteArray();
    } else if (value.isInteger()) {
        field.type = Field::Type::Integer;
        field.integer = value.toInteger();
    } else if (value.isBool()) {
        field.type = Field::Type::Bool;
        field.boolean = value.toBool();
    }
    return field;
}

QString textOf(const Field& field, const char* key)
{
    if (field.type != Field::Type::Text)
        malformed(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
    return field.text;
}

qint64 integerOf(const Field& field, const char* key, std::optional<qint64> fallback = std::nullopt)
{
    // The fallback replaces an absent field only; with a fallback of 0, a text under the key still
    // throws.
    if (field.type == Field::Type::Missing && fallback)
        return *fallback;
    if (field.type != Field::Type::Integer)
        malformed(QStringLiteral("\"%1\" is not an integer").arg(QLatin1String(key)));
    return field.integer;
}

bool boolOf(const Field& field, const char* key)
{
    // An absent flag is false, so a sender may leave it out; the writers here do so with
    // "document" and "asSent".
    if (field.type == Field::Type::Missing)
        return false;
    if (field.type != Field::Type::Bool)
        malformed(QStringLiteral("\"%1\" is not true or false").arg(QLatin1String(key)));
    return field.boolean;
}

QByteArray bytesOf(const Field& field, const char* key)
{
    if (field.type != Field::Type::Bytes)
        malformed(QStringLiteral("\"%1\" is not bytes").arg(QLatin1String(key)));
    return field.bytes;
}

QString textOf(const QCborMap& map, const char* key)
{
    return textOf(fieldOf(map.value(QLatin1String(key))), key);
}

QByteArray bytesOf(const QCborMap& map, const char* key)
{
    return bytesOf(fieldOf(map.value(QLatin1String(key))), key);
}

qint64 integerOf(const QCborMap& map, const char* key, std::optional<qint64> fallback = std::nullopt)
{
    return integerOf(fieldOf(map.value(QLatin1String(key))), key, fallback);
}

bool boolOf(const QCborMap& map, const char* key)
{
    return boolOf(fieldOf(map.value(QLatin1String(key))), key);
}

QCborArray arrayOf(const QCborMap& map, const char* key)
{
    const QCborValue value = map.value(QLatin1String(key));
    // An absent list counts as empty, as WireReader::elements() has it; null does not and is
    // refused.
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
        // The codec's error is thrown again through malformed(), so whatever kind it had, the
        // caller sees an argument error with the codec's message inside.
        malformed(error.message());
    }
}

// A message read straight from its bytes, for those that carry a batch: its documents are
// taken once each, without a tree in between. Fields are read by key as a tree finds them.
class WireReader : CborHeads
{
public:
    explicit WireReader(QByteArrayView bytes) : CborHeads(bytes) {}

    // Runs `read` on the reader; what is wrong with the bytes is the caller's mistake.
    template <typename Read>
    static auto from(QByteArrayView bytes, Read read)
    {
        // DatabaseErrors thrown by `read` pass through unchanged; only the base reader's Malformed
        // is turned into one here. The reader lives just for this call, so a result must not refer
        // to it, though it may hold views into `bytes`.
        WireReader reader(bytes);
        try {
            return read(reader);
        } catch (const Malformed& wrong) {
            malformed(QStringLiteral("not CBOR (%1)").arg(wrong.reason));
        }
    }

    bool atEnd() const { return m_at == m_end; }

    // The value here, passed over, as its bytes.
    QByteArrayView value()
    {
        // The view points into the message itself and nothing is copied, so it is good only as
        // long as the caller's bytes are.
        const uchar* start = m_at;
        skip(m_depth);
        return QByteArrayView(start, m_at - start);
    }

    Field field()
    {
        Field field;
        field.type = Field::Type::Other;
        // The head is consumed once head() returns, so each branch must consume exactly what
        // follows it, or the next read starts in the middle of this value.
        const Head value = head();
        switch (value.major) {
        case 0:
        case 1:
            // As a tree reads them: an integer beyond a qint64 is not one.
            if (value.argument <= quint64(std::numeric_limits<qint64>::max())) {
                field.type = Field::Type::Integer;
                // CBOR stores a negative integer as -1 minus its argument: major 1 with argument 4
                // is -5, and with the largest qint64 it gives the smallest, still in range. A
                // larger argument leaves the type Other, which integerOf() refuses.
                field.integer = value.major == 0 ? qint64(value.argument) : -1 - qint64(value.argument);
            }
            return field;
        case 2:
            field.type = Field::Type::Bytes;
            field.bytes = stringOf(value);
            return field;
        case 3:
            field.type = Field::Type::Text;
            field.text = text(value);
            return field;
        case 7:
            // Simple values 20 and 21 are false and true. Null (22) and floats fall through and
            // stay Other; a float's bits belong to its head, so nothing is left to skip.
            if (value.info == 20 || value.info == 21) {
                field.type = Field::Type::Bool;
                field.boolean = value.info == 21;
            } else if (value.info == 23) {
                field.type = Field::Type::Missing;   // undefined, as a tree gives a missing key
            }
            return field;
        default:
            skipAfter(value, m_depth);
            return field;
        }
    }

    // Calls `take(key)` for each entry of the map here whose key is a text (its UTF-8), with the
    // reader at its value, which `take` reads whole; the other entries are passed over.
    template <typename Take>
    void entries(const char* what, Take take)
    {
        if (atEnd())
            malformed(QString::fromLatin1(what) + QStringLiteral(" is not a map"));
        const Head map = head();
        if (map.major != 5)
            malformed(QString::fromLatin1(what) + QStringLiteral(" is not a map"));
        within([&] {
            // A definite map counts pairs, so the loop runs `argument` times and takes a key and a
            // value each time; an indefinite one runs until its break.
            for (quint64 n = 0; map.indefinite ? !atBreak() : n < map.argument; ++n) {
                if (peekMajor() != 3) {
                    skip(m_depth);
                    skip(m_depth);
                    continue;
                }
                const QByteArray key = stringOf(head());
                if (!QByteArrayView(key).isValidUtf8())
                    throw notUtf8();
                // The key is a view of a local copy, gone when `take` returns. `take` must read
                // the value exactly once: left unread it would be taken for the next key, read
                // twice it would swallow that key.
                take(QByteArrayView(key));
            }
        });
    }

    // Calls `take()` for each element of the list here, the value of `key`; none when it is
    // missing.
    template <typename Take>
    void elements(const char* key, Take take)
    {
        // 0xf7 is CBOR's undefined, major 7 with value 23 (0xe0 + 23), which a tree treats like an
        // absent key.
        if (!atEnd() && *m_at == 0xf7) {
            ++m_at;
            return;
        }
        const Head list = head();
        if (list.major != 4)
            malformed(QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)));
        within([&] {
            for (quint64 n = 0; list.indefinite ? !atBreak() : n < list.argument; ++n)
                take();
        });
    }

    void pass() { skip(m_depth); }

    // The text under "op" in the map here, the entries before it passed over and those after it
    // left unread; empty when there is none.
    QString op()
    {
        const Head map = head();
        if (map.major != 5)
            return {};
        // within() is not used here, so m_depth stays as it was and the depth of the map's content
        // is given as m_depth + 1.
        for (quint64 n = 0; map.indefinite ? !atBreak() : n < map.argument; ++n) {
            bool wanted = false;
            if (peekMajor() == 3)
                wanted = stringOf(head()) == "op";
            else
                skip(m_depth + 1);
            if (wanted)
                return peekMajor() == 3 ? text(head()) : QString();
            skip(m_depth + 1);
        }
        return {};
    }

private:
    template <typename Read>
    void within(Read read)
    {
        // Maps and lists entered count one level each, and skip() is handed the level reached, so
        // nesting is counted from the outside of the message and not anew for each value passed
        // over. After a throw the level stays raised; from() drops the reader then.
        if (++m_depth > deepest)
            throw tooDeep();
        read();
        --m_depth;
    }

    // A string's bytes, whole or in chunks, in bytes of their own.
    QByteArray stringOf(const Head& found)
    {
        // A string with a known length is one run of bytes; an indefinite one comes in chunks that
        // have to be joined, so no view into the message could stand for both.
        if (!found.indefinite)
            return QByteArray(reinterpret_cast<const char*>(take(found.argument)), qsizetype(found.argument));
        QByteArray joined;
        chunks(found, [&](QByteArrayView chunk) { joined.append(chunk); });
        return joined;
    }

    QString text(const Head& found)
    {
        const QByteArray utf8 = stringOf(found);
        // Checked on the joined bytes, because fromUtf8() would replace invalid sequences instead
        // of failing, and two different paths could then turn into one text.
        if (!QByteArrayView(utf8).isValidUtf8())
            throw notUtf8();
        return QString::fromUtf8(utf8);
    }

    qsizetype m_depth = 0;
};

QByteArray valueBytes(const QVariant& value)
{
    // encode() takes a map of fields, so a lone value travels as a document with the one field
    // "v"; valueFrom() takes it out again.
    return DocumentCodec::encode({{QStringLiteral("v"), value}});
}

QVariant valueFrom(const QByteArray& bytes)
{
    return requestData(bytes, QStringLiteral("a query value"), false).value(QStringLiteral("v"));
}

QCborValue fieldPath(const FieldPath& field)
{
    // Null stands for the document's ID and a list for a field path. Names stay apart in the list:
    // {"a.b", "c"} needs no escaping to differ from {"a", "b", "c"}.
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
    // A later write on a path overrides the earlier: a set of A sent encoded, then an update of A,
    // leaves no entry, since the final document is no longer the one sent. `documents` may be
    // shorter than `writes`; a missing or empty entry means none was sent.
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
    // The counts given to startMap() must match the entries appended below, as they go out in the
    // map's head first: writes and preconditions make 2, an id makes 3.
    writer.startMap(request.id.isEmpty() ? 2 : 3);
    writer.append(QLatin1StringView("writes"));
    writer.startArray(quint64(request.writes.size()));
    for (qsizetype i = 0; i < request.writes.size(); ++i) {
        const WriteOperation& write = request.writes.at(i);
        const bool removal = write.kind == WriteOperation::Kind::Delete;
        const QByteArray given = removal || i >= request.documents.size() ? QByteArray() : request.documents.at(i);
        // A delete has kind and path (2), other writes add data and merge (4), and a sent document
        // adds its flag (5).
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
    // Opens a map of three and leaves it at the last key: the caller must append exactly one value
    // and then call endMap(). "op" goes first, so opOf() finds it without passing over anything.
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

// A commit's result with its changes, written straight into bytes; a change to a document that
// is exactly the one the request sent for its last write on that path goes without its data.
void writeCommitResult(QCborStreamWriter& writer, const CommitResult& result, const CommitRequest& request)
{
    const QHash<QString, QByteArray> sent = sentDocuments(request);
    writer.startMap(4);
    writer.append(QLatin1StringView("sequence"));
    writer.append(result.sequence);
    writer.append(QLatin1StringView("commitTime"));
    writer.append(result.commitTime.microsecondsSinceEpoch());
    writer.append(QLatin1StringView("alreadyApplied"));
    writer.append(result.alreadyApplied);
    writer.append(QLatin1StringView("changes"));
    writer.startArray(quint64(result.changes.size()));
    for (const StoreChange& one : result.changes) {
        const auto given = sent.constFind(one.path);
        // Compared byte for byte: a stored document that differs anywhere from the sent one goes
        // out in full. commitResultFrom() looks the path up in the same table built from its own
        // request, so both sides must go by sentDocuments().
        const bool asSent = one.data && given != sent.constEnd() && *given == *one.data;
        // Path and version, plus either the flag or the data; a change without data has just the
        // two.
        writer.startMap(asSent || one.data ? 3 : 2);
        writer.append(QLatin1StringView("path"));
        writer.append(one.path);
        writer.append(QLatin1StringView("version"));
        writer.append(one.version);
        if (asSent) {
            writer.append(QLatin1StringView("asSent"));
            writer.append(true);
        } else if (one.data) {
            writer.append(QLatin1StringView("data"));
            writer.append(*one.data);
        }
        writer.endMap();
    }
    writer.endArray();
    writer.endMap();
}

StoreChange changeOf(const Field& path, const Field& version, const Field& data)
{
    StoreChange change;
    change.path = textOf(path, "path");
    checkPath(change.path, true);
    change.version = integerOf(version, "version");
    // An absent data field leaves change.data unset, which is different from an empty document;
    // null is refused by bytesOf().
    if (data.type != Field::Type::Missing) {
        change.data = bytesOf(data, "data");
        // Kept as it came, once it reads as a document.
        DocumentCodec::check(*change.data, change.path);
    }
    return change;
}

// One write of a commit, judged once its map is read: a delete reads no data.
void addWrite(CommitRequest& request, const Field& kindField, const Field& pathField, const Field& dataField,
              const Field& mergeField, const Field& documentField)
{
    const QString kind = textOf(kindField, "kind");
    const QString path = textOf(pathField, "path");
    checkPath(path, true);
    if (kind == QLatin1String("delete")) {
        request.writes.append(WriteOperation::remove(path));
        return;
    }
    const QByteArray data = bytesOf(dataField, "data");
    checkSize(path, data.size());
    const bool merge = boolOf(mergeField, "merge");
    // The whole document, stored as it came once it reads as one.
    const bool document = boolOf(documentField, "document");
    // The bytes are to be the stored document itself, which a merge or an update, being only part
    // of one, cannot give.
    if (document && (kind != QLatin1String("set") || merge))
        malformed(QStringLiteral("only a whole set sends its document"));
    if (document) {
        // Its fields are read where a rule needs them; here only its shape.
        try {
            DocumentCodec::check(data, path);
        } catch (const DatabaseError& error) {
            malformed(error.message());
        }
        // Keeps `documents` in step with `writes` by index: if this is the third write and the two
        // before it were plain, the list grows to two empty entries and the bytes land at index 2.
        // Plain writes after it add none, so the list may end early.
        request.documents.resize(request.writes.size());
        request.documents.append(data);
        // The set carries no fields; whoever applies it must take the bytes from `documents` at
        // the same index.
        request.writes.append(WriteOperation::set(path, {}, {}));
        return;
    }
    const QVariantMap decoded = requestData(data, path, true);
    if (kind == QLatin1String("set"))
        request.writes.append(WriteOperation::set(path, decoded, {merge}));
    else if (kind == QLatin1String("update"))
        request.writes.append(WriteOperation::update(path, decoded));
    else
        malformed(QStringLiteral("unknown write kind \"%1\"").arg(kind.left(40)));
}

// The named fields of the map at the reader into `fields` (left missing where it has none).
void readFields(WireReader& reader, const char* what, std::initializer_list<std::pair<const char*, Field*>> fields)
{
    reader.entries(what, [&](QByteArrayView key) {
        for (const auto& [name, field] : fields) {
            if (key == QByteArrayView(name)) {
                *field = reader.field();
                // The value has been read; going on to pass() would skip the next key.
                return;
            }
        }
        reader.pass();
    });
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
    // toMap() and toString() give empty results for a wrong or absent value, so a bad answer does
    // not throw here but becomes an Internal error with the fallback message.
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
    // Segments are one more than slashes: "a/b/c/d" has three slashes and counts as 4. A path with
    // exactly pathDepthLimit segments passes.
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
    return changeOf(fieldOf(map.value(QStringLiteral("path"))), fieldOf(map.value(QStringLiteral("version"))),
                    fieldOf(map.value(QStringLiteral("data"))));
}

QCborMap query(const QuerySpec& spec)
{
    QCborArray filters;
    // The operator travels as its enum number, so the order of FilterOperator is part of the wire
    // format: a value put in the middle would shift those after it for a peer built with the old
    // order.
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
    // limit and startAfter are left out when unset, as queryFrom() goes by whether the key is
    // there.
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
    // With group set the path is a bare collection ID without slashes; otherwise it is a full
    // collection path, so the flag has to be read before the path can be judged.
    if (spec.group) {
        if (!DocumentPaths::isCollectionId(spec.path))
            throw DatabaseError::argument(QStringLiteral("A collection ID must not be empty or contain a slash."));
    } else {
        checkPath(spec.path, false);
    }
    for (const QCborValue& item : arrayOf(map, "filters")) {
        const QCborMap filter = mapOf(item, "a filter");
        const qint64 op = integerOf(filter, "op");
        // The range is tested before the cast to FilterOperator. WhereIn is the upper end, so an
        // operator added after it is refused until this line names it.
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
        // Checked as a qint64, before int(limit): 4294967297 would otherwise be cut down to 1. A
        // limit key holding null is refused by integerOf(), not taken as no limit.
        if (limit <= 0 || limit > std::numeric_limits<int>::max())
            throw DatabaseError::argument(QStringLiteral("A query limit must be positive."));
        spec.limit = int(limit);
    }
    if (map.contains(QStringLiteral("startAfter"))) {
        const QCborMap cursor = mapOf(map.value(QStringLiteral("startAfter")), "a cursor");
        const QString path = textOf(cursor, "path");
        checkPath(path, true);
        // The cursor is a snapshot whose reference is built with a null first argument; query()
        // reads only its path and data.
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

QByteArray commitFrame(qint64 ref, const CommitRequest& request, QByteArray room)
{
    // Room for the documents and what goes round them, so that the bytes do not move as they fill.
    qsizetype size = 64 + request.id.size();
    // An estimate, not a bound: with an id of 10 characters and one write on "a/b" sending 1000
    // bytes it is 64 + 10 + 48 + 3 + 1000 = 1125. A write without a sent document counts nothing
    // for its data, and the array then grows as usual.
    for (qsizetype i = 0; i < request.writes.size(); ++i)
        size += 48 + request.writes.at(i).path.size() + (i < request.documents.size() ? request.documents.at(i).size() : 0);
    QByteArray bytes = std::move(room);
    // `room` can be an earlier buffer: resize(0) drops its content but keeps its allocation when
    // nobody else shares it, and reserve() then enlarges it only if it is too small.
    bytes.resize(0);
    bytes.reserve(size);
    QCborStreamWriter writer(&bytes);
    startCommitFrame(writer, ref, "commit");
    writeCommit(writer, request);
    writer.endMap();
    return bytes;
}

CommitRequest commitFrom(QByteArrayView bytes)
{
    // Reads the commit's own map, the value under "commit", not the message around it.
    return WireReader::from(bytes, [](WireReader& reader) {
        CommitRequest request;
        reader.entries("a commit", [&](QByteArrayView key) {
            if (key == QByteArrayView("id")) {
                request.id = textOf(reader.field(), "id");
            } else if (key == QByteArrayView("writes")) {
                reader.elements("writes", [&] {
                    // Fields are gathered first and judged after the map is read, because the keys
                    // may come in any order: a "kind" after "data" still decides how the data is
                    // read. They are new for each write, so nothing carries over.
                    Field kind, path, data, merge, document;
                    readFields(reader, "a write",
                               {{"kind", &kind}, {"path", &path}, {"data", &data}, {"merge", &merge}, {"document", &document}});
                    addWrite(request, kind, path, data, merge, document);
                });
            } else if (key == QByteArrayView("preconditions")) {
                reader.elements("preconditions", [&] {
                    Field path, version;
                    readFields(reader, "a precondition", {{"path", &path}, {"version", &version}});
                    const QString checked = textOf(path, "path");
                    checkPath(checked, true);
                    request.preconditions.append({checked, integerOf(version, "version")});
                });
            } else {
                // Unknown keys are passed over, so a peer may add some without being refused.
                reader.pass();
            }
        });
        return request;
    });
}

QByteArray commitAnswer(const CommitResult& result, const CommitRequest& request)
{
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    writer.startMap(1);
    writer.append(QLatin1StringView("result"));
    writeCommitResult(writer, result, request);
    writer.endMap();
    return bytes;
}

QByteArray committedFrame(qint64 ref, const CommitResult& result, const CommitRequest& request)
{
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    startCommitFrame(writer, ref, "result");
    writeCommitResult(writer, result, request);
    writer.endMap();
    return bytes;
}

QByteArray refusedCommitFrame(qint64 ref, const DatabaseError& refusal)
{
    return commitAnswerFrame(ref, "error", error(refusal));
}

QByteArray changesFrame(qint64 id, const QList<StoreChange>& changes)
{
    qsizetype size = 64;
    qint64 resume = 0;
    for (const StoreChange& one : changes) {
        size += 32 + one.path.size() + (one.data ? one.data->size() : 0);
        // resume is the highest version among the changes, whatever their order: 7, 9, 8 gives 9.
        // An empty list gives 0.
        resume = std::max(resume, one.version);
    }
    QByteArray bytes;
    bytes.reserve(size);
    QCborStreamWriter writer(&bytes);
    writer.startMap(4);
    writer.append(QLatin1StringView("op"));
    writer.append(QLatin1StringView("changes"));
    writer.append(QLatin1StringView("id"));
    writer.append(id);
    writer.append(QLatin1StringView("changes"));
    writer.startArray(quint64(changes.size()));
    for (const StoreChange& one : changes) {
        writer.startMap(one.data ? 3 : 2);
        writer.append(QLatin1StringView("path"));
        writer.append(one.path);
        writer.append(QLatin1StringView("version"));
        writer.append(one.version);
        if (one.data) {
            writer.append(QLatin1StringView("data"));
            writer.append(*one.data);
        }
        writer.endMap();
    }
    writer.endArray();
    writer.append(QLatin1StringView("resume"));
    writer.append(resume);
    writer.endMap();
    return bytes;
}

CommitResult commitResultFrom(QByteArrayView bytes, const CommitRequest& request)
{
    // Has to be the request this result answers: its sent documents fill the changes marked
    // asSent.
    const QHash<QString, QByteArray> sent = sentDocuments(request);
    return WireReader::from(bytes, [&sent](WireReader& reader) {
        Field sequence, commitTime, alreadyApplied;
        QList<StoreChange> changes;
        reader.entries("a commit result", [&](QByteArrayView key) {
            if (key == QByteArrayView("sequence")) {
                sequence = reader.field();
            } else if (key == QByteArrayView("commitTime")) {
                commitTime = reader.field();
            } else if (key == QByteArrayView("alreadyApplied")) {
                alreadyApplied = reader.field();
            } else if (key == QByteArrayView("changes")) {
                reader.elements("changes", [&] {
                    Field path, version, data, asSent;
                    readFields(reader, "a change",
                               {{"path", &path}, {"version", &version}, {"data", &data}, {"asSent", &asSent}});
                    if (!boolOf(asSent, "asSent")) {
                        changes.append(changeOf(path, version, data));
                        return;
                    }
                    StoreChange change;
                    change.path = textOf(path, "path");
                    change.version = integerOf(version, "version");
                    const auto given = sent.constFind(change.path);
                    // The path needs no checkPath() here, as only a path of the request itself
                    // gets past this test. Its bytes are not checked again either, as they come
                    // from the request and not from the answer.
                    if (given == sent.constEnd())
                        malformed(QStringLiteral("a change as sent names a document the commit did not send: ") +
                                  change.path);
                    change.data = *given;
                    changes.append(change);
                });
            } else {
                reader.pass();
            }
        });
        // Built after all keys are read, as their order is free. An absent sequence or commitTime
        // throws, an absent alreadyApplied is false.
        CommitResult result{integerOf(sequence, "sequence"), Timestamp::fromMicroseconds(integerOf(commitTime, "commitTime")),
                            boolOf(alreadyApplied, "alreadyApplied")};
        result.changes = std::move(changes);
        return result;
    });
}

QCborMap messageFrom(const QByteArray& bytes)
{
    QCborStreamReader reader(bytes);
    const QCborValue value = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError)
        malformed(QStringLiteral("not CBOR (%1)").arg(reader.lastError().toString()));
    // fromCbor() reads one value and stops, so bytes left over are noticed only by comparing the
    // offset with the size.
    if (reader.currentOffset() != bytes.size())
        malformed(QStringLiteral("bytes after the message"));
    return mapOf(value, "the message");
}

QHash<QString, QByteArrayView> entriesOf(const QByteArray& bytes)
{
    // The values are views into `bytes`, skipped over and not decoded, so the caller must keep
    // that array alive and unchanged while using them. Each can then go to commitFrom(),
    // commitResultFrom() or valueOf().
    return WireReader::from(bytes, [](WireReader& reader) {
        QHash<QString, QByteArrayView> entries;
        reader.entries("the message", [&](QByteArrayView key) {
            const QString name = QString::fromUtf8(key);
            const QByteArrayView value = reader.value();
            // The first of a repeated key, as a tree finds it.
            if (!entries.contains(name))
                entries.insert(name, value);
        });
        if (!reader.atEnd())
            malformed(QStringLiteral("bytes after the message"));
        return entries;
    });
}

QString opOf(const QByteArray& message)
{
    // Built directly instead of through from(), because a message that cannot be read gives an
    // empty op rather than an error.
    WireReader reader(message);
    try {
        return reader.op();
    } catch (const CborHeads::Malformed&) {
        return {};
    } catch (const DatabaseError&) {
        return {};
    }
}

QCborValue valueOf(QByteArrayView bytes)
{
    // fromRawData() wraps the bytes without copying, so they must stay in place until fromCbor()
    // has returned.
    return QCborValue::fromCbor(QByteArray::fromRawData(bytes.data(), bytes.size()));
}

}  // namespace StoreWire
