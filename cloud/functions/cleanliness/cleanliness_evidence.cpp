/*
 * Decides who may read or upload a cleanliness photo and moves its check on once the photo has
 * arrived. Both entry points derive the check's path from the photo's name. mayAccess compares the
 * upload's claimed digest with the check's, while confirm hashes the stored bytes themselves and
 * lets confirmed() change the status from "uploading" to "submitted".
 */
#include "functions/cleanliness/cleanliness_evidence.h"

#include "functions/function_registry.h"
#include "storage/object_storage.h"
#include "store/remote_store.h"
#include "store/rules/ruled_store.h"

#include "core/async/unobserved.h"
#include "core/data/db/database_error.h"
#include "core/utils/clock.h"

#include <QCryptographicHash>

namespace CleanlinessEvidence {

namespace {

const QString uploading = QStringLiteral("uploading");

// The check a photo's name belongs to; none for any other name under the prefix.
std::optional<QString> checkPathOf(const QString& name)
{
    // "cleanlinessEvidence/s1/c1/photo.jpg" splits into "s1", "c1" and "photo.jpg". The cut goes
    // by length alone, so the startsWith test below is what excludes other prefixes.
    const QStringList parts = name.mid(prefix.size()).split(QLatin1Char('/'));
    if (!name.startsWith(prefix) || parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty()
        || parts[2] != QLatin1String("photo.jpg"))
        return std::nullopt;
    return QStringLiteral("users/%1/cleanliness_checks/%2").arg(parts[0], parts[1]);
}

bool isJpeg(const QString& contentType, const QByteArray& bytes)
{
    // Parameters after a semicolon and letter case are ignored. Of the bytes only the first three
    // are looked at; the rest is not decoded.
    return contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower() == QLatin1String("image/jpeg")
        && bytes.startsWith(QByteArray("\xFF\xD8\xFF", 3));
}

// Path and digest are taken by value because confirm returns without waiting for this coroutine.
// Store and clock are references and must outlive it.
QCoro::Task<> confirmed(RemoteStore& store, Clock& clock, QString path, QString digest)
{
    const std::optional<StoredDocument> check = co_await store.getDocument(path);
    // A check already submitted, or one with another digest, is left as it is, so a second run
    // changes nothing.
    if (!check || check->data.value(QStringLiteral("status")) != QVariant(uploading)
        || check->data.value(QStringLiteral("imageHash")) != QVariant(digest))
        co_return;
    QVariantMap change;
    change.insert(QStringLiteral("status"), QStringLiteral("submitted"));
    change.insert(QStringLiteral("receivedAt"), QVariant::fromValue(clock.now()));
    CommitRequest request;
    request.writes = {WriteOperation::update(check->path, change)};
    // Not over a change made since the read.
    request.preconditions = {CommitPrecondition{check->path, check->version}};
    co_await store.commit(request);
}

}  // namespace

QCoro::Task<bool> mayAccess(RuledStore& store, StorageEndpoint::JudgedAccess access)
{
    const std::optional<QString> path = checkPathOf(access.name);
    if (!path || access.caller.uid.isEmpty())
        co_return false;
    std::optional<StoredDocument> check;
    try {
        StoreCaller caller;
        caller.uid = access.caller.uid;
        // Read as the caller under the store's rules, so being able to read the check is what
        // grants access to its photo; a DatabaseError counts as no.
        check = co_await store.getDocument(caller, *path);
    } catch (const DatabaseError&) {
        co_return false;
    }
    if (!check)
        co_return false;
    if (!access.upload)
        co_return true;
    const QString digest = check->data.value(QStringLiteral("imageHash")).toString();
    // The digest must not be empty: a check without "imageHash" and an upload without that
    // metadata would otherwise match as two empty texts.
    co_return !access.exists && check->data.value(QStringLiteral("status")) == QVariant(uploading)
        && check->data.value(QStringLiteral("authUid")) == QVariant(access.caller.uid) && !digest.isEmpty()
        && access.customMetadata.value(QStringLiteral("imageHash")).toString() == digest
        && access.bytes.size() <= maxPhotoBytes && isJpeg(access.contentType, access.bytes);
}

void confirm(const StoredObject& object, FunctionAuthority& authority)
{
    const std::optional<QString> path = checkPathOf(object.name);
    if (!path)
        return;
    // Gives 64 lower-case hex digits and is compared exactly, so the check's "imageHash" must be
    // written in that form.
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(authority.storage.read(object), QCryptographicHash::Sha256).toHex());
    startUnobserved(confirmed(authority.store, authority.clock, *path, digest));
}

}  // namespace CleanlinessEvidence
