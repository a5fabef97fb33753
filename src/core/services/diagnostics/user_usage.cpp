/*
 * Turns a stored usage document into a UserUsage record and estimates its cost. Each counter is
 * divided by the unit its rate applies to and multiplied by that rate, and the estimate is the sum
 * of these parts.
 */
#include "core/services/diagnostics/user_usage.h"

#include "domain/records/document_reader.h"

namespace {
// 2^30 bytes; the byte counters are priced per unit of this size.
constexpr double gibibyte = 1073741824.0;
}

// Absent counters default to 0 and an absent "userId" to the document's id. The outcome, record or
// error, is decided in finish, so it must come after the field reads.
ReadResult<UserUsage> UserUsage::fromFirestore(const QString& id, const QVariantMap& data)
{
    DocumentReader r(data);
    UserUsage u;
    u.userId = r.text("userId", id);
    u.email = r.optionalText("email");
    u.isAdmin = r.boolean("isAdmin", false);
    u.firestoreReads = r.integer("firestoreReads", 0);
    u.firestoreWrites = r.integer("firestoreWrites", 0);
    u.firestoreDeletes = r.integer("firestoreDeletes", 0);
    u.storageBytes = r.integer("storageBytes", 0);
    u.functionCalls = r.integer("functionCalls", 0);
    u.networkEgressBytes = r.integer("networkEgressBytes", 0);
    u.storageUploadBytes = r.integer("storageUploadBytes", 0);
    u.storageDownloadBytes = r.integer("storageDownloadBytes", 0);
    r.optionalTimestamp("lastUpdated");
    r.optionalTimestamp("periodStart");
    return r.finish(std::move(u));
}

// Counts are converted to double before dividing, so small usage is not cut to zero: 250,000 reads
// give 2.5 * 0.06 = 0.15. The result is not rounded.
QVariantMap UserUsage::costBreakdown() const
{
    return {{QStringLiteral("reads"), double(firestoreReads) / 100000 * 0.06},
            {QStringLiteral("writes"), double(firestoreWrites) / 100000 * 0.18},
            {QStringLiteral("deletes"), double(firestoreDeletes) / 100000 * 0.02},
            {QStringLiteral("storage"), double(storageBytes) / gibibyte * 0.026},
            {QStringLiteral("functions"), double(functionCalls) / 1000000 * 0.4},
            {QStringLiteral("bandwidth"), double(networkEgressBytes) / gibibyte * 0.12},
            {QStringLiteral("fileStorage"), double(storageUploadBytes) / gibibyte * 0.026},
            {QStringLiteral("downloads"), double(storageDownloadBytes) / gibibyte * 0.12}};
}

double UserUsage::estimatedCost() const
{
    double total = 0;
    // Held in a local so that the loop walks a const map. A part added to costBreakdown enters the
    // total without a change here.
    const QVariantMap parts = costBreakdown();
    for (const QVariant& part : parts)
        total += part.toDouble();
    return total;
}
