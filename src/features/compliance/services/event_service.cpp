/*
 * Keeps event bookings: two live lists over the event date, and guarded create, update and delete.
 * Create and update pass their write through committed(), which bounds the wait, while delete
 * awaits the database directly. The check here asks the guard alone, without rights handed in by a
 * page.
 */
#include "features/compliance/services/event_service.h"

#include "core/data/offline_commit.h"
#include "core/utils/clock.h"
#include "domain/permissions/permission_modules.h"

namespace {
// One path for the range filter and both orderings, so they cannot drift onto different fields.
const FieldPath eventDateField(QStringLiteral("eventDate"));
}

SnapshotStream<QList<EventModel>> EventService::upcomingEventsStream() const
{
    // At 18:30 local time the bound is 00:00 of the same day, so a booking stored at today's
    // midnight still matches.
    const QDateTime startOfToday(clock().now().toDateTime().toLocalTime().date(), QTime(0, 0));
    return records<EventModel>(collection()
                                   .where(eventDateField, FilterOperator::IsGreaterThanOrEqualTo,
                                          QVariant::fromValue(Timestamp::fromDateTime(startOfToday)))
                                   .orderBy(eventDateField));
}

SnapshotStream<QList<EventModel>> EventService::allEventsStream() const
{
    return records<EventModel>(collection().orderBy(eventDateField, true));
}

QCoro::Task<> EventService::createEvent(EventModel event) const
{
    co_await require(PermissionModules::events, PermissionAction::create);
    co_await committed(collection().doc(event.id).set(event.toFirestore()));
}

QCoro::Task<> EventService::updateEvent(EventModel event) const
{
    co_await require(PermissionModules::events, PermissionAction::update);
    co_await committed(collection().doc(event.id).update(event.toFirestore()));
}

QCoro::Task<> EventService::deleteEvent(QString eventId) const
{
    co_await require(PermissionModules::events, PermissionAction::delete_);
    co_await collection().doc(eventId).remove();
}

// Takes over the write task, which is moved on because a QCoro task cannot be copied. Normal
// completion may mean queued locally, so callers must not take it as proof that the server holds
// the event.
QCoro::Task<> EventService::committed(QCoro::Task<> write) const
{
    co_await commitWithOfflineFallback(std::move(write), clock(),
                                       QStringLiteral("⚠️ Event write timed out; treating as queued local write"));
}
