/*
 * Fetches a store's public details and menu and posts guest orders over HTTP. details() and menu()
 * share publicObject(), which limits the wait, demands status 200 and a JSON object, and leaves
 * the picking of fields to them. placeOrder() sends its own form to the web app's host instead.
 * Failures reach the caller as exceptions from the awaited task, and the service keeps nothing
 * between calls.
 */
#include "features/menu/services/public_restaurant_service.h"

#include "core/async/with_timeout.h"
#include "core/config/deployment_settings.h"
#include "core/platform/http_client.h"
#include "domain/guest/guest_paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <stdexcept>

namespace {

// Tells absent from wrong: a missing key or null gives nullopt, an empty string stays a present
// text, and another kind throws, so "logoUrl": 5 fails the whole answer.
std::optional<QString> textOf(const QJsonObject& body, const QString& key)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw std::runtime_error(QStringLiteral("\"%1\" is not text").arg(key).toStdString());
    return value.toString();
}

// Escapes reserved characters too, so an id cannot break out of its query value or path segment:
// "a/b" becomes "a%2Fb". The result is plain ASCII, which makes the Latin-1 conversion lossless.
QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

}  // namespace

// The strings come by value because function and unavailable are still read after the wait, when a
// caller's own may be gone.
QCoro::Task<QJsonObject> PublicRestaurantService::publicObject(QString function, QString storeId,
                                                               QString unavailable) const
{
    if (!m_http)
        throw std::runtime_error("No network client on this device");
    const QUrl url(m_deployment.functionsBaseUrl() + QStringLiteral("/") + function + QStringLiteral("?storeId=")
                   + encoded(storeId));
    HttpRequest request{url};
    const HttpResponse response = co_await withTimeout(m_http->get(std::move(request)), timeout, m_clock);
    if (response.status != 200)
        throw std::runtime_error(QStringLiteral("%1 (%2).").arg(unavailable).arg(response.status).toStdString());
    // Unparsable text gives a null document and a JSON array is no object, so both fail the same
    // test.
    const QJsonDocument body = QJsonDocument::fromJson(response.body);
    if (!body.isObject())
        throw std::runtime_error(QStringLiteral("The answer of %1 is not a JSON object").arg(function).toStdString());
    co_return body.object();
}

QCoro::Task<PublicRestaurantDetails> PublicRestaurantService::details(QString storeId) const
{
    const QJsonObject object = co_await publicObject(GuestMenu::publicDetailsFunction, std::move(storeId),
                                                     QStringLiteral("Restaurant details unavailable"));
    PublicRestaurantDetails details;
    details.restaurantName = textOf(object, QStringLiteral("restaurantName"));
    details.logoUrl = textOf(object, QStringLiteral("logoUrl"));
    details.heroImageUrl = textOf(object, QStringLiteral("heroImageUrl"));
    // Kept as a raw variant, unlike the texts: an unexpected kind does not throw here, and a
    // missing key gives an invalid QVariant.
    details.qrMenuTemplate = object.value(QStringLiteral("qrMenuTemplate")).toVariant();
    co_return details;
}

QCoro::Task<QList<GuestProduct>> PublicRestaurantService::menu(QString storeId) const
{
    const QJsonObject object = co_await publicObject(GuestMenu::publicMenuFunction, std::move(storeId),
                                                     QStringLiteral("Menu unavailable"));
    const QJsonValue listed = object.value(QStringLiteral("products"));
    // A missing list fails like one of the wrong kind, while an empty array is a valid menu
    // without products.
    if (!listed.isArray())
        throw std::runtime_error("The menu lists no products");
    QList<GuestProduct> products;
    for (const QJsonValue& entry : listed.toArray()) {
        // toObject() gives an empty object for other kinds, so the entry's own kind is tested
        // below before anything is read. The id must be text; a number such as 7 is refused.
        const QJsonObject fields = entry.toObject();
        const std::optional<GuestProduct> product =
            entry.isObject() && fields.value(QStringLiteral("id")).isString()
                ? GuestProduct::read(fields.value(QStringLiteral("id")).toString(), fields.toVariantMap())
                : std::nullopt;
        // One unreadable entry fails the whole menu, so guests never get a list with dishes
        // silently left out.
        if (!product)
            throw std::runtime_error("The menu holds a product that cannot be read");
        products.append(*product);
    }
    co_return products;
}

QCoro::Task<> PublicRestaurantService::placeOrder(QString storeId, GuestOrderInput input) const
{
    if (!m_http)
        throw std::runtime_error("No network client on this device");
    HttpRequest request{QUrl(m_deployment.webAppHost + GuestPaths::menu + encoded(storeId) + QStringLiteral("/order")),
                        {{"Content-Type", "application/x-www-form-urlencoded"}},
                        GuestOrder::formBody(input)};
    const HttpResponse response = co_await m_http->post(std::move(request));
    // Only 201 counts as stored; even a 200 is reported as an order not taken.
    if (response.status != 201)
        throw std::runtime_error(QStringLiteral("The order was not taken (%1).").arg(response.status).toStdString());
}
