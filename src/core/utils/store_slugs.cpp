#include "core/utils/store_slugs.h"

#include <QRegularExpression>

QString storeSlug(const QString& name)
{
    static const QRegularExpression runs(QStringLiteral("[^a-z0-9]+"));
    QString slug = name.toLower().replace(runs, QStringLiteral("-"));
    while (slug.startsWith(QLatin1Char('-')))
        slug.remove(0, 1);
    while (slug.endsWith(QLatin1Char('-')))
        slug.chop(1);
    return slug;
}

QString invitationSlug(const QString& name)
{
    static const QRegularExpression single(QStringLiteral("[^a-z0-9]"));
    return name.toLower().replace(single, QStringLiteral("-"));
}
