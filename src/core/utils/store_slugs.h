#pragma once
#include <QString>

// A store's slug: every run of characters outside a-z and 0-9 one "-", none at either end.
// "Grand Palace, Main St." → "grand-palace-main-st".
QString storeSlug(const QString& name);
// The form invitations list a store under: every other character one "-", no merging or
// trimming. "Spice  Route 2" → "spice--route-2".
QString invitationSlug(const QString& name);
