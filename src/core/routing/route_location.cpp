/*
 * Splits a location string into path and query and joins the two again. Text is percent-encoded on
 * its way in through with() and decoded by queryValue(), so a value comes back as it was given.
 */
#include "core/routing/route_location.h"

RouteLocation RouteLocation::parse(const QString& location)
{
    QString text = location;
    // The fragment goes first, so a "?" inside it starts no query: "/a?x=1#b?c" gives path "/a"
    // and query "x=1".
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

QString RouteLocation::encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!'()*")));
}

RouteLocation& RouteLocation::with(const QString& key, const QString& value)
{
    // Given encoded, a "%" in the value is not taken for the start of an escape.
    query.addQueryItem(encoded(key), encoded(value));
    return *this;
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
    // A key that occurs more than once gives its first value.
    return query.queryItemValue(key, QUrl::FullyDecoded);
}
