#pragma once
#include "core/data/db/database_engine.h"
#include "core/data/db/timestamp.h"
#include "core/data/db/write_operation.h"

#include <QStringList>
#include <QVariantMap>
#include <optional>

// A server timestamp the store of record has not set yet, as a client's local view holds it:
// a moment after every real one, so an ordered read places a just-written entry where the
// store will (last ascending, first descending). Range conditions never match it, and readers
// of a document never see it: it reads as null.
namespace PendingServerTime {
Timestamp value();
bool is(const QVariant& value);
// The document as readers see it: every pending time null.
QVariantMap shown(QVariantMap document);
}  // namespace PendingServerTime

// Applies a write's data to a document map: dotted keys name nested fields (for updates), map
// merging keeps the stored fields of nested maps (for sets), and field transforms are resolved
// against the stored values. Each engine takes the transforms in its own form (the demo form in
// the demo database, the cloud form in the cloud client and the store of record), and all of
// them resolve them alike.
class WriteApplier
{
public:
    // No time: server timestamps are pending (PendingServerTime).
    using ServerTime = std::optional<Timestamp>;

    explicit WriteApplier(DatabaseEngine::FieldValueForm form = DatabaseEngine::FieldValueForm::Demo)
        : m_form(form)
    {
    }

    // One write step on a document (none: missing): a delete removes it, a set replaces it or
    // merges into it, an update changes a document that is there and leaves a missing one
    // missing; refusing that update is the caller's. Server timestamps take `time`: one time for
    // a whole commit, or none while a client shows a write the store of record has not set yet.
    // Throws DatabaseError for a transform it cannot apply; the document may then be half
    // changed, so callers apply to a copy.
    void applyOperation(std::optional<QVariantMap>& document, const WriteOperation& operation,
                        ServerTime time) const;

private:
    void applyAll(QVariantMap& target, const QVariantMap& data, bool dottedKeys, bool mapMerging,
                  ServerTime time) const;
    void applyAt(QVariantMap& target, const QStringList& names, qsizetype index, const QVariant& value,
                 bool mapMerging, ServerTime time) const;
    void store(QVariantMap& target, const QString& name, const QVariant& value, bool mapMerging,
               ServerTime time) const;

    DatabaseEngine::FieldValueForm m_form;
};
