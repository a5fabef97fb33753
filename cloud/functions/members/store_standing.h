#pragma once
#include "functions/members/member_rules.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>
#include <optional>

class RemoteStore;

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

    // Owners pass; anybody else passes when the rules let their record do the action on
    // "/members". Throws FunctionError PERMISSION_DENIED with the rules' refusal otherwise.
    void requireMembersAction(const MemberRules& rules, const QString& action) const;
    // The profile's "shopName"; "Hotel" when the profile or the name is missing.
    QString shopName() const;
};
