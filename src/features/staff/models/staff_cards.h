#pragma once
#include "domain/permissions/store_member.h"
#include "models/staff_model.h"

#include <QList>
#include <QString>

// One PIN staff member's card of the staff list.
struct StaffCardRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString initial MEMBER initial)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString roleLabel MEMBER roleLabel)
    Q_PROPERTY(bool active MEMBER active)
public:
    QString id;
    QString name;
    QString initial;     // "?" for an empty name
    QString detail;      // "Waiter  ·  ravi@shop.in  ·  PIN 4101"
    QString email;
    QString roleLabel;
    bool active = true;

    friend bool operator==(const StaffCardRow&, const StaffCardRow&) = default;
};

// One member's card of the staff list.
struct MemberCardRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString initial MEMBER initial)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString roleLabel MEMBER roleLabel)
    Q_PROPERTY(QString roleColor MEMBER roleColor)
    Q_PROPERTY(bool pending MEMBER pending)
    Q_PROPERTY(bool disabled MEMBER disabled)
public:
    QString id;
    QString name;
    QString initial;
    QString email;
    QString roleLabel;
    QString roleColor;
    bool pending = false;
    bool disabled = false;

    friend bool operator==(const MemberCardRow&, const MemberCardRow&) = default;
};

Q_DECLARE_METATYPE(StaffCardRow)
Q_DECLARE_METATYPE(MemberCardRow)

namespace StaffCards {

// The first letter in upper case, "?" for an empty name.
QString initial(const QString& name);
// The seed's published PIN of a demo staff record ("staff_0001" has the first), none for any
// other id.
std::optional<QString> demoPin(const QString& staffId);
StaffCardRow staffCard(const StaffModel& staff, bool demo);
MemberCardRow memberCard(const StoreMember& member);
// The members the list shows: never an owner, and during a demo none that shares its id with
// a staff record.
QList<StoreMember> shownMembers(const QList<StoreMember>& members, const QList<StaffModel>& allStaff, bool demo);
// The role's colour as the member card draws it.
QString roleColor(StoreRole role);

}  // namespace StaffCards
