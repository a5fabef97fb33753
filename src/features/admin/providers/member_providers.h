#pragma once
#include "core/providers/provider.h"
#include "domain/permissions/store_member.h"
#include "features/permissions/providers/members_stream_provider.h"

#include <QList>
#include <optional>

// The role the members list is narrowed to; none: every role. Lives as long as the app's
// context holds it, so a chosen role stays chosen when the members screen opens again.
class MemberRoleFilterProvider : public Provider<std::optional<StoreRole>>
{
public:
    void set(std::optional<StoreRole> role) { setValue(role); }

private:
    std::optional<StoreRole> build(ProviderRef) override { return std::nullopt; }
};

// Text the members list is narrowed to (display name or e-mail, ignoring case); empty: all.
class MemberSearchQueryProvider : public Provider<QString>
{
public:
    void set(const QString& query) { setValue(query); }

private:
    QString build(ProviderRef) override { return {}; }
};

// The members list narrowed by the role filter, then by the query, in the list's order;
// loading or failed while the list is.
class FilteredMembersProvider : public StreamProvider<QList<StoreMember>>
{
public:
    static QList<StoreMember> filtered(const QList<StoreMember>& members, std::optional<StoreRole> role,
                                       const QString& query);

private:
    SnapshotStream<QList<StoreMember>> build(ProviderRef ref) override;
};
