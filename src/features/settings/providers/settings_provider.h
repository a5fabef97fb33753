#pragma once
#include "core/providers/provider.h"
#include "features/settings/models/app_settings.h"

#include <QCoroTask>
#include <QPointer>

class OfflineStorageService;

// The device's preferences, which the root application applies (the language among them).
// Made when first watched and again on every sign-in or store change, demo start, end or reset
// and sign-out's clearing: the device's copy at once, then the chosen store's cloud copy when it
// arrives. A change takes effect at once and is saved through the settings store.
class SettingsNotifier : public Provider<AppSettings>
{
public:
    // Replaces the language and its locale and saves "language"; a code the interface does not
    // come in is taken as English.
    void setLanguage(const QString& code);
    // Saves "retention_days" with "auto_cleanup_enabled": the clean-up deletes bills and
    // expenses older than the period at each start only when the owner said yes to it.
    void setRetentionDays(int days, bool autoCleanup);

protected:
    AppSettings build(ProviderRef ref) override;

private:
    QCoro::Task<> mergeCloudCopy(quint64 holder);
    bool holds(quint64 holder) const { return holder == m_holder && !isReleased(); }

    QPointer<OfflineStorageService> m_storage;

    quint64 m_holder = 0;   // one per build: what a pending cloud read belongs to
};
