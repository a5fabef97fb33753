#pragma once
#include <QStringList>
#include <QVariantMap>

class Clock;

// Applies a write's data to a document map: dotted keys name nested fields (for updates), map
// merging keeps the stored fields of nested maps (for sets), and the demo field transforms are
// resolved against the stored values.
class DemoWriteApplier
{
public:
    explicit DemoWriteApplier(const Clock& clock) : m_clock(clock) {}

    // Throws DatabaseError for a transform it cannot apply; the target may then be half
    // changed, so callers apply to a copy.
    void apply(QVariantMap& target, const QVariantMap& data, bool dottedKeys, bool mapMerging) const;

private:
    void applyAt(QVariantMap& target, const QStringList& names, qsizetype index, const QVariant& value,
                 bool mapMerging) const;
    void store(QVariantMap& target, const QString& name, const QVariant& value, bool mapMerging) const;

    const Clock& m_clock;
};
