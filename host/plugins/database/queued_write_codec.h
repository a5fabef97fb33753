#pragma once
#include "core/data/db/write_operation.h"

#include <QByteArray>
#include <QList>

// The operations of a queued write as the cache keeps them: CBOR, with the write data in the
// store's document form and the cloud field transforms tagged. A whole set may be kept without
// its data (null in its place): its document is then the one its cache row shows, so that a
// long queue does not hold every document twice.
namespace QueuedWriteCodec {

// `data` holds each operation's data as DocumentCodec::encodeWriteData gives it; an operation
// whose `referenced` entry is true is kept without it.
QByteArray encode(const QList<WriteOperation>& operations, const QList<QByteArray>& data,
                  const QList<bool>& referenced = {});
// Throws DatabaseError when the bytes are not a well-formed queued write. `referenced` tells
// for each operation whether it was kept without its data (a whole set, its data then empty).
QList<WriteOperation> decode(const QByteArray& bytes, QList<bool>& referenced);

}  // namespace QueuedWriteCodec
