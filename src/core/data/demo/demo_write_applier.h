#pragma once
#include "core/data/db/database_engine.h"

#include <QStringList>
#include <QVariantMap>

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
    void apply(QVariantMap& target, const QVariantMap& data, bool dottedKeys, bool mapMerging) const;

private:
    void applyAt(QVariantMap& target, const QStringList& names, qsizetype index, const QVariant& value,
                 bool mapMerging) const;
    void store(QVariantMap& target, const QString& name, const QVariant& value, bool mapMerging) const;

    const Clock& m_clock;
    DatabaseEngine::FieldValueForm m_form;
};
