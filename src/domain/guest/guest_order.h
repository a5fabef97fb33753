#pragma once
#include "domain/guest/guest_menu.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <utility>

// What a guest sends to order: product ids with quantities, the table and the notes. Prices
// are the store's, never the guest's.
struct GuestOrderInput
{
    QList<std::pair<QString, qint64>> lines;
    QString table;
    QString notes;
};

namespace GuestOrder {
inline constexpr qint64 maxQuantity = 9999;
inline constexpr int maxLines = 100;
inline constexpr int maxTableLength = 20;
inline constexpr int maxNotesLength = 500;
// The order form's fields: "q.<product id>" with its quantity, "table" and "notes".
inline const QString quantityPrefix = QStringLiteral("q.");
inline const QString tableField = QStringLiteral("table");
inline const QString notesField = QStringLiteral("notes");

// The input as the order form posts it.
QByteArray formBody(const GuestOrderInput& input);

// The first reason the input is refused (the table and notes judged trimmed), empty when none.
QString refusal(const GuestOrderInput& input);
// The dine-in order document from the shown products the input names, in the order of the
// shown products; throws RuleRefusal when a line names a product that is not shown.
QVariantMap document(const GuestOrderInput& input, const QList<GuestProduct>& shown, qint64 nowMs,
                     const QVariant& serverTime);

struct StatusStep
{
    QString label;
    bool completed = false;
    bool active = false;
};
// The four steps of the status page for a stored state, read by its place among placed,
// preparing, ready, served, billed and cancelled (absent or unknown: placed).
QList<StatusStep> statusSteps(const QString& status);
// The lookup card's colour for a stored state: "blue" for new, "orange" for inProgress and
// preparing, "green" for ready, else "grey".
QString lookupColour(const QString& status);
// The sum of price times quantity over the stored lines.
double total(const QVariantList& items);
}
