#pragma once
#include "core/data/db/database_engine.h"
#include "core/data/db/timestamp.h"

#include <QStringList>
#include <QVariantMap>
#include <optional>

class Clock;

// Applies a write's data to a document map: dotted keys name nested fields (for updates), map
// merging keeps the stored fields of nested maps (for sets), and the demo field transforms are
// resolved against the stored values. The cloud store of record uses it too, with the cloud
// form of the transforms, so both resolve them alike.
class DemoWriteApplier
{
public:
    explicit DemoWriteApplier(const Clock& clock,
                              DatabaseEngine::FieldValueForm form = DatabaseEngine::FieldValueForm::Demo)
        : m_clock(clock), m_form(form)
    {
    }

    // Throws DatabaseError for a transform it cannot apply; the target may then be half
    // changed, so callers apply to a copy.
    // Server timestamps take `serverTime` when given (one time for a whole commit), else the
    // clock's time.
    void apply(QVariantMap& target, const QVariantMap& data, bool dottedKeys, bool mapMerging,
               std::optional<Timestamp> serverTime = std::nullopt) const;
    // As a client shows a write before the store of record has it: server timestamps are null
    // until the store sets them.
    void applyPending(QVariantMap& target, const QVariantMap& data, bool dottedKeys, bool mapMerging) const;

private:
    // No time: server timestamps read as null.
    using ServerTime = std::optional<Timestamp>;

    void applyAll(QVariantMap& target, const QVariantMap& data, bool dottedKeys, bool mapMerging,
                  ServerTime time) const;
    void applyAt(QVariantMap& target, const QStringList& names, qsizetype index, const QVariant& value,
                 bool mapMerging, ServerTime time) const;
    void store(QVariantMap& target, const QString& name, const QVariant& value, bool mapMerging,
               ServerTime time) const;

    const Clock& m_clock;
    DatabaseEngine::FieldValueForm m_form;
};
