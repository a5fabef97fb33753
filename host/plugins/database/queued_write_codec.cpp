#include "queued_write_codec.h"

#include "store/document_codec.h"

#include "core/data/db/database_error.h"

#include <QCborArray>
#include <QCborStreamWriter>
#include <QCborValue>

QByteArray QueuedWriteCodec::encode(const QList<WriteOperation>& operations, const QList<QByteArray>& data,
                                    const QList<bool>& referenced)
{
    const auto isReferenced = [&referenced](qsizetype i) { return i < referenced.size() && referenced.at(i); };
    qsizetype size = 16;
    for (qsizetype i = 0; i < operations.size(); ++i)
        size += (isReferenced(i) ? 0 : data.at(i).size()) + operations.at(i).path.size() * 3 + 32;
    QByteArray bytes;
    bytes.reserve(size);
    QCborStreamWriter writer(&bytes);
    writer.startArray(quint64(operations.size()));
    for (qsizetype i = 0; i < operations.size(); ++i) {
        const WriteOperation& operation = operations.at(i);
        writer.startArray(4);
        writer.append(qint64(operation.kind));
        writer.append(operation.path);
        if (isReferenced(i))
            writer.append(nullptr);
        else
            writer.append(data.at(i));
        writer.append(operation.merge);
        writer.endArray();
    }
    writer.endArray();
    return bytes;
}

QList<WriteOperation> QueuedWriteCodec::decode(const QByteArray& bytes, QList<bool>& referenced)
{
    const auto malformed = [] {
        return DatabaseError(DatabaseError::Kind::Internal, QStringLiteral("A queued write in the cache is malformed."));
    };
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError || !value.isArray())
        throw malformed();
    QList<WriteOperation> operations;
    referenced.clear();
    for (const QCborValue& entry : value.toArray()) {
        const QCborArray parts = entry.toArray();
        const qint64 kind = parts.at(0).toInteger(-1);
        if (!entry.isArray() || parts.size() != 4 || kind < qint64(WriteOperation::Kind::Set) ||
            kind > qint64(WriteOperation::Kind::Delete) || !parts.at(1).isString() || !parts.at(3).isBool())
            throw malformed();
        const QString path = parts.at(1).toString();
        const bool merge = parts.at(3).toBool();
        // Only a whole set is kept without its data.
        const bool byRow = parts.at(2).isNull() && kind == qint64(WriteOperation::Kind::Set) && !merge;
        if (!byRow && !parts.at(2).isByteArray())
            throw malformed();
        operations.append({WriteOperation::Kind(kind), path,
                           byRow ? QVariantMap() : DocumentCodec::decodeWriteData(parts.at(2).toByteArray(), path),
                           merge});
        referenced.append(byRow);
    }
    return operations;
}
