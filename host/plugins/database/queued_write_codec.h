#pragma once
#include "core/data/db/write_operation.h"

#include <QByteArray>
#include <QList>

// The operations of a queued write as the cache keeps them: CBOR, with the write data in the
// store's document form and the cloud field transforms tagged.
namespace QueuedWriteCodec {

// Throws DatabaseError for a value the database cannot hold.
QByteArray encode(const QList<WriteOperation>& operations);
// Throws DatabaseError when the bytes are not a well-formed queued write.
QList<WriteOperation> decode(const QByteArray& bytes);

}  // namespace QueuedWriteCodec
