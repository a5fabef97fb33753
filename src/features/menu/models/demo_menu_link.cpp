/*
 * Recognises the demo restaurant's menu link and builds it, with the route held in the fragment.
 */
#include "features/menu/models/demo_menu_link.h"

namespace DemoMenuLink {

bool matches(const QString& store, const QUrlQuery& query)
{
    return store == storeId && query.hasQueryItem(QStringLiteral("demo"))
           && query.queryItemValue(QStringLiteral("demo"), QUrl::FullyDecoded) == QLatin1String("true");
}

QString url(const QUrl& base, MenuTemplate menuTemplate, const QString& hostedApp)
{
    const bool web = base.scheme() == QLatin1String("http") || base.scheme() == QLatin1String("https");
    QUrl address = web && !base.host().isEmpty() ? base : QUrl(hostedApp);
    address.setQuery(QString());
    address.setFragment(QString());
    QString fragment = QStringLiteral("/menu/") + storeId + QStringLiteral("?demo=true");
    if (menuTemplate != MenuTemplate::organic)
        fragment += QStringLiteral("&template=") + MenuTemplates::key(menuTemplate);
    // The fragment is joined as text after the base is encoded, so its "?demo=true" stays part of
    // the route behind the "#" and does not become the address's own query.
    return address.toString(QUrl::FullyEncoded) + QLatin1Char('#') + fragment;
}
}
