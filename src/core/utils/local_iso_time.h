#pragma once
#include "core/data/db/timestamp.h"

#include <QString>

// ISO 8601 text of the device's local time without a zone, to the microsecond
// ("2026-01-01T05:30:00.123456"), as device keys keep moments.
// Timestamp::fromIsoString reads it back.
QString localIsoText(const Timestamp& moment);
