/*
 * Builds a store's public menu link by joining text, so id and name are encoded first: "Tea & Co"
 * becomes "Tea%20%26%20Co".
 */
#include "features/menu/models/qr_menu_link.h"

#include <QUrl>

namespace QrMenuLink {

QString restaurantName(const QString& storedName)
{
    return storedName.trimmed().isEmpty() ? QStringLiteral("Restaurant Menu") : storedName;
}

QString uriComponent(const QString& text)
{
    // toPercentEncoding keeps the unreserved characters (letters, digits, - . _ ~) already.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

QString publicLink(const QString& webAppHost, const QString& storeId, const QString& name)
{
    // The host must not end in a slash, since the path joined to it starts with one.
    return webAppHost + QStringLiteral("/app/#/menu/") + uriComponent(storeId) + QStringLiteral("?restaurant=") + uriComponent(name);
}

QString hostedApp(const QString& webAppHost)
{
    return webAppHost + QStringLiteral("/app/");
}
}
