#pragma once
#include "store/remote_store.h"

#include "core/data/db/database_error.h"

#include <QCborMap>
#include <QCborValue>
#include <QHash>

// The one wire form of the served store of record (cloud/store/README.md): CBOR maps, with
// documents, write data and query values inside as DocumentCodec bytes, so integers, reals,
// bytes and timestamps stay apart. Every reader throws DatabaseError (Argument) naming what is
// wrong with its input, and checks paths and sizes before anything reaches the store.
namespace StoreWire {

// Bigger documents are refused.
constexpr qsizetype documentLimitBytes = 1024 * 1024;
// More segments than this in a path are refused.
constexpr qsizetype pathDepthLimit = 64;
// A bigger call body or channel message is refused.
constexpr qsizetype messageLimitBytes = 16 * 1024 * 1024;

// "permission-denied", "invalid-argument", ... and back.
QString codeOf(DatabaseError::Kind kind);
DatabaseError::Kind kindOf(const QString& code);
QCborMap error(const DatabaseError& error);
// An answer's error; Internal when it is not one.
DatabaseError errorFrom(const QCborValue& value);

// Throws unless the path is a well-formed document (or collection) path within the limit.
void checkPath(const QString& path, bool document);

QCborMap document(const StoredDocument& document);
StoredDocument documentFrom(const QCborValue& value);
QCborMap change(const StoreChange& change);
StoreChange changeFrom(const QCborValue& value);

QCborMap query(const QuerySpec& spec);
QuerySpec queryFrom(const QCborValue& value);
QCborMap target(const ListenTarget& target);
ListenTarget targetFrom(const QCborValue& value);

// The body of a commit call, `{"commit": commit}`, written straight into bytes: a batch's
// documents are not copied into a tree first.
QByteArray commitMessage(const CommitRequest& request);
// The same commit as the channel's frame `{"op": "commit", "ref": ref, "commit": commit}`,
// written in `room`'s memory when it has enough (its bytes replaced).
QByteArray commitFrame(qint64 ref, const CommitRequest& request, QByteArray room = {});
// A commit read straight from its bytes (a message's "commit" entry), its documents taken as
// they came once each is checked.
CommitRequest commitFrom(QByteArrayView bytes);
// The answer to a commit call, `{"result": result}`, written straight into bytes, with the
// commit's changes; a change to a document that is exactly the one the request sent for its
// last write on that path goes without its data, which the reader takes from `request`.
QByteArray commitAnswer(const CommitResult& result, const CommitRequest& request);
// The channel's answer to a commit frame: `{"op": "commit", "ref", "result"}`, or with `"error"`.
QByteArray committedFrame(qint64 ref, const CommitResult& result, const CommitRequest& request);
QByteArray refusedCommitFrame(qint64 ref, const DatabaseError& error);
// The channel's frame of a listen's changes, `{"op": "changes", "id", "changes", "resume"}`,
// written straight into bytes; `resume` is the highest version among them.
QByteArray changesFrame(qint64 id, const QList<StoreChange>& changes);
// A commit's result read straight from its bytes (an answer's "result" entry).
CommitResult commitResultFrom(QByteArrayView bytes, const CommitRequest& request);

// One message: a CBOR map, the whole input and nothing after it.
QCborMap messageFrom(const QByteArray& bytes);
// The same message's entries under text keys (the first of a repeated one), each value left as
// its bytes within `bytes`: a batch's commit or its answer is then read once, straight from the
// bytes. With valueOf(), an entry as a tree.
QHash<QString, QByteArrayView> entriesOf(const QByteArray& bytes);
QCborValue valueOf(QByteArrayView bytes);
// The message's "op", read without the rest of it; empty when it has none (or is not CBOR: the
// whole read then says what is wrong with it).
QString opOf(const QByteArray& message);

}  // namespace StoreWire
