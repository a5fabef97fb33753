#pragma once
#include "core/data/db/snapshot_stream.h"
#include "features/hotels/models/hotel_info.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class CloudFunctionHelper;
class IdentityService;

// Every user's list of stores (user_hotels/{uid}/hotels): streamed with each store's live
// name, status and the user's live role, created through the server, switched between active
// and suspended, and repaired when the store list opens. Holds nothing between calls: each
// operation takes the signed-in user and the database in use at the moment it runs.
class HotelService
{
public:
    HotelService(const AppDatabase& database, const ActiveStoreManager& activeStore,
                 const IdentityService* identity, const CloudFunctionHelper& functions, Clock& clock);

    // Ordered by "createdAt"; one empty list when nobody is signed in.
    SnapshotStream<QList<HotelInfo>> hotelsStream() const;
    QCoro::Task<HotelInfo> createHotel(QString name) const;
    // "active" or "suspended"; also the store's profile and, for a member, the owner's entry.
    QCoro::Task<> setHotelStatus(QString storeId, QString status) const;

    // The repair steps, in the order the store list runs them. Only the first fails.
    QCoro::Task<> ensureDefaultHotel() const;
    QCoro::Task<> recoverOwnedHotels() const;
    QCoro::Task<> resolvePendingInvites() const;
    QCoro::Task<> pruneInvalidHotels() const;

    // "Grand Palace, Main St." → "grand-palace-main-st".
    static QString generateSlug(const QString& name);

private:
    std::optional<QString> userId() const;
    QString hotelsPath(const QString& uid) const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const IdentityService* m_identity;
    const CloudFunctionHelper& m_functions;
    Clock& m_clock;
};
