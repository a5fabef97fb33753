#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// Documents as the store keeps them on disk: CBOR, so integers and reals, texts and bytes stay
// apart, with timestamps as tagged microsecond counts.
namespace DocumentCodec {

// Throws DatabaseError for a value the database cannot hold.
QByteArray encode(const QVariantMap& document);
// Throws DatabaseError naming the path when the stored bytes are not a well-formed document.
QVariantMap decode(const QByteArray& bytes, const QString& path);
// Throws as decode() does when the bytes are not a document it reads, or hold anything after
// it, without making its values.
void check(const QByteArray& bytes, const QString& path);
// What Values::lookup() finds in the decoded document, without decoding the other fields.
QVariant field(const QByteArray& bytes, const QStringList& names, const QString& path);
// The same, telling a field that holds null from a missing one (nothing).
std::optional<QVariant> find(const QByteArray& bytes, const QStringList& names, const QString& path);

// Write data as a queue of writes keeps it: a document that may also hold cloud field
// transforms (FieldTransform), at any depth. Data without transforms comes out as encode()
// gives it; `hasTransforms`, when given, tells which it was.
QByteArray encodeWriteData(const QVariantMap& data, bool* hasTransforms = nullptr);
QVariantMap decodeWriteData(const QByteArray& bytes, const QString& path);

}  // namespace DocumentCodec
