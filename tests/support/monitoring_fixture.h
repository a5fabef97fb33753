#pragma once
#include "server/local_cloud.h"

#include "core/data/db/timestamp.h"

#include <QString>

// The console's monitoring records beside the operator fixture, placed around `now`:
// - `bulkEntries` resolved warnings of one fingerprint, spread over the 30 days (each day a
//   share, today's at 09:00 and earlier hours of earlier days);
// - the unresolved groups of today: "Payment sheet crashed" ×3 (critical, windows, hashed,
//   users u1 and u2, the oldest resolved), "Printer offline" ×2 (web, no hash) and "Menu image
//   failed" ×1 (android, every detail field set);
// - one entry on the day of the cut-off, after it (the 31st day) and `oldEntries` 40 days back;
// - four starts in the last 24 hours (users u1 to u4), one a day earlier; screen and network
//   measurements; two usage records (an operator's and store_01's).
namespace MonitoringFixture {

constexpr int bulkEntries = 5001;
constexpr int oldEntries = 460;
constexpr int todayEntries = 6;   // the three groups
inline const QString paymentMessage = QStringLiteral("Payment sheet crashed");
inline const QString printerMessage = QStringLiteral("Printer offline");
inline const QString imageMessage = QStringLiteral("Menu image failed");

void fill(LocalCloud& cloud, Timestamp now);
// The bulk entries of the day `back` days before today.
int bulkOn(int back);

}
