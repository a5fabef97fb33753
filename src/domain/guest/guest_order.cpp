/*
 * Carries a guest's order from form fields to the stored document, and reads stored orders back
 * for the status and lookup pages. formBody() encodes the input, refusal() checks it without
 * knowing the menu, and document() then matches it against the shown products, from which it takes
 * names and prices. Problems that need the menu or the merged quantities surface only in
 * document(), as a thrown RuleRefusal, so a caller must handle both ways of being refused.
 */
#include "domain/guest/guest_order.h"
#include "domain/rules/rule_refusal.h"

#include <QHash>
#include <QStringList>
#include <QUrl>

namespace GuestOrder {

QByteArray formBody(const GuestOrderInput& input)
{
    // Every "+" encoded too: a form reads a bare one as a space.
    const auto encoded = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    QStringList fields;
    // One field per line, in input order. Two of product p1 at table 5 with no notes give
    // "q.p1=2&table=5&notes=".
    for (const auto& [productId, quantity] : input.lines)
        fields.append(encoded(quantityPrefix + productId) + QLatin1Char('=') + QString::number(quantity));
    // Table and notes go out untrimmed; refusal() and document() each trim them.
    fields.append(tableField + QLatin1Char('=') + encoded(input.table));
    fields.append(notesField + QLatin1Char('=') + encoded(input.notes));
    return fields.join(QLatin1Char('&')).toUtf8();
}

QString refusal(const GuestOrderInput& input)
{
    if (input.lines.isEmpty())
        return QStringLiteral("Choose at least one item");
    if (input.lines.size() > maxLines)
        return QStringLiteral("An order holds at most %1 lines").arg(maxLines);
    for (const auto& [productId, quantity] : input.lines) {
        if (productId.isEmpty() || productId.contains(QLatin1Char('/')))
            return QStringLiteral("Unknown item");
        // This limit looks at one line at a time; the sum over repeated products is checked in
        // document().
        if (quantity < 1 || quantity > maxQuantity)
            return QStringLiteral("Quantities are 1 to %1").arg(maxQuantity);
    }
    const QString table = input.table.trimmed();
    if (table.isEmpty())
        return QStringLiteral("Enter your table number");
    if (table.size() > maxTableLength)
        return QStringLiteral("The table number is at most %1 characters").arg(maxTableLength);
    if (input.notes.trimmed().size() > maxNotesLength)
        return QStringLiteral("Special instructions are at most %1 characters").arg(maxNotesLength);
    return {};
}

QVariantMap document(const GuestOrderInput& input, const QList<GuestProduct>& shown, qint64 nowMs,
                     const QVariant& serverTime)
{
    // Lines naming the same product are merged here, so the stored order has one item per product.
    QHash<QString, qint64> quantities;
    for (const auto& [productId, quantity] : input.lines)
        quantities[productId] += quantity;
    QVariantList items;
    for (const GuestProduct& product : shown) {
        // Taking the entry out, rather than just reading it, is what lets the check after the loop
        // find ids that matched nothing. A product that was not ordered yields 0 and is skipped.
        const qint64 quantity = quantities.take(product.id);
        if (quantity <= 0)
            continue;
        // Two lines of 6000 for one product each pass refusal(), but their sum of 12000 is stopped
        // here.
        if (quantity > maxQuantity)
            throw RuleRefusal(QStringLiteral("Quantities are 1 to %1").arg(maxQuantity));
        items.append(QVariantMap{{"productId", product.id},
                                 {"name", product.name},
                                 {"price", product.price},
                                 {"quantity", quantity},
                                 {"unit", enumCode(product.unit)},
                                 {"itemNotes", QVariant()},
                                 {"status", QStringLiteral("pending")},
                                 {"kotNumber", 1},
                                 {"preparationStartedAt", QVariant()},
                                 {"kitchenStation", product.kitchenStation ? QVariant(*product.kitchenStation) : QVariant()}});
    }
    // What is left names no shown product: hidden, gone or another store's.
    if (!quantities.isEmpty() || items.isEmpty())
        throw RuleRefusal(QStringLiteral("An item is no longer on the menu"));
    const QString notes = input.notes.trimmed();
    // The order number is the caller's time in milliseconds, while both timestamps take the same
    // server value and so start out equal. The order and its items all begin at kitchen ticket
    // number 1.
    return {{"orderNumber", nowMs},
            {"tableId", QVariant()},
            {"tableName", input.table.trimmed()},
            {"items", items},
            {"status", QStringLiteral("placed")},
            {"orderType", QStringLiteral("dineIn")},
            {"waiterId", QVariant()},
            {"waiterName", QVariant()},
            {"notes", notes.isEmpty() ? QVariant() : QVariant(notes)},
            {"currentKotNumber", 1},
            {"createdAt", serverTime},
            {"updatedAt", serverTime},
            {"isRush", false},
            {"isCustomerOrder", true},
            {"isVip", false}};
}

QList<StatusStep> statusSteps(const QString& status)
{
    static const QStringList states{QStringLiteral("placed"), QStringLiteral("preparing"), QStringLiteral("ready"),
                                    QStringLiteral("served"), QStringLiteral("billed"), QStringLiteral("cancelled")};
    // indexOf() gives -1 for an unknown state, which is raised to 0 so that the first step is
    // active.
    const int at = std::max(0, int(states.indexOf(status)));
    const QStringList labels{QStringLiteral("Received"), QStringLiteral("Preparing"), QStringLiteral("Ready"),
                             QStringLiteral("Served")};
    QList<StatusStep> steps;
    // For "ready" the position is 2: the first three steps are completed and the third is active.
    // For "billed" it is 4, past the last label, so all four are completed and none is active.
    for (int i = 0; i < labels.size(); ++i)
        steps.append({labels[i], at >= i, at == i});
    return steps;
}

double total(const QVariantList& items)
{
    double sum = 0;
    for (const QVariant& item : items) {
        const QVariantMap line = item.toMap();
        // A missing or non-numeric price or quantity converts to 0, so such a line adds nothing to
        // the sum.
        sum += line.value(QStringLiteral("price")).toDouble() * line.value(QStringLiteral("quantity")).toDouble();
    }
    return sum;
}

QString lookupColour(const QString& status)
{
    // Other states, "placed" and "served" among them, end up grey.
    if (status == QLatin1String("new"))
        return QStringLiteral("blue");
    if (status == QLatin1String("inProgress") || status == QLatin1String("preparing"))
        return QStringLiteral("orange");
    if (status == QLatin1String("ready"))
        return QStringLiteral("green");
    return QStringLiteral("grey");
}

}
