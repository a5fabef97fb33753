/*
 * Decides reads, writes and deletes from an object's name, the caller and, for writes, the bytes
 * themselves. It keeps no state and asks no store, and a name that matches no known prefix ends in
 * a refusal.
 */
#include "storage/storage_rules.h"

#include <QStringList>

namespace {

bool isOwnUserObject(const QString& name, const QString& callerUid)
{
    // An empty uid must fail, or "users//x" would count as a signed-out caller's own. "users/u1"
    // is refused too: an object needs a third segment.
    const QStringList segments = name.split(QLatin1Char('/'));
    return !callerUid.isEmpty() && segments.size() >= 3 && segments[0] == QLatin1String("users") &&
           segments[1] == callerUid;
}

bool isLibraryObject(const QString& name)
{
    return name.startsWith(QLatin1String("admin_image_library/"));
}

bool isDownload(const QString& name)
{
    return name.startsWith(QLatin1String("downloads/"));
}

// The bytes must be what the content type says.
bool isImage(const QString& contentType, const QByteArray& bytes)
{
    // "Image/PNG; q=1" is compared as "image/png".
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (type == QLatin1String("image/jpeg"))
        return bytes.startsWith("\xFF\xD8\xFF");
    if (type == QLatin1String("image/png"))
        return bytes.startsWith("\x89PNG\r\n\x1A\n");
    // The four bytes between the two marks hold a length and are not checked.
    if (type == QLatin1String("image/webp"))
        return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
    return false;
}

}

namespace StorageRules {

bool mayRead(const QString& name, const Caller& caller)
{
    return isDownload(name) || isOwnUserObject(name, caller.uid) || (isLibraryObject(name) && !caller.uid.isEmpty());
}

Verdict mayWrite(const QString& name, const Caller& caller, const QString& contentType, const QByteArray& bytes)
{
    // Tested before the size, so only callers who may write here are told an upload is too large.
    if (!isOwnUserObject(name, caller.uid) && !(isLibraryObject(name) && caller.isVerifiedOperator))
        return Verdict::Denied;
    if (bytes.size() > maxUserUpload)
        return Verdict::TooLarge;
    return isImage(contentType, bytes) ? Verdict::Allowed : Verdict::Denied;
}

bool mayDelete(const QString& name, const Caller& caller)
{
    return isOwnUserObject(name, caller.uid) || (isLibraryObject(name) && caller.isVerifiedOperator);
}

}
