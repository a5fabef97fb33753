#include "core/routing/route_location.h"

RouteLocation RouteLocation::parse(const QString& location)
{
    QString text = location;
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        text.truncate(hash);
    RouteLocation result;
    const qsizetype question = text.indexOf(QLatin1Char('?'));
    result.path = question >= 0 ? text.left(question) : text;
    if (question >= 0)
        result.query.setQuery(text.mid(question + 1));
    if (result.path.isEmpty())
        result.path = QStringLiteral("/");
    return result;
}

QString RouteLocation::full() const
{
    const QString query = this->query.toString(QUrl::FullyEncoded);
    return query.isEmpty() ? path : path + QLatin1Char('?') + query;
}

QString RouteLocation::queryValue(const QString& key) const
{
    if (!query.hasQueryItem(key))
        return {};
    return query.queryItemValue(key, QUrl::FullyDecoded);
}
