#pragma once
#include <QString>

// The public menu link guests open from the store's QR code.
namespace QrMenuLink {
// The name as stored when it has more than blanks, else "Restaurant Menu".
QString restaurantName(const QString& storedName);
// Letters, digits and - _ . ! ~ * ' ( ) as they are, everything else percent-encoded from UTF-8.
QString uriComponent(const QString& text);
// `webAppHost` + "/app/#/menu/" + the store id + "?restaurant=" + the encoded name.
QString publicLink(const QString& webAppHost, const QString& storeId, const QString& restaurantName);
// Where the hosted web app's pages start: `webAppHost` + "/app/".
QString hostedApp(const QString& webAppHost);
}
