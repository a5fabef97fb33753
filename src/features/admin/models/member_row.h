#pragma once
#include "domain/permissions/store_member.h"

#include <QMetaType>
#include <QObject>
#include <QString>

// One member as the member screens show them: names, role badge and colours, and the count of
// panels the member may view.
struct MemberRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString displayName MEMBER displayName)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString initial MEMBER initial)
    Q_PROPERTY(QString role MEMBER role)
    Q_PROPERTY(QString roleLabel MEMBER roleLabel)
    Q_PROPERTY(QString badgeText MEMBER badgeText)
    Q_PROPERTY(QString roleColor MEMBER roleColor)
    Q_PROPERTY(QString badgeColor MEMBER badgeColor)
    Q_PROPERTY(bool isOwner MEMBER isOwner)
    Q_PROPERTY(bool invited MEMBER invited)
    Q_PROPERTY(bool disabled MEMBER disabled)
    Q_PROPERTY(QString modulesText MEMBER modulesText)
public:
    QString id;
    QString displayName;
    QString email;
    QString initial;       // the name's first character in upper case, "?" without a name
    QString role;          // the stored role name
    QString roleLabel;     // the custom role's name, else the role's label
    QString badgeText;     // roleLabel (a custom role without a name: "Custom") in upper case
    QString roleColor;
    QString badgeColor;    // staff's badge is a darker grey
    bool isOwner = false;
    bool invited = false;
    bool disabled = false;
    QString modulesText;   // "Full access" for the owner, else "<granted> / <total> modules"

    static MemberRow of(const StoreMember& member);
    // The role's colour, "#RRGGBB".
    static QString colorOf(StoreRole role);
    // Panels whose effective actions include view, and how many panels there are.
    static std::pair<int, int> viewablePanels(const StoreMember& member);

    friend bool operator==(const MemberRow&, const MemberRow&) = default;
};

Q_DECLARE_METATYPE(MemberRow)
