#pragma once
#include <QCoroTask>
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

// "getPublicRestaurantName" of the cloud functions, a GET without credentials.
class PublicRestaurantService
{
public:
    static constexpr std::chrono::milliseconds timeout{15000};

    PublicRestaurantService(HttpClient* http, const DeploymentSettings& deployment, Clock& clock)
        : m_http(http), m_deployment(deployment), m_clock(clock) {}

    // Fails on a status other than 200 ("Restaurant details unavailable (<status>)."), a body
    // that is no JSON object or holds a value of the wrong kind, no answer, or 15 s passing.
    QCoro::Task<PublicRestaurantDetails> details(QString storeId) const;

private:
    HttpClient* m_http;
    const DeploymentSettings& m_deployment;
    Clock& m_clock;
};
