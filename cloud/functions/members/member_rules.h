#pragma once
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// How the member functions judge a member record: whether it lets its member act on a route,
// and what a new member starts with. The host and the tests hand in the domain's rights check
// (MemberRights); without them only owners change members.
struct MemberRules
{
    // Nothing when the record (none: the caller is no member) holds the action ("view",
    // "create", "update", "delete") on the route; otherwise the refusal to show.
    using Refusal = std::function<std::optional<QString>(const std::optional<QVariantMap>& memberRecord,
                                                         const QString& route, const QString& action)>;

    Refusal refusal;
    // The permission map an invited member is given, stored form.
    QVariantMap newMemberPermissions;
};
