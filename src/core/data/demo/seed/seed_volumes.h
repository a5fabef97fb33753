#pragma once
#include <QList>
#include <QPair>
#include <QString>

namespace DemoSeed {

// The number of documents of every collection of the demo restaurant. "members" counts the
// owner and the staff, "notifications" the store's own (each has a root copy as well),
// "support_tickets" the root tickets (three messages each), "messages" the staff messages.
const QList<QPair<QString, int>>& targetCounts();
int targetCount(const QString& collection);

}  // namespace DemoSeed
