#pragma once
#include <QByteArray>
#include <QString>

// Who may do what with an object, by the first segment of its name. "users/<uid>/..." is that
// user's own, images only (JPEG, PNG, WebP) up to 15 MB; "admin_image_library/..." is read by
// signed-in users and kept (images, the same limit) by operators with a verified address;
// "downloads/..." is read by anyone and written with server authority only; every other prefix
// is refused until a rule opens it.
namespace StorageRules {

inline constexpr qint64 maxUserUpload = 15728640;

enum class Verdict { Allowed, Denied, TooLarge };

// The user a verified ID token names (empty: nobody), and whether they are an operator whose
// address is verified.
struct Caller
{
    QString uid;
    bool isVerifiedOperator = false;
};

bool mayRead(const QString& name, const Caller& caller);
Verdict mayWrite(const QString& name, const Caller& caller, const QString& contentType, const QByteArray& bytes);
bool mayDelete(const QString& name, const Caller& caller);

}
