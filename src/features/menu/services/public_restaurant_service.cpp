#include "features/menu/services/public_restaurant_service.h"

#include "core/async/with_timeout.h"
#include "core/config/deployment_settings.h"
#include "core/platform/http_client.h"
#include "domain/guest/guest_menu.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <stdexcept>

namespace {

std::optional<QString> textOf(const QJsonObject& body, const QString& key)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw std::runtime_error(QStringLiteral("\"%1\" is not text").arg(key).toStdString());
    return value.toString();
}

}  // namespace

QCoro::Task<PublicRestaurantDetails> PublicRestaurantService::details(QString storeId) const
{
    if (!m_http)
        throw std::runtime_error("No network client on this device");
    const QUrl url(m_deployment.functionsBaseUrl() + QStringLiteral("/") + GuestMenu::publicDetailsFunction + QStringLiteral("?storeId=")
                   + QString::fromLatin1(QUrl::toPercentEncoding(storeId)));
    HttpRequest request{url};
    const HttpResponse response = co_await withTimeout(m_http->get(std::move(request)), timeout, m_clock);
    if (response.status != 200)
        throw std::runtime_error(
            QStringLiteral("Restaurant details unavailable (%1).").arg(response.status).toStdString());
    const QJsonDocument body = QJsonDocument::fromJson(response.body);
    if (!body.isObject())
        throw std::runtime_error("The restaurant details are not a JSON object");
    const QJsonObject object = body.object();
    PublicRestaurantDetails details;
    details.restaurantName = textOf(object, QStringLiteral("restaurantName"));
    details.logoUrl = textOf(object, QStringLiteral("logoUrl"));
    details.heroImageUrl = textOf(object, QStringLiteral("heroImageUrl"));
    details.qrMenuTemplate = object.value(QStringLiteral("qrMenuTemplate")).toVariant();
    co_return details;
}
