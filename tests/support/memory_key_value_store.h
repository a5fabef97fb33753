#pragma once
#include "core/platform/key_value_store.h"

#include <stdexcept>

// The device store kept in memory: starts from `stored` (what "the device" held before this
// run), counts writes, and can be told to fail them.
class MemoryKeyValueStore final : public KeyValueStore
{
    Q_OBJECT
public:
    explicit MemoryKeyValueStore(QVariantMap stored = {}, QObject* parent = nullptr)
        : KeyValueStore(parent), m_stored(std::move(stored)) {}

    QVariantMap stored() const { return m_stored; }
    int writes() const { return m_writes; }
    void setFailWrites(bool fail) { m_failWrites = fail; }

protected:
    QCoro::Task<QVariantMap> readAll() override { co_return QVariantMap(m_stored); }
    QCoro::Task<> writeAll(const QVariantMap& values) override
    {
        if (m_failWrites)
            throw std::runtime_error("disk full");
        ++m_writes;
        m_stored = values;
        co_return;
    }

private:
    QVariantMap m_stored;
    int m_writes = 0;
    bool m_failWrites = false;
};
