#pragma once
#include <QObject>
#include <QString>
#include <memory>

class Clock;
class ClockTimer;
class KeyValueStore;

// The last allowed location, kept under "last_route" in the settings store's key-value store
// (nothing is read or written while that store is not open), and the start location made from it.
class RoutePersistence : public QObject
{
    Q_OBJECT
public:
    RoutePersistence(KeyValueStore* preferences, Clock& clock, QObject* parent = nullptr);
    ~RoutePersistence() override;

    // The stored route, or "/hotels" when there is none or it is a detail page.
    QString restoredInitialLocation() const;

    // Written one second after the last of a quick series; only the last location counts.
    void persist(const QString& location);
    // Written at once, dropping a pending write.
    void storeNow(const QString& location);

private:
    void write(const QString& location);

    KeyValueStore* m_preferences;
    std::unique_ptr<ClockTimer> m_timer;
    QString m_pending;
};
