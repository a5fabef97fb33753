/*
 * Writes the guest-facing records: reservations, catered events, coupons and feedback. Upcoming
 * entries are dated from run.today() and older ones through run.past(), so the data always looks
 * current on the day it is seeded. Events need run.products filled, and feedback needs at least
 * 300 entries in run.sales; reservations and coupons need neither. Coupons are written one per
 * call, the others in loops of fixed length.
 */
#include "core/data/demo/seed/demo_menu.h"
#include "core/data/demo/seed/seed_names.h"
#include "core/data/demo/seed/seed_steps.h"

#include <array>

namespace DemoSeed {

void putReservations(SeedRun& run)
{
    for (int i = 0; i < 150; ++i) {
        // The first 30 are future bookings on tables 20 to 24, the ones putTables() marks
        // reserved. Five tables over six evenings give each booking its own slot: i = 12 takes
        // table 22 two days from today at 19:00. Later indexes are past visits spread over all
        // thirty tables.
        const bool upcoming = i < 30;
        const int table = upcoming ? 20 + i % 5 : i % 30;
        const qint64 at = upcoming ? run.today() + (i / 5) * kDay + 19 * kHour : run.past(i % 60 + 1) + 19 * kHour;
        // Upcoming bookings are confirmed whatever their index, because that test comes first.
        // Among past ones every ninth index is cancelled, starting at 36, and the rest count as
        // seated.
        const QString status = upcoming ? QStringLiteral("confirmed") : i % 9 == 0 ? QStringLiteral("cancelled")
                                                                                 : QStringLiteral("seated");
        QVariantMap reservation = run.dated(i);
        reservation.insert(QStringLiteral("tableId"), id(QStringLiteral("tables"), table));
        reservation.insert(QStringLiteral("guestName"), customerName(i));
        reservation.insert(QStringLiteral("phone"), customerPhone(i));
        reservation.insert(QStringLiteral("partySize"), whole(i % 3 + 2));
        reservation.insert(QStringLiteral("dateTime"), SeedRun::ts(at));
        reservation.insert(QStringLiteral("durationMinutes"), whole(90));
        reservation.insert(QStringLiteral("status"), status);
        // Without a request the field holds an empty string, not the null() used for absent values
        // elsewhere in the seed.
        reservation.insert(QStringLiteral("specialRequests"),
                           i % 5 == 0 ? QStringLiteral("Window seating preferred") : QString());
        run.put(QStringLiteral("reservations"), i, std::move(reservation));
    }
}

void putEvents(SeedRun& run)
{
    static const QStringList names = {QStringLiteral("Birthday lunch"), QStringLiteral("Team dinner"),
                                      QStringLiteral("Family celebration"), QStringLiteral("Anniversary banquet")};
    const QList<ProductModel>& products = run.products;
    for (int c = 0; c < 100; ++c) {
        // Guests range from 20 to 90 and the plate price from 350 to 500. For c = 3 that is 50
        // guests at 500, a total of 25000 and an advance of a quarter, 6250.
        const int guests = 20 + 10 * (c % 8);
        const double perPlate = 350.0 + 50.0 * (c % 4);
        QVariantList menu;
        for (int k = 0; k < 3; ++k) {
            // The step of 17 gives three different products per event, c, c + 17 and c + 34. Each
            // is ordered once per guest, so its quantity is the guest count.
            const ProductModel& product = products.at((17 * k + c) % kProducts);
            menu.append(QVariantMap{
                {QStringLiteral("productId"), product.id},
                {QStringLiteral("name"), product.name},
                {QStringLiteral("quantity"), whole(guests)},
            });
        }
        QVariantMap event = run.dated(c);
        event.insert(QStringLiteral("eventName"), names.at(c % 4) + QStringLiteral(" %1").arg(c + 1));
        event.insert(QStringLiteral("clientName"), customerName(c));
        event.insert(QStringLiteral("clientPhone"), customerPhone(c));
        // Events 0 to 14 lie 1 to 15 days ahead, and from 15 on they move into the past, so both
        // kinds are present.
        event.insert(QStringLiteral("eventDate"), SeedRun::ts(c <= 14 ? run.today() + (c + 1) * kDay : run.past(c)));
        event.insert(QStringLiteral("guestCount"), whole(guests));
        event.insert(QStringLiteral("menu"), menu);
        event.insert(QStringLiteral("perPlatePrice"), real(perPlate));
        event.insert(QStringLiteral("totalAmount"), real(guests * perPlate));
        event.insert(QStringLiteral("advancePaid"), real(guests * perPlate * 0.25));
        event.insert(QStringLiteral("specialInstructions"), c % 2 == 0 ? QStringLiteral("Vegetarian options for every course")
                                                                       : QStringLiteral("Buffet service"));
        run.put(QStringLiteral("events"), c, std::move(event));
    }
}

// k is the coupon's non-negative index. The code pads k + 1 to at least two digits, so k = 4 gives
// LUNCH05.
void putCoupon(SeedRun& run, int k)
{
    static const QStringList prefixes = {QStringLiteral("LUNCH"), QStringLiteral("FAMILY"), QStringLiteral("WELCOME"),
                                         QStringLiteral("WEEKEND")};
    // Even indexes also select LUNCH or WELCOME by k % 4, so those prefixes are percentage coupons
    // of 10, while FAMILY and WEEKEND are flat 50.
    const bool percentage = k % 2 == 0;
    QVariantMap coupon = run.dated(k);
    coupon.insert(QStringLiteral("code"), prefixes.at(k % 4) + QStringLiteral("%1").arg(k + 1, 2, 10, QLatin1Char('0')));
    coupon.insert(QStringLiteral("type"), percentage ? QStringLiteral("percentage") : QStringLiteral("flat"));
    coupon.insert(QStringLiteral("value"), real(percentage ? 10.0 : 50.0));
    coupon.insert(QStringLiteral("minOrderAmount"), real(300.0));
    coupon.insert(QStringLiteral("maxDiscount"), real(100.0));
    coupon.insert(QStringLiteral("validFrom"), SeedRun::ts(run.past(30)));
    // The validity always ends at least 30 days ahead, so coupons from 35 upwards are switched off
    // by isActive alone, not by expiry.
    coupon.insert(QStringLiteral("validUntil"), SeedRun::ts(run.today() + (k + 30) * kDay));
    coupon.insert(QStringLiteral("maxUses"), whole(500));
    coupon.insert(QStringLiteral("maxUsesPerCustomer"), whole(5));
    coupon.insert(QStringLiteral("usedCount"), whole(0));
    coupon.insert(QStringLiteral("isActive"), k < 35);
    coupon.insert(QStringLiteral("isHappyHour"), k % 5 == 0);
    // The hours are stored on every coupon, so isHappyHour, set for each fifth index, is what
    // tells the two kinds apart.
    coupon.insert(QStringLiteral("happyHourStart"), whole(15));
    coupon.insert(QStringLiteral("happyHourEnd"), whole(18));
    run.put(QStringLiteral("coupons"), k, std::move(coupon));
}

void putFeedback(SeedRun& run)
{
    // The three tables are read with different strides so that the scores do not move in step.
    // Strides 5 and 7 share no factor with 12, so every entry is still used once in twelve
    // records. For k = 3 the positions are 3, 4 and 11, giving food 3, service 4 and ambiance 4.
    static constexpr std::array<int, 12> food = {5, 4, 5, 3, 4, 2, 5, 4, 3, 5, 4, 5};
    static constexpr std::array<int, 12> service = {4, 5, 5, 3, 4, 3, 4, 5, 2, 5, 4, 5};
    static constexpr std::array<int, 12> ambiance = {5, 4, 4, 3, 5, 4, 4, 5, 3, 4, 5, 4};
    for (int k = 0; k < 300; ++k) {
        // Feedback k belongs to order k, and the bill, customer, dish name and time come from the
        // sale at the same position, which keeps the record consistent with that sale.
        const SaleFacts& sale = run.sales.at(k);
        const QString& f = sale.firstItemName;
        QString comment;
        // The remark repeats every six records. Cases 0, 2 and 4 name the first item of the sale,
        // and the others use fixed text.
        switch (k % 6) {
        case 0: comment = f + QStringLiteral(" arrived fresh and well presented. We enjoyed the meal."); break;
        case 1: comment = QStringLiteral("The team explained the menu clearly and accommodated our family seating request."); break;
        case 2: comment = QStringLiteral("Comfortable seating and attentive service. ") + f + QStringLiteral(" was a favourite."); break;
        case 3: comment = QStringLiteral("The starters took longer than expected, but the team kept us updated."); break;
        case 4: comment = QStringLiteral("Good portion sizes and balanced seasoning. We would order ") + f + QStringLiteral(" again."); break;
        default: comment = QStringLiteral("We asked for mild spice, but the dish was too hot. The kitchen offered a replacement."); break;
        }
        run.put(QStringLiteral("feedback"), k,
                {
                    {QStringLiteral("orderId"), id(QStringLiteral("orders"), k)},
                    {QStringLiteral("billId"), sale.billId},
                    {QStringLiteral("customerName"), customerName(sale.customer)},
                    {QStringLiteral("customerPhone"), customerPhone(sale.customer)},
                    {QStringLiteral("foodRating"), whole(food.at(k % 12))},
                    {QStringLiteral("serviceRating"), whole(service.at((5 * k + 1) % 12))},
                    {QStringLiteral("ambianceRating"), whole(ambiance.at((7 * k + 2) % 12))},
                    {QStringLiteral("comments"), comment},
                    {QStringLiteral("createdAt"), SeedRun::ts(sale.time)},
                });
    }
}

}  // namespace DemoSeed
