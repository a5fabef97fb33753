#pragma once
#include "domain/guest/guest_menu.h"
#include "features/menu/models/menu_template.h"

#include <QString>
#include <QUrl>
#include <QUrlQuery>

// The demo restaurant's guest menu link, which a demo's QR menu shows and the router opens as
// the demo menu.
namespace DemoMenuLink {
inline const QString storeId = GuestMenu::demoStoreId;

// The store is the demo restaurant and "demo" is exactly "true".
bool matches(const QString& storeId, const QUrlQuery& query);
// `base` without its query and with the fragment "/menu/demo_restaurant?demo=true", and
// "&template=" with the key unless the template is organic. A base that is no web address with
// a host (the desktop's file address) gives way to the hosted web app, `hostedApp`.
QString url(const QUrl& base, MenuTemplate menuTemplate, const QString& hostedApp);
}
