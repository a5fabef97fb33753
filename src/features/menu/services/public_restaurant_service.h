#pragma once
#include "domain/guest/guest_menu.h"
#include "domain/guest/guest_order.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <chrono>
#include <optional>

class Clock;
class HttpClient;
struct DeploymentSettings;

// A store's public face as its guests' menu asks for it: name, logo, hero photo and template.
struct PublicRestaurantDetails
{
    std::optional<QString> restaurantName;
    std::optional<QString> logoUrl;
    std::optional<QString> heroImageUrl;
    QVariant qrMenuTemplate;
};

// What a guest's menu reads and sends without signing in: "getPublicRestaurantName" and
// "getPublicMenu" of the cloud functions, GETs without credentials, and the served menu's own
// order form, which builds the order on the server from the store's products.
class PublicRestaurantService
{
public:
    static constexpr std::chrono::milliseconds timeout{15000};

    PublicRestaurantService(HttpClient* http, const DeploymentSettings& deployment, Clock& clock)
        : m_http(http), m_deployment(deployment), m_clock(clock) {}

    // Fails on a status other than 200 ("Restaurant details unavailable (<status>)."), a body
    // that is no JSON object or holds a value of the wrong kind, no answer, or 15 s passing.
    QCoro::Task<PublicRestaurantDetails> details(QString storeId) const;
    // The store's shown products; fails as details() does ("Menu unavailable (<status>)."), and
    // on a product that cannot be read.
    QCoro::Task<QList<GuestProduct>> menu(QString storeId) const;
    // Posts the order form; fails unless the order was stored (201). No time limit: a late
    // answer may still be a stored order.
    QCoro::Task<> placeOrder(QString storeId, GuestOrderInput input) const;

private:
    // The function's JSON object for the store, within the time limit.
    QCoro::Task<QJsonObject> publicObject(QString function, QString storeId, QString unavailable) const;

    HttpClient* m_http;
    const DeploymentSettings& m_deployment;
    Clock& m_clock;
};
