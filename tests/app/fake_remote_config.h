/*
 * Answers remote switches from two tables in memory: a key is looked up in `active`, then in
 * `defaults`, and reads as empty text when neither has it. Fetching changes no value and is only
 * counted.
 */
#pragma once
#include "core/platform/remote_config.h"

#include <QHash>

// Remote switches a test sets directly as the active values.
class FakeRemoteConfig final : public RemoteConfig
{
public:
    QHash<QString, QString> active;
    QHash<QString, QString> defaults;
    int fetches = 0;

    QCoro::Task<> setConfigSettings(Settings) override { co_return; }
    QCoro::Task<> setDefaults(Defaults values) override
    {
        for (const auto& [key, value] : values)
            defaults.insert(key, value.typeId() == QMetaType::Bool ? (value.toBool() ? "true" : "false") : value.toString());
        co_return;
    }
    QCoro::Task<bool> activate() override { co_return false; }
    QCoro::Task<bool> fetchAndActivate() override
    {
        ++fetches;
        co_return false;
    }
    QString getString(const QString& key) const override { return active.value(key, defaults.value(key)); }
    // Only the exact text "true" counts; "1", "TRUE" and an unknown key are false.
    bool getBool(const QString& key) const override { return getString(key) == "true"; }
};
