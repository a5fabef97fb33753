#pragma once
#include <QByteArray>
#include <QString>

// Who may do what with an object, by the first segment of its name. "users/<uid>/..." is that
// user's own, images only (JPEG, PNG, WebP) up to 15 MB; "downloads/..." is read by anyone and
// written with server authority only; every other prefix is refused until a rule opens it.
namespace StorageRules {

inline constexpr qint64 maxUserUpload = 15728640;

enum class Verdict { Allowed, Denied, TooLarge };

bool mayRead(const QString& name, const QString& callerUid);
Verdict mayWrite(const QString& name, const QString& callerUid, const QString& contentType, const QByteArray& bytes);
bool mayDelete(const QString& name, const QString& callerUid);

}
