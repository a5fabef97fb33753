#pragma once
#include <QString>

// The addresses of the guest pages the local cloud serves to any browser: the menu and its
// order and status pages, the order lookup, feedback and reservations. The desktop leaves them
// to the system browser rather than opening them in a web app window.
namespace GuestPaths {
inline const QString menu = QStringLiteral("/menu/");
inline const QString lookup = QStringLiteral("/order/");
inline const QString rate = QStringLiteral("/rate/");
inline const QString feedback = QStringLiteral("/feedback.html");
inline const QString reserve = QStringLiteral("/reserve/");
// The pages' one script, and the hosted web app's guest links ("/app/#/menu/…") it forwards.
inline const QString script = QStringLiteral("/guest.js");
inline const QString app = QStringLiteral("/app/");

inline bool isGuestPage(const QString& path)
{
    return path.startsWith(menu) || path.startsWith(lookup) || path.startsWith(rate) || path == feedback
           || path.startsWith(reserve);
}
}
