#include "features/permissions/providers/current_member_provider.h"

#include "app/app_context.h"
#include "core/data/db/database_error.h"
#include "core/providers/stream_values.h"
#include "core/utils/error_text.h"

#include <QDebug>

namespace {

using Member = std::optional<StoreMember>;

void logDropped(std::exception_ptr error)
{
    qDebug().noquote() << QStringLiteral("⚠️ currentMemberProvider error: ") + errorText(error);
}

}  // namespace

SnapshotStream<Member> CurrentMemberProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    const QString uid = ref.userId();
    const QString storeId = ref.activeStoreId();
    const AppDatabase& database = ref.context().database();
    if (database.isDemo() || uid.isEmpty() || storeId.isEmpty() || storeId == uid)
        return singleValueStream(Member());
    const Clock& clock = database.clock();
    const QString path = QStringLiteral("users/") + storeId + QStringLiteral("/members/") + uid;
    return mapStream<Member>(
        database.database().doc(path).snapshots(),
        [&clock](const DocumentSnapshot& snapshot) -> Member {
            const std::optional<QVariantMap> data = snapshot.data();
            if (!data)
                return std::nullopt;
            ReadResult<StoreMember> member = StoreMember::fromMap(snapshot.id(), *data, clock);
            if (!member)
                throw DatabaseError(DatabaseError::Kind::Internal, member.error());
            return member.take();
        },
        logDropped);
}
