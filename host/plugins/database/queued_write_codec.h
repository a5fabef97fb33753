#pragma once
#include "core/data/db/write_operation.h"

#include <QByteArray>
#include <QList>

// The operations of a queued write as the cache keeps them: CBOR, with the write data in the
// store's document form and the cloud field transforms tagged.
namespace QueuedWriteCodec {

// `data` holds each operation's data as DocumentCodec::encodeWriteData gives it.
QByteArray encode(const QList<WriteOperation>& operations, const QList<QByteArray>& data);
// Throws DatabaseError when the bytes are not a well-formed queued write.
QList<WriteOperation> decode(const QByteArray& bytes);

}  // namespace QueuedWriteCodec
