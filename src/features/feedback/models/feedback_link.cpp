/*
 * Builds the link by appending encoded values, so an "&" or a space in a store's name cannot break
 * up the query. The slug wins over the name.
 */
#include "features/feedback/models/feedback_link.h"

#include "core/routing/route_location.h"

namespace FeedbackLink {

QString url(const QString& base, const QString& storeId, const QString& slug, const QString& name)
{
    if (storeId.isEmpty())
        return {};
    const QString restaurant = slug.isEmpty() ? name : slug;
    QString link = base + QStringLiteral("/feedback.html?id=") + RouteLocation::encoded(storeId);
    if (!restaurant.isEmpty())
        link += QStringLiteral("&restaurant=") + RouteLocation::encoded(restaurant);
    return link;
}

}
