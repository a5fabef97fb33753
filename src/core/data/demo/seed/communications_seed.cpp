/*
 * Writes the demo shop's complaints, notifications and support conversations. The complaint and
 * notification functions write the records for the one index they are given, while the ticket
 * function loops over its own twenty. A remainder of the index picks matching entries from
 * parallel lists, so the order within those lists is part of the data. Complaints need run.sales
 * and notifications need run.products filled beforehand; links to orders, ingredients,
 * reservations and staff are ids rebuilt from indexes.
 */
#include "core/data/demo/seed/demo_menu.h"
#include "core/data/demo/seed/seed_names.h"
#include "core/data/demo/seed/seed_steps.h"

namespace DemoSeed {

// j must be a valid position in run.sales. The same j names the linked order, so the customer and
// creation time come from the sale at that order's position.
void putComplaint(SeedRun& run, int j)
{
    static const QStringList categories = {QStringLiteral("food"), QStringLiteral("service"), QStringLiteral("hygiene"),
                                           QStringLiteral("billing")};
    static const QStringList descriptions = {
        QStringLiteral("Guest requested a milder curry."),
        QStringLiteral("Guest reported a delayed starter."),
        QStringLiteral("Guest requested that the table be cleaned again."),
        QStringLiteral("Guest requested clarification of the tax breakdown."),
    };
    static const QStringList statuses = {QStringLiteral("open"), QStringLiteral("investigating"),
                                         QStringLiteral("resolved"), QStringLiteral("closed")};
    // One remainder selects category, description and status together: j = 6 gives o = 2, a
    // hygiene complaint about cleaning the table again, already resolved.
    const int o = j % 4;
    // Resolved and closed are the last two statuses. Only they get a resolution text and a
    // resolvedAt time; open and investigating complaints store null in both.
    const bool resolved = o >= 2;
    const SaleFacts& sale = run.sales.at(j);
    run.put(QStringLiteral("complaints"), j,
            {
                {QStringLiteral("createdAt"), SeedRun::ts(sale.time)},
                {QStringLiteral("updatedAt"), SeedRun::ts(run.now())},
                {QStringLiteral("orderId"), id(QStringLiteral("orders"), j)},
                {QStringLiteral("customerName"), customerName(sale.customer)},
                {QStringLiteral("customerPhone"), customerPhone(sale.customer)},
                {QStringLiteral("category"), categories.at(o)},
                {QStringLiteral("description"), descriptions.at(o)},
                {QStringLiteral("status"), statuses.at(o)},
                {QStringLiteral("resolution"),
                 resolved ? QVariant(QStringLiteral("Team followed up and guest confirmed resolution.")) : null()},
                {QStringLiteral("assignedTo"), id(QStringLiteral("staff"), 2)},
                {QStringLiteral("resolvedAt"), resolved ? SeedRun::ts(run.now()) : null()},
            });
}

void putNotification(SeedRun& run, int j)
{
    static const QStringList titles = {QStringLiteral("Kitchen order received"), QStringLiteral("Pantry reorder reminder"),
                                       QStringLiteral("Dinner reservation confirmed"),
                                       QStringLiteral("Service team briefing")};
    static const QStringList types = {QStringLiteral("announcement"), QStringLiteral("alert"),
                                      QStringLiteral("reminder"), QStringLiteral("system")};
    const int o = j % 4;
    const int s = j % kStaff;
    // Multiplication and remainder run left to right, so m is a multiple of ten from 0 to 90 that
    // moves on once every four notifications. For j = 45, j / 4 is 11 and 110 % 100 gives
    // ingredient 10.
    const int m = 10 * (j / 4) % 100;
    QString body;
    QVariantMap data = {{QStringLiteral("storeId"), storeId()}};
    switch (o) {
    case 0:
        // The number shown to people is one higher than the index in the order id: j = 4 reads
        // "Order 2005" and links to order 2004. The product position wraps within the menu, so j =
        // 20 picks 220 % 150 = 70.
        body = QStringLiteral("Order %1: ").arg(j + 2001) + run.products.at((11 * j) % kProducts).name
            + QStringLiteral(" is awaiting preparation.");
        data.insert(QStringLiteral("orderId"), id(QStringLiteral("orders"), 2000 + j));
        break;
    case 1:
        body = ingredientName(m) + QStringLiteral(" is below its minimum stock level. Review the supplier order.");
        data.insert(QStringLiteral("ingredientId"), id(QStringLiteral("ingredients"), m));
        break;
    case 2:
        // The name and guest count repeat what putReservations() stores for reservation s, where
        // the party size is also s % 3 + 2. The "confirmed" wording agrees with that record while
        // s is below 30, the range it marks as confirmed.
        body = customerName(s) + QStringLiteral(" has a confirmed booking for %1 guests.").arg(s % 3 + 2);
        data.insert(QStringLiteral("reservationId"), id(QStringLiteral("reservations"), s));
        break;
    default:
        body = staffName(s) + QStringLiteral(": review seating plans and special requests before dinner service.");
        break;
    }
    QVariantMap notification = run.dated(j);
    notification.insert(QStringLiteral("title"), titles.at(o));
    notification.insert(QStringLiteral("body"), body);
    notification.insert(QStringLiteral("type"), types.at(o));
    notification.insert(QStringLiteral("targetType"), QStringLiteral("user"));
    notification.insert(QStringLiteral("targetUserId"), storeId());
    notification.insert(QStringLiteral("sentBy"), QStringLiteral("demo_system"));
    // The same bound decides read and readAt, so a read notification has a time and an unread one
    // has null.
    notification.insert(QStringLiteral("read"), j < 75);
    notification.insert(QStringLiteral("readAt"), j < 75 ? SeedRun::ts(run.now()) : null());
    notification.insert(QStringLiteral("data"), data);
    const QString notificationId = id(QStringLiteral("notifications"), j);
    // The same document goes to two places, the path built by SeedRun::path and the top-level
    // notifications collection. The move must stay on the second write, because the first still
    // needs the map intact.
    run.putPath(SeedRun::path(QStringLiteral("notifications"), notificationId), notification);
    run.putPath(QStringLiteral("notifications/") + notificationId, std::move(notification));
}

void putSupportTickets(SeedRun& run)
{
    // The texts are a question, an answer and a closing reply, in that order. The loop below
    // relies on it: position 1 is sent by the support desk and position 2 doubles as the ticket's
    // last message.
    struct Conversation
    {
        const char* subject;
        const char* texts[3];
    };
    static const Conversation conversations[4] = {
        {"Receipt preview",
         {"How can we preview a banquet receipt without printing?",
          "Open receipt settings and enable print preview. This demo never prints automatically.",
          "Thank you, the preview is now working for our team."}},
        {"Menu setup",
         {"How do we group breakfast dishes separately in the menu?",
          "Open Menu and choose the Breakfast category when editing each dish.",
          "The breakfast menu is now grouped correctly."}},
        {"Staff roster",
         {"Where can we review the evening service roster?",
          "Open Staff, select a team member and choose their shift timing action.",
          "We have reviewed the dinner team roster."}},
        {"Report filters",
         {"How can we compare sales for the previous month?",
          "Open the sales report and select the previous month with the date-range filter.",
          "The date filter now shows the period we needed."}},
    };
    static const QStringList statuses = {QStringLiteral("open"), QStringLiteral("inProgress"),
                                         QStringLiteral("resolved"), QStringLiteral("closed")};
    static const QStringList priorities = {QStringLiteral("low"), QStringLiteral("medium"), QStringLiteral("high")};
    const QString shopName = QStringLiteral("Quelmo Demo Kitchen");
    for (int k = 0; k < 20; ++k) {
        // Ticket k starts k + 1 days before now, so the first is one day old and the last twenty.
        // The thread lasts ten minutes, which keeps its times in the past.
        const qint64 t = run.now() - (k + 1) * kDay;
        const int q = k % 4;
        const Conversation& talk = conversations[q];
        const QString ticketPath = QStringLiteral("support_tickets/") + id(QStringLiteral("support_tickets"), k);
        // The summary fields restate the thread written below and must change with it: lastMessage
        // is the third text, lastSenderRole is its sender, and updatedAt is its creation time.
        // Only tickets with q == 3, the closed status, get a closedAt.
        run.putPath(ticketPath,
                    {
                        {QStringLiteral("storeId"), storeId()},
                        {QStringLiteral("storeName"), shopName},
                        {QStringLiteral("storeEmail"), ownerEmail()},
                        {QStringLiteral("subject"),
                         QString::fromUtf8(talk.subject) + QStringLiteral(" question %1").arg(k + 1)},
                        {QStringLiteral("status"), statuses.at(q)},
                        {QStringLiteral("priority"), priorities.at(k % 3)},
                        {QStringLiteral("tags"), QVariantList{QStringLiteral("general")}},
                        {QStringLiteral("assignedAdmin"), QStringLiteral("sample_support")},
                        {QStringLiteral("lastMessage"), QString::fromUtf8(talk.texts[2])},
                        {QStringLiteral("lastSenderRole"), QStringLiteral("store")},
                        {QStringLiteral("unreadAdmin"), whole(k < 10 ? 1 : 0)},
                        {QStringLiteral("unreadStore"), whole(0)},
                        {QStringLiteral("createdAt"), SeedRun::ts(t)},
                        {QStringLiteral("updatedAt"), SeedRun::ts(t + 10 * kMinute)},
                        {QStringLiteral("closedAt"), q == 3 ? SeedRun::ts(t + 10 * kMinute) : null()},
                    });
        for (int l = 0; l < 3; ++l) {
            const bool desk = l == 1;
            // The ids for messages 0 to 2 recur under every ticket, and the ticket path in front
            // keeps the threads apart. Creation times are t, t + 5 and t + 10 minutes, which gives
            // the messages their order.
            run.putPath(ticketPath + QStringLiteral("/messages/") + id(QStringLiteral("messages"), l),
                        {
                            {QStringLiteral("senderId"), desk ? QStringLiteral("sample_support") : storeId()},
                            {QStringLiteral("senderName"), desk ? QStringLiteral("Restaurant Support") : shopName},
                            {QStringLiteral("senderRole"), desk ? QStringLiteral("admin") : QStringLiteral("store")},
                            {QStringLiteral("text"), QString::fromUtf8(talk.texts[l])},
                            {QStringLiteral("type"), QStringLiteral("text")},
                            {QStringLiteral("attachmentUrl"), null()},
                            {QStringLiteral("createdAt"), SeedRun::ts(t + 5 * l * kMinute)},
                            {QStringLiteral("readAt"), SeedRun::ts(t + 10 * kMinute)},
                        });
        }
    }
}

}  // namespace DemoSeed
