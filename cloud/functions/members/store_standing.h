#pragma once
#include "functions/members/member_rules.h"

#include "domain/permissions/permission_action.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>
#include <optional>

class RemoteStore;
struct StoredDocument;

// Who the caller is in a store, read afresh for every call: its owner (the store is their own
// or names them as "ownerUid"), or whatever their member record says.
struct StoreStanding
{
    QString storeId;
    QString ownerUid;   // "ownerUid" of the profile; the store's id when it has none
    std::optional<QVariantMap> profile;        // users/{storeId}
    std::optional<QVariantMap> callerMember;   // users/{storeId}/members/{caller}
    bool callerIsOwner = false;

    static QCoro::Task<StoreStanding> read(RemoteStore& store, QString callerUid, QString storeId);
    // The documents a standing is read from: the store's profile and the caller's member record.
    static QStringList paths(const QString& callerUid, const QString& storeId);
    // The standing those documents give, in paths()' order (none where missing).
    static StoreStanding of(const QString& callerUid, const QString& storeId,
                            const QList<std::optional<StoredDocument>>& documents);

    // Owners pass; anybody else passes when their member record holds the action on the route
    // by the domain's rights check. Throws FunctionError PERMISSION_DENIED with its refusal.
    void requireAction(const QString& route, PermissionAction action) const;

    // Owners pass; anybody else passes when the rules let their record do the action on
    // "/members". Throws FunctionError PERMISSION_DENIED with the rules' refusal otherwise.
    void requireMembersAction(const MemberRules& rules, const QString& action) const;
    // The profile's "shopName"; "Hotel" when the profile or the name is missing.
    QString shopName() const;
};
