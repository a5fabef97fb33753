#pragma once
#include "core/platform/key_value_store.h"

// The device settings of a web session: held in memory and gone with it, as a browser tab's
// storage is kept apart from the desktop's.
class SessionKeyValueStore final : public KeyValueStore
{
    Q_OBJECT
public:
    using KeyValueStore::KeyValueStore;

protected:
    QCoro::Task<QVariantMap> readAll() override { co_return QVariantMap(m_values); }
    QCoro::Task<> writeAll(const QVariantMap& values) override
    {
        m_values = values;
        co_return;
    }

private:
    QVariantMap m_values;
};
