#pragma once
#include "features/compliance/services/register_collection.h"
#include "models/event_model.h"

// The store's party and banquet bookings. A save waits at most 8 seconds for the database,
// then counts as queued; a delete waits for its acknowledgement.
class EventService : public RegisterCollection
{
public:
    EventService(const AppDatabase& database, const ActiveStoreManager& activeStore, Clock& clock,
                 const ModuleMutationGuard& guard)
        : RegisterCollection(database, activeStore, clock, guard, QStringLiteral("events")) {}

    // Events from the start of the local day the stream is made on, soonest first: an event
    // picked for today stays listed all day.
    SnapshotStream<QList<EventModel>> upcomingEventsStream() const;
    // Every event, latest first.
    SnapshotStream<QList<EventModel>> allEventsStream() const;
    QCoro::Task<> createEvent(EventModel event) const;
    // Rewrites every key; an event no longer stored fails with the database's error.
    QCoro::Task<> updateEvent(EventModel event) const;
    QCoro::Task<> deleteEvent(QString eventId) const;

private:
    QCoro::Task<> committed(QCoro::Task<> write) const;
};
