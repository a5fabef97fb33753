#pragma once
#include <QString>

// The link the feedback QR code carries: `base` + "/feedback.html?id=" and the store id, then
// "&restaurant=" and the store's slug (else its name) when it has one, each value encoded.
// Empty without a store id.
namespace FeedbackLink {
QString url(const QString& base, const QString& storeId, const QString& slug, const QString& name);
}
