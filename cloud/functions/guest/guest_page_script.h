#pragma once
#include <QByteArray>

// The one script of the guest pages, served from their own origin ("/guest.js", CSP
// script-src 'self'): steppers and the order summary on the menu, the status page's refresh
// every 5 s, and "/app/#/menu/…" sent on to its page. It writes text only through textContent.
namespace GuestPageScript {
QByteArray source();
}
