#pragma once
#include <QCoroTask>
#include <QString>
#include <QVariantMap>
#include <functional>

class AppDatabase;

// Calls the cloud's callable functions by name. Refused during a demo before anything is sent;
// the transport (the functions client of the cloud) is handed in, and without one every call
// fails with a message saying so.
class CloudFunctionHelper
{
public:
    // Sends {"data": data} to the named function and gives its "result" map.
    using Transport = std::function<QCoro::Task<QVariantMap>(const QString& name, const QVariantMap& data)>;

    CloudFunctionHelper(const AppDatabase& database, Transport transport);

    QCoro::Task<QVariantMap> call(QString name, QVariantMap data = {}) const;

private:
    const AppDatabase& m_database;
    Transport m_transport;
};
