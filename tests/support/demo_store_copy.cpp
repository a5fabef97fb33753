/*
 * Builds the writes that turn the demo restaurant's seed into a live store. The seed comes as two
 * parallel lists, paths and documents; copyInto asks livePath for each path's new place, drops
 * those answered with an empty path, and commits the rest as one request. printerSettings stands
 * apart from that: it reads the seeded owner profile directly and flattens its settings into
 * printer keys.
 */
#include "support/demo_store_copy.h"

#include "core/data/active_store_manager.h"
#include "core/data/demo/seed/restaurant_demo_seed.h"
#include "features/permissions/services/demo_staff_link_service.h"
#include "store/remote_store.h"

#include <QTimeZone>

namespace {

const QString demoOwner = QString::fromLatin1(ActiveStoreManager::demoStoreId);
// Built from demoOwner, so it has to stay below it: objects at namespace scope in one file are
// initialised in the order they are defined.
const QString demoStore = QStringLiteral("users/") + demoOwner;

// The demo document's path in the store owned by `ownerUid`, or empty when it is not one a till
// sells from: the profile, the owner's member record, the products and the coupons.
QString livePath(const QString& path, const QString& ownerUid)
{
    const QString base = QStringLiteral("users/") + ownerUid;
    if (path == demoStore)
        return base;
    // The slash is part of the test, so a store whose id merely begins with the demo's id does not
    // match.
    if (!path.startsWith(demoStore + QLatin1Char('/')))
        return {};
    // What is left after the store's prefix: "products/p1" has two parts and may be kept, while a
    // document nested deeper, such as "products/p1/sizes/s", has four and is dropped.
    const QStringList parts = path.mid(demoStore.size() + 1).split(QLatin1Char('/'));
    if (parts.size() != 2)
        return {};
    // The owner's id is also the member document's id, so both places in the path change.
    if (parts.first() == QLatin1String("members") && parts.last() == demoOwner)
        return base + QStringLiteral("/members/") + ownerUid;
    if (parts.first() == QLatin1String("products") || parts.first() == QLatin1String("coupons"))
        return base + QLatin1Char('/') + parts.join(QLatin1Char('/'));
    return {};
}

}

namespace DemoStoreCopy {

// The task holds `store` by reference, so the store must outlive it; `ownerUid` is a copy and may
// be a temporary.
QCoro::Task<int> copyInto(RemoteStore& store, QString ownerUid, Timestamp now)
{
    // No staff record is copied, so no PIN needs hashing.
    const SeedDocuments seed = RestaurantDemoSeed::documents(now, QTimeZone::systemTimeZone(), QStringList(30, QString()),
                                                             &DemoStaffLinkService::seededMember);
    CommitRequest request;
    for (qsizetype i = 0; i < seed.size(); ++i) {
        const QString& path = seed.paths().at(i);
        const QString target = livePath(path, ownerUid);
        if (target.isEmpty())
            continue;
        QVariantMap document = seed.documents().at(i);
        if (path == demoStore) {
            document.remove(QStringLiteral("isDemo"));
            document.remove(QStringLiteral("demoSeededAt"));
            document.insert(QStringLiteral("ownerUid"), ownerUid);
        }
        request.writes.append(WriteOperation::set(target, document, SetOptions()));
    }
    // Counted before the commit, which is handed the request by move.
    const int written = int(request.writes.size());
    co_await store.commit(std::move(request));
    co_return written;
}

QVariantMap printerSettings(Timestamp now)
{
    const QVariantMap settings = RestaurantDemoSeed::ownerProfile(now).value(QStringLiteral("settings")).toMap();
    // Only "58mm" gives paper size 0; every other bill size, a missing one included, gives 1.
    return {
        {QStringLiteral("printer_auto_print"), settings.value(QStringLiteral("autoPrint")).toBool()},
        {QStringLiteral("printer_paper_size"),
         qint64(settings.value(QStringLiteral("billSize")).toString() == QLatin1String("58mm") ? 0 : 1)},
        {QStringLiteral("printer_receipt_footer"), settings.value(QStringLiteral("receiptFooter")).toString()},
    };
}

}
