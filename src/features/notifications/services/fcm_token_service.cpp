/*
 * Offers token registration and removal as coroutines that finish without waiting, store nothing
 * and ignore the user id; during a demo they print a line first.
 */
#include "features/notifications/services/fcm_token_service.h"

#include "core/data/app_database.h"

#include <QDebug>

FCMTokenService::FCMTokenService(const AppDatabase& database) : m_database(database) {}

QCoro::Task<> FCMTokenService::initAndSaveToken(QString) const
{
    if (m_database.isDemo())
        qDebug().noquote() << QStringLiteral("FCM registration paused in the local demo");
    co_return;
}

QCoro::Task<> FCMTokenService::removeToken(QString) const
{
    if (m_database.isDemo())
        qDebug().noquote() << QStringLiteral("FCM token removal paused in the local demo");
    co_return;
}
