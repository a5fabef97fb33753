#include "features/auth/services/referral_service.h"

#include "core/data/app_database.h"
#include "core/data/db/database.h"
#include "core/platform/identity_service.h"
#include "core/utils/secure_random.h"

ReferralService::ReferralService(const AppDatabase& database, IdentityService* identity)
    : m_database(database), m_identity(identity)
{
}

QString ReferralService::newCode(const QString& uid, quint32 number)
{
    return uid.left(4).toUpper() + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

QCoro::Task<QString> ReferralService::getOrCreateCode() const
{
    const IdentityService::MaybeUser user = m_identity ? m_identity->currentUser() : std::nullopt;
    if (!user)
        co_return QString();
    const DocumentReference profile = m_database.database().doc(QStringLiteral("users/") + user->uid);
    const DocumentSnapshot snapshot = co_await profile.get();
    const QVariant stored = snapshot.data().value_or(QVariantMap()).value(QStringLiteral("referralCode"));
    if (stored.typeId() == QMetaType::QString && !stored.toString().isEmpty())
        co_return stored.toString();
    const QString code = newCode(user->uid, secureRandomBelow(9999));
    const QVariantMap change{{QStringLiteral("referralCode"), code}};
    co_await profile.set(change, SetOptions::merged());
    co_return code;
}
