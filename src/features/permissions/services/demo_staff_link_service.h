#pragma once
#include "domain/permissions/store_member.h"
#include "models/staff_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class AppDatabase;
class Clock;
class Database;
class DocumentSnapshot;
class Transaction;

// In a demo every person of the store is both PIN staff and a member, under one id: this keeps
// the pairs in the demo database in step and derives one record from the other. Only the demo
// store, and only while a demo database is current.
class DemoStaffLinkService
{
public:
    // Where the PIN search starts when the store has no counter yet: just after the thirty
    // seeded PINs, so the first search does not walk through them.
    static constexpr int kStartingPin = 4131;
    static constexpr int kLowestPin = 1000;
    static constexpr int kHighestPin = 9999;

    DemoStaffLinkService(const AppDatabase& database, Clock& clock);

    // A new staff record and its member, with the next free PIN. The PIN is handed back once,
    // to be told to the person; the store keeps only its hash.
    struct Invitation
    {
        StoreMember member;
        QString pin;
    };
    QCoro::Task<Invitation> inviteMember(std::optional<QString> customRoleName, QString name, QString email);
    // Applies the fields to the member and carries the change over to its staff record; the
    // owner stays an active owner.
    QCoro::Task<> updateMember(QString memberId, QVariantMap fields);
    // Applies the fields to the staff record and rewrites its member from the result.
    QCoro::Task<> writeStaff(QString staffId, QVariantMap fields);
    // Deletes the staff record and the member record of the id in one batch.
    QCoro::Task<> deletePair(QString id);

    // The member record that belongs to a staff record; an existing member keeps its role, its
    // custom role name and its joining time where they still fit.
    static StoreMember memberForStaff(const StaffModel& staff, const std::optional<StoreMember>& existing = std::nullopt);
    // The stored member record a seeded staff member starts with; what the demo seed is handed.
    static QVariantMap seededMember(const StaffModel& staff);
    // The staff role a member works as; throws for the owner.
    static StaffRole staffRole(const StoreMember& member, StaffRole fallback);
    // What the stored PIN hashes leave free: the first number from `start` up to kHighestPin,
    // then on from kLowestPin (from kLowestPin when `start` is outside them), that no staff
    // record's PIN verifies; nothing only when every four-digit PIN is taken. Slow: one hash check per record and number.
    static std::optional<int> firstFreePin(int start, const QList<StaffModel>& staff);

private:
    // Runs the change in one demo transaction, given the stored staff record and member of the
    // id (either may be missing) and the time now.
    using PairChange = std::function<void(Transaction&, const DocumentSnapshot& staff,
                                          const DocumentSnapshot& member, Timestamp now)>;
    QCoro::Task<> changePair(QString id, PairChange change);
    Database database() const;

    const AppDatabase& m_database;
    Clock& m_clock;
};
