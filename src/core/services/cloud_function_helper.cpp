#include "core/services/cloud_function_helper.h"

#include "core/data/app_database.h"

#include <stdexcept>

CloudFunctionHelper::CloudFunctionHelper(const AppDatabase& database, Transport transport)
    : m_database(database), m_transport(std::move(transport))
{
}

QCoro::Task<QVariantMap> CloudFunctionHelper::call(QString name, QVariantMap data) const
{
    m_database.requireLive(QStringLiteral("Cloud action \"%1\"").arg(name));
    if (!m_transport)
        throw std::runtime_error(QStringLiteral("Cloud action \"%1\" is not available yet: this build has no "
                                                "cloud functions client.").arg(name).toStdString());
    co_return co_await m_transport(name, data);
}
