#include "queued_write_codec.h"

#include "store/document_codec.h"

#include "core/data/db/database_error.h"

#include <QCborArray>
#include <QCborValue>

QByteArray QueuedWriteCodec::encode(const QList<WriteOperation>& operations)
{
    QCborArray array;
    for (const WriteOperation& operation : operations) {
        array.append(QCborArray{qint64(operation.kind), operation.path,
                                DocumentCodec::encodeWriteData(operation.data), operation.merge});
    }
    return QCborValue(array).toCbor();
}

QList<WriteOperation> QueuedWriteCodec::decode(const QByteArray& bytes)
{
    const auto malformed = [] {
        return DatabaseError(DatabaseError::Kind::Internal, QStringLiteral("A queued write in the cache is malformed."));
    };
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError || !value.isArray())
        throw malformed();
    QList<WriteOperation> operations;
    for (const QCborValue& entry : value.toArray()) {
        const QCborArray parts = entry.toArray();
        const qint64 kind = parts.at(0).toInteger(-1);
        if (!entry.isArray() || parts.size() != 4 || kind < qint64(WriteOperation::Kind::Set) ||
            kind > qint64(WriteOperation::Kind::Delete) || !parts.at(1).isString() || !parts.at(2).isByteArray() ||
            !parts.at(3).isBool())
            throw malformed();
        const QString path = parts.at(1).toString();
        operations.append({WriteOperation::Kind(kind), path,
                           DocumentCodec::decodeWriteData(parts.at(2).toByteArray(), path), parts.at(3).toBool()});
    }
    return operations;
}
