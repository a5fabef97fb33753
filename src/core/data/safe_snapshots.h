#pragma once
#include "core/data/db/document_reference.h"
#include "core/data/db/query.h"
#include "core/data/db/snapshot_stream.h"
#include "core/data/db/snapshots.h"

#include <chrono>

class AppDatabase;
class Clock;

// Snapshot streams of the busiest lists. Outside a demo they poll: a read at once when
// listened to, then one every pollInterval, from the server when it answers and else from the
// cache; the snapshots are the database's own, as a live listener would deliver them. During a
// demo (decided when the stream is made) they are the demo database's live streams.
inline constexpr std::chrono::milliseconds pollInterval{5000};

SnapshotStream<QuerySnapshot> safeSnapshots(const AppDatabase& database, const Query& query);
SnapshotStream<DocumentSnapshot> safeDocSnapshots(const AppDatabase& database, const DocumentReference& document);

// Each listen gets a poller of its own; nothing is read before somebody listens. Pausing
// stops the reads, resuming reads at once and polls again; after a cancel nothing more is
// delivered. A read that completes after a later one was delivered is dropped, so an old
// answer never replaces a newer one.
SnapshotStream<QuerySnapshot> pollQuery(Clock& clock, const Query& query);
SnapshotStream<DocumentSnapshot> pollDocument(Clock& clock, const DocumentReference& document);
