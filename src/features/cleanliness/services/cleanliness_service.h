#pragma once
#include "core/data/db/database.h"
#include "core/data/db/snapshot_stream.h"
#include "domain/permissions/permission_action.h"
#include "features/cleanliness/models/cleanliness_check.h"
#include "features/cleanliness/models/pending_capture.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class AppDatabase;
class Clock;
class CloudStorage;
class StoreMember;
struct IdentityUser;
struct StaffModel;

// The cleanliness checks of one store as one signed-in account records them: a check is
// started, locked before its one picture, reserved with the photo's digest, and its photo put
// in cloud storage; the local cloud's upload watcher confirms it. Every step can be repeated
// with the same capture and skips what is already done. The limits run on the given clock.
class CleanlinessService
{
public:
    using RequireAction = std::function<QCoro::Task<>(QString route, PermissionAction action)>;

    static constexpr std::chrono::milliseconds startLimit{20000};
    static constexpr std::chrono::milliseconds lockLimit{20000};
    static constexpr std::chrono::milliseconds reserveLimit{20000};
    static constexpr std::chrono::milliseconds metadataLimit{15000};
    static constexpr std::chrono::milliseconds putLimit{45000};
    static constexpr std::chrono::milliseconds serverReadLimit{10000};
    static constexpr std::chrono::milliseconds confirmationLimit{30000};
    static constexpr qint64 maxPhotoBytes = 2097152;

    struct Services
    {
        const AppDatabase& database;
        // None: every storage step fails saying so.
        CloudStorage* storage;
        Clock& clock;
        RequireAction requireAction;
    };

    CleanlinessService(Services services, QString storeId, QString authUid);

    QCoro::Task<QString> start(StaffModel staff, QString area) const;
    QCoro::Task<QString> startForAdmin(IdentityUser user, QString area) const;
    QCoro::Task<QString> startForMember(StoreMember member, QString area) const;
    QCoro::Task<> lockCapture(QString checkId) const;
    // Completes once the check is confirmed "submitted".
    QCoro::Task<> upload(QString checkId, PendingCapture capture) const;
    // The checks newest first, only those of `staffId` when one is given; a check whose start
    // the server has not timed yet is left out.
    SnapshotStream<QList<CleanlinessCheck>> watch(std::optional<QString> staffId) const;
    QCoro::Task<QByteArray> readImage(QString checkId) const;
    // "cleanlinessEvidence/<store>/<check>/photo.jpg"; refused in a demo.
    QString imageRef(const QString& checkId) const;

    static QString adminName(const IdentityUser& user);
    // Trimmed; an argument error unless 1 to 100 characters.
    static QString checkedArea(const QString& area);
    const QString& storeId() const { return m_storeId; }
    const QString& authUid() const { return m_authUid; }

private:
    QCoro::Task<QString> startAs(QString staffId, QString staffName, QString contributorType, QString area) const;
    // True when the check is already confirmed with this digest.
    QCoro::Task<bool> reserve(QString checkId, PendingCapture capture) const;
    QCoro::Task<> storePhoto(QString checkId, PendingCapture capture) const;
    QCoro::Task<bool> confirmedOnServer(QString checkId, QString digest) const;
    QCoro::Task<> confirmation(QString checkId) const;
    Database database() const;
    CollectionReference checks() const;
    CloudStorage& storage() const;

    Services m_services;
    QString m_storeId;
    QString m_authUid;
};
