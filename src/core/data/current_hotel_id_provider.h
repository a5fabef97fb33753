#pragma once
#include "core/providers/provider.h"

#include <QString>

// The chosen store as the screens see it; empty for none. Starts as the demo store during a
// demo, else as "last_hotel_id" (which it also hands to the active store) unless that is the
// demo store, and afterwards changes only through choose().
class CurrentHotelIdProvider : public Provider<QString>
{
public:
    // Where the device keeps the last store chosen.
    static constexpr auto lastHotelKey = "last_hotel_id";

    void choose(const QString& storeId) { setValue(storeId); }
    // Sets the live provider; when none is held, its next build works the value out afresh.
    static void set(ProviderScope& scope, const QString& storeId);

protected:
    QString build(ProviderRef ref) override;
};
