/*
 * Gives the signed-in user a unique referral code, words the invitation that carries it, and
 * counts the rewards it earned. getOrCreateCode() returns the code in the profile if there is one;
 * otherwise claimReferralCode() draws numbers inside a transaction until one is free. Uniqueness
 * rests on the code being the document id in referral_codes.
 */
#include "features/auth/services/referral_service.h"

#include "core/config/deployment_settings.h"
#include "core/data/app_database.h"
#include "core/data/db/database.h"
#include "core/data/db/transaction.h"
#include "core/platform/identity_service.h"
#include "core/platform/share_text.h"
#include "core/utils/secure_random.h"

#include <QUrl>
#include <QUrlQuery>
#include <memory>

namespace {

// A code held in a profile: a non-empty text.
QString storedCode(const DocumentSnapshot& profile)
{
    // A missing profile, a missing field and a value that is not text all end as an empty string,
    // which callers take as "no code yet".
    const QVariant stored = profile.data().value_or(QVariantMap()).value(QStringLiteral("referralCode"));
    return stored.typeId() == QMetaType::QString ? stored.toString() : QString();
}

}  // namespace

ReferralService::ReferralService(const AppDatabase& database, IdentityService* identity,
                                 const DeploymentSettings& deployment, Sharing sharing)
    : m_database(database), m_identity(identity), m_deployment(deployment), m_sharing(sharing),
      m_numbers([] { return secureRandomBelow(9999); })
{
}

QString ReferralService::newCode(const QString& uid, quint32 number)
{
    // Zero-padding keeps the number part four digits wide: uid "ab3xyz" with 42 gives "AB3X0042",
    // and the short uid "ab" with 7 gives "AB0007".
    return uid.left(4).toUpper() + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

namespace {

// The profile is read again inside: a code another call claimed meanwhile stands.
QCoro::Task<QString> claimReferralCode(Transaction& transaction, Database db, DocumentReference profile, QString uid,
                                       std::function<quint32()> numbers)
{
    const QString stored = storedCode(co_await transaction.get(profile));
    if (!stored.isEmpty())
        co_return stored;
    // Only the number changes between draws, so owners whose uids start with the same four
    // characters compete for the same codes. The reads all come before the first write, as
    // Firestore transactions require.
    for (;;) {
        const QString code = ReferralService::newCode(uid, numbers());
        const DocumentReference claimed = db.doc(QStringLiteral("referral_codes/") + code);
        const DocumentSnapshot taken = co_await transaction.get(claimed);
        if (taken.exists())
            continue;
        const QVariantMap owner{{QStringLiteral("userId"), uid}};
        // Both writes commit together or not at all, so a claimed code cannot be left without a
        // profile that holds it, nor the reverse.
        transaction.set(claimed, owner);
        const QVariantMap change{{QStringLiteral("referralCode"), code}};
        // Merged, because a plain set would replace the whole profile with this one field.
        transaction.set(profile, change, SetOptions::merged());
        co_return code;
    }
}

}  // namespace

QCoro::Task<QString> ReferralService::getOrCreateCode() const
{
    const IdentityService::MaybeUser user = m_identity ? m_identity->currentUser() : std::nullopt;
    if (!user)
        co_return QString();
    const Database db = m_database.database();
    const DocumentReference profile = db.doc(QStringLiteral("users/") + user->uid);
    // A plain read first: once a code exists, later calls need no transaction.
    const QString known = storedCode(co_await profile.get());
    if (!known.isEmpty())
        co_return known;
    const QString uid = user->uid;
    const std::function<quint32()> numbers = m_numbers;
    // A plain lambda handing its values to a coroutine's parameters: a coroutine lambda's captures
    // live in the closure, which a transaction's retry or copy may drop while the attempt waits.
    const std::function<QCoro::Task<QString>(Transaction&)> claim = [db, profile, uid, numbers](Transaction& transaction) {
        return claimReferralCode(transaction, db, profile, uid, numbers);
    };
    const QString code = co_await db.runTransaction<QString>(claim);
    co_return code;
}

QString ReferralService::shareText(const QString& code) const
{
    QUrl link(m_deployment.webAppHost);
    QString path = link.path();
    // Avoids a double slash: a host path of "/app/" becomes "/app/refer", and a bare "/" becomes
    // "/refer".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    link.setPath(path + QStringLiteral("/refer"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("code"), code);
    link.setQuery(query);
    return QStringLiteral("Try Quelmo Direvoridav for your shop! Use my referral code ") + code
        + QStringLiteral(" to sign up: ") + link.toString(QUrl::FullyEncoded);
}

QString ReferralService::shareSubject(const QString& code)
{
    return QStringLiteral("Try Quelmo Direvoridav - Referral Code: ") + code;
}

QCoro::Task<bool> ReferralService::share(QString code) const
{
    const TextShareOutcome outcome = co_await shareTextOrCopy(m_sharing.sheet, m_sharing.clipboard, shareText(code));
    // True tells the caller the text went to the clipboard; other outcomes, including a used share
    // sheet, give false.
    co_return outcome == TextShareOutcome::copied;
}

QCoro::Task<qint64> ReferralService::getReferralCount() const
{
    const IdentityService::MaybeUser user = m_identity ? m_identity->currentUser() : std::nullopt;
    if (!user)
        co_return 0;
    const Query mine = m_database.database()
                           .collection(QStringLiteral("referral_rewards"))
                           .where(FieldPath(QStringLiteral("referrerId")), FilterOperator::IsEqualTo, user->uid);
    // The count is made by the database, so the reward documents themselves are not fetched.
    const AggregateQuerySnapshot counted = co_await mine.count().get();
    co_return counted.count;
}
