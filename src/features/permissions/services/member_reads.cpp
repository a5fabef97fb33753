/*
 * Turns live queries on the active store's member collection into streams of parsed member lists.
 * Both streams take their path from membersPath and parse each snapshot through membersIn. They
 * differ in who sorts: one leaves the order to the query, the other filters in the query and sorts
 * each snapshot here.
 */
#include "features/permissions/services/member_reads.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/providers/stream_values.h"
#include "features/permissions/services/store_access.h"

#include <algorithm>
#include <stdexcept>

namespace {

QList<StoreMember> membersIn(const QuerySnapshot& snapshot, const Clock& clock)
{
    QList<StoreMember> members;
    members.reserve(snapshot.size());
    for (const DocumentSnapshot& document : snapshot.docs()) {
        // A document that yields no record is left out, so the list can be shorter than the
        // snapshot.
        if (std::optional<StoreMember> member = StoreAccess::recordIn(document, &StoreMember::fromMap, clock))
            members.append(std::move(*member));
    }
    return members;
}

}  // namespace

QString MemberReads::membersPath() const
{
    const std::optional<QString> storeId = m_activeStore.storeId();
    // An empty id is refused like a missing one; it would otherwise give the path
    // "users//members". The store is looked up when a stream is requested, so a stream already
    // open stays on its store.
    if (!storeId || storeId->isEmpty())
        throw std::runtime_error("No authenticated user");
    return QStringLiteral("users/%1/members").arg(*storeId);
}

SnapshotStream<QList<StoreMember>> MemberReads::membersStream() const
{
    const Query query = m_database.database().collection(membersPath()).orderBy(FieldPath(QStringLiteral("displayName")));
    const Clock& clock = m_database.clock();
    return mapStream<QList<StoreMember>>(query.snapshots(),
                                         [&clock](const QuerySnapshot& snapshot) { return membersIn(snapshot, clock); });
}

SnapshotStream<QList<StoreMember>> MemberReads::activeMembersStream() const
{
    const Query query = m_database.database().collection(membersPath()).where(
        FieldPath(QStringLiteral("status")), FilterOperator::IsEqualTo, QStringLiteral("active"));
    const Clock& clock = m_database.clock();
    return mapStream<QList<StoreMember>>(query.snapshots(), [&clock](const QuerySnapshot& snapshot) {
        QList<StoreMember> members = membersIn(snapshot, clock);
        // Stable, so members with equal names keep the order the query gave them.
        std::stable_sort(members.begin(), members.end(), [](const StoreMember& a, const StoreMember& b) {
            return QString::compare(a.displayName, b.displayName, Qt::CaseSensitive) < 0;
        });
        return members;
    });
}
