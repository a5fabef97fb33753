#pragma once
#include "features/cleanliness/models/pending_capture.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

class AppDatabase;
class Clock;
class LocalDemoDatabase;

// The demo's cleanliness checks: written to "users/demo_restaurant/cleanliness_checks" of the
// database in use, their photos kept in memory. Photos belong to the demo database they were
// taken in: once it is reset or another demo opens, none of them is shown again (its check ids
// are made afresh and could meet an old one).
class DemoCleanlinessStore
{
public:
    DemoCleanlinessStore(const AppDatabase& database, Clock& clock) : m_database(database), m_clock(clock) {}

    // The trimmed area (1 to 100 characters, else an argument error); no permission check.
    QCoro::Task<QString> start(QString area, QString contributorType, QString staffId, QString staffName);
    // Fails when the check does not exist.
    QCoro::Task<> lock(QString checkId);
    QCoro::Task<> save(QString checkId, PendingCapture capture);
    std::optional<QByteArray> photo(const QString& checkId) const;

private:
    // The photos of the demo database open now, the others dropped.
    QHash<QString, QByteArray>& photos() const;

    const AppDatabase& m_database;
    Clock& m_clock;
    mutable std::weak_ptr<LocalDemoDatabase> m_takenIn;
    mutable QHash<QString, QByteArray> m_photos;
};
