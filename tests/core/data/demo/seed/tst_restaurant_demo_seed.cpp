/*
 * Builds the whole demo seed once for a fixed instant and checks it as plain documents, without a
 * database. Some tests compare single fields with known values, others walk whole collections and
 * recompute balances, stock, register totals and counts from the documents they depend on. Values
 * are compared by kind as well as by value, and money is compared as whole hundredths. The
 * expected times rest on the Asia/Kolkata zone, which initTestCase checks before anything else
 * runs.
 */
#include "core/data/demo/seed/restaurant_demo_seed.h"
#include "core/data/demo/seed/seed_run.h"
#include "core/data/demo/seed/seed_volumes.h"
#include "features/permissions/services/demo_staff_link_service.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QTest>
#include <QTimeZone>

#include <cmath>

using namespace DemoSeed;

namespace {

// 15 December 2026, 14:30:00.123456 in Hyderabad.
const qint64 kNow = Q_INT64_C(1797325200123456);

// One hash for each of the 30 staff documents. The number at the end makes them distinct, so
// staffPinsAreHashesOnly can tell that hash j landed on staff member j and not on a neighbour.
QStringList fakePinHashes()
{
    QStringList hashes;
    for (int j = 0; j < 30; ++j)
        hashes.append(QStringLiteral("$argon2id$fake$%1").arg(j));
    return hashes;
}

// Turns an amount into whole hundredths, so sums are compared exactly and small binary errors
// vanish. 100.8 may be held as a value slightly off, but it rounds to 10080. Round single amounts
// first and add the integers afterwards, as the balance tests do.
qint64 paise(double amount)
{
    return std::llround(amount * 100);
}

// Equal in value and in kind, so an integer never passes for a real.
bool strictlyEqual(const QVariant& a, const QVariant& b)
{
    // Needed before the comparison at the end, since QVariant's own == treats an integer 5 and a
    // real 5.0 as equal.
    if (a.metaType() != b.metaType())
        return false;
    // Containers are walked by hand because their own == would compare the elements loosely again,
    // and an integer nested in a map would pass for a real.
    if (a.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap x = a.toMap(), y = b.toMap();
        // QMap keeps its keys sorted, so equal key lists mean the same set of fields. Once that
        // holds, looking up y by a key of x cannot miss.
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.cbegin(); it != x.cend(); ++it) {
            if (!strictlyEqual(it.value(), y.value(it.key())))
                return false;
        }
        return true;
    }
    if (a.metaType().id() == QMetaType::QVariantList) {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!strictlyEqual(x.at(i), y.at(i)))
                return false;
        }
        return true;
    }
    return a == b;
}

// The kinds a stored value may have.
QString badKind(const QVariant& v, const QString& where)
{
    switch (v.metaType().id()) {
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    // Whole numbers have to be 64-bit. A plain int is a different kind and falls through to the
    // default branch.
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
        return {};
    case QMetaType::QVariantList: {
        const QVariantList list = v.toList();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString bad = badKind(list.at(i), where + QStringLiteral("[%1]").arg(i));
            if (!bad.isEmpty())
                return bad;
        }
        return {};
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const QString bad = badKind(it.value(), where + QLatin1Char('.') + it.key());
            if (!bad.isEmpty())
                return bad;
        }
        return {};
    }
    default:
        // Timestamp is a custom type whose id is assigned at run time, so it cannot be a case
        // label and is compared here.
        if (v.metaType() == QMetaType::fromType<Timestamp>())
            return {};
        return where + QStringLiteral(" holds ") + QString::fromLatin1(v.metaType().name());
    }
}

}  // namespace

// The tests share m_docs, which initTestCase fills and the others only read, so their order does
// not matter after that. The small helpers shorten the lookup of a document by path or by
// collection and id.
class TestRestaurantDemoSeed : public QObject
{
    Q_OBJECT

    SeedDocuments m_docs;
    qint64 m_today = 0;

    // An unknown path gives a shared empty map, so a test can go on to read fields and then fails
    // in its comparison with an invalid or zero value. Where absence itself matters, ask
    // m_docs.contains() instead.
    const QVariantMap& doc(const QString& path) const
    {
        static const QVariantMap none;
        const QVariantMap* found = m_docs.find(path);
        return found ? *found : none;
    }

    QVariantMap store(const QString& collection, const QString& id) const
    {
        return doc(QStringLiteral("users/demo_restaurant/") + collection + QLatin1Char('/') + id);
    }

    QVariant ts(qint64 t) const { return SeedRun::ts(t); }

private slots:
    void initTestCase()
    {
        // The seed works with local midnights and dates, and the expected values are written for
        // this zone. Qt Test skips the remaining test functions when initTestCase fails, so a run
        // in another zone stops here with one clear message.
        QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Asia/Kolkata"));
        m_docs = RestaurantDemoSeed::documents(Timestamp::fromMicroseconds(kNow), QTimeZone::systemTimeZone(),
                                               fakePinHashes(), &DemoStaffLinkService::seededMember);
        m_today = QDateTime(QDate(2026, 12, 15), QTime(0, 0), QTimeZone::systemTimeZone()).toMSecsSinceEpoch() * 1000;
    }

    void rules_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // The index counts from zero and the id from one, padded to four digits: 0 gives
        // bills_0001 and 2199 gives orders_2200.
        QTest::newRow("first bill") << id(QStringLiteral("bills"), 0) << "bills_0001";
        QTest::newRow("last order") << id(QStringLiteral("orders"), 2199) << "orders_2200";
        // The padding is a minimum width and not a limit, so 9999 grows to x_10000 and does not
        // wrap or lose a digit.
        QTest::newRow("five digits") << id(QStringLiteral("x"), 9999) << "x_10000";
        QTest::newRow("owner phone") << phone(9000) << "0000009000";
        // Phone numbers are padded to ten digits, and the customer index is offset by 1000, so 5
        // becomes 0000001005.
        QTest::newRow("customer phone") << customerPhone(5) << "0000001005";
    }

    void rules()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void money_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("expected");
        // In binary, 50 * 1.15 comes out a hair under 57.5. Rounding to two decimals has to bring
        // it back to 57.5, the price of products_0031.
        QTest::newRow("just below a half") << 50 * 1.15 << 57.5;
        // 0.125 is exact in binary, so this row and the next are true ties: they round to 0.13 and
        // -0.13, away from zero on both sides.
        QTest::newRow("half up") << 0.125 << 0.13;
        QTest::newRow("half away from zero") << -0.125 << -0.13;
        QTest::newRow("thirty per cent") << 0.3 * 336.0 << 100.8;
    }

    void money()
    {
        QFETCH(double, amount);
        QFETCH(double, expected);
        QCOMPARE(DemoSeed::money(amount), expected);
    }

    void sameInstantGivesSameDocuments()
    {
        const SeedDocuments again =
            RestaurantDemoSeed::documents(Timestamp::fromMicroseconds(kNow), QTimeZone::systemTimeZone(), fakePinHashes(),
                                          &DemoStaffLinkService::seededMember);
        // The path lists must match first; that also fixes the length and order, so the loop can
        // pair documents by index.
        QCOMPARE(again.paths(), m_docs.paths());
        for (qsizetype i = 0; i < again.size(); ++i) {
            if (!strictlyEqual(again.documents().at(i), m_docs.documents().at(i)))
                QFAIL(qPrintable(QStringLiteral("differs: ") + again.paths().at(i)));
        }
    }

    void otherInstantGivesSamePathsAndAmounts()
    {
        // Three days and five hours later is another date and another time of day, 18 December at
        // 19:30. Timestamps may move with it, but the set of paths and the bill's total may not.
        const SeedDocuments later = RestaurantDemoSeed::documents(
            Timestamp::fromMicroseconds(kNow + 3 * kDay + 5 * kHour), QTimeZone::systemTimeZone(), fakePinHashes(),
                                          &DemoStaffLinkService::seededMember);
        QCOMPARE(later.paths(), m_docs.paths());
        const QString bill = QStringLiteral("users/demo_restaurant/bills/bills_0001");
        QCOMPARE(later.find(bill)->value("total"), doc(bill).value("total"));
    }

    void volumesMatchTheTable()
    {
        QHash<QString, int> counts;
        for (const QString& path : m_docs.paths()) {
            // The number of parts separates names that occur at two levels.
            // "users/demo_restaurant/notifications/…" counts as "notifications", while
            // "notifications/…" counts as "root:notifications". Ticket messages also have four
            // parts but start with "support_tickets", so they stay apart from the store's own
            // "messages".
            const QStringList parts = path.split(QLatin1Char('/'));
            if (parts.size() == 4 && parts.at(0) == QLatin1String("users"))
                ++counts[parts.at(2)];
            else if (parts.size() == 2)
                ++counts[QStringLiteral("root:") + parts.at(0)];
            else if (parts.size() == 4 && parts.at(0) == QLatin1String("support_tickets"))
                ++counts[QStringLiteral("ticket messages")];
        }
        for (const auto& [collection, count] : targetCounts()) {
            // Tickets live at the root, so their count was stored under the prefixed key. The
            // other collections in the table are looked up under the store.
            if (collection == QLatin1String("support_tickets"))
                QCOMPARE(counts.value(QStringLiteral("root:support_tickets")), count);
            else
                QCOMPARE(counts.value(collection), count);
        }
        QCOMPARE(counts.value(QStringLiteral("root:notifications")), 100);
        QCOMPARE(counts.value(QStringLiteral("ticket messages")), 60);
        // 34 store and root collections, plus the store document, two settings documents and
        // the tickets' messages.
        QCOMPARE(targetCounts().size(), 34);
        QCOMPARE(counts.value(QStringLiteral("settings")), 1);
        QCOMPARE(counts.value(QStringLiteral("loyaltySettings")), 1);
        QVERIFY(m_docs.contains(QStringLiteral("users/demo_restaurant")));
    }

    void valuesHaveStoredKinds()
    {
        for (qsizetype i = 0; i < m_docs.size(); ++i) {
            // The document's path starts the location text, so a failure names the document as
            // well as the field.
            const QString bad = badKind(m_docs.documents().at(i), m_docs.paths().at(i));
            if (!bad.isEmpty())
                QFAIL(qPrintable(bad));
        }
    }

    void spotValues_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        // The rows sit on boundaries where the seed changes its pattern, such as the last read and
        // first unread message, or on the first document of a collection. Dates are derived from
        // kNow and from the midnight before it, so a change of kNow must keep to the same calendar
        // day or the literal dates below stop matching.
        const QString s = QStringLiteral("users/demo_restaurant/");
        const qint64 today = QDateTime(QDate(2026, 12, 15), QTime(0, 0), QTimeZone::systemTimeZone()).toMSecsSinceEpoch() * 1000;
        // Local midnight n days back. A fixed day length is enough because this zone has no
        // daylight saving time.
        auto past = [&](int n) { return today - n * kDay; };
        // Names the row after the last part of the path and the field, for example "bills_0001
        // total", so a failing row can be found without its full path.
        auto row = [](const QString& path, const char* field, const QVariant& value) {
            QTest::addRow("%s %s", qPrintable(path.section(QLatin1Char('/'), -1)), field)
                << path << QString::fromLatin1(field) << value;
        };
        const auto text = [](const char* t) { return QVariant(QString::fromUtf8(t)); };

        row(QStringLiteral("users/demo_restaurant"), "createdAt", SeedRun::ts(kNow - 210 * kDay));
        row(QStringLiteral("users/demo_restaurant"), "demoSeededAt", SeedRun::ts(kNow));
        row(QStringLiteral("users/demo_restaurant"), "orderCounter", whole(2200));
        row(QStringLiteral("users/demo_restaurant"), "billCounter", whole(2000));
        row(s + "members/demo_restaurant", "role", text("owner"));
        row(s + "members/demo_restaurant", "permissionMode", text("role_only"));
        row(s + "settings/attendance", "geoFenceRadius", whole(100));
        row(s + "loyaltySettings/program", "minimumRedeemPoints", whole(5));

        // This bill adds up as 330 - 10 + 8 + 8 = 336. It is paid on credit, so the credit amount
        // is the full 336, and the transactions and customer balance further down follow from it.
        const QString bill = s + "bills/bills_0001";
        row(bill, "billNumber", whole(1));
        row(bill, "subtotal", real(330.0));
        row(bill, "discount", real(10.0));
        row(bill, "cgst", real(8.0));
        row(bill, "sgst", real(8.0));
        row(bill, "total", real(336.0));
        row(bill, "paymentMethod", text("udhar"));
        row(bill, "creditAmount", real(336.0));
        row(bill, "customerId", text("customers_0001"));
        row(bill, "tableName", text("T1"));
        row(bill, "orderType", text("dineIn"));
        row(bill, "waiterId", text("staff_0001"));
        row(bill, "cashierId", text("staff_0004"));
        // The sum of the two repayments below, 100.8 + 100.8, each being 30 per cent of 336. What
        // is left, 336 - 201.6 = 134.4, is the balance of customers_0001.
        row(bill, "loyaltyCreditCollected", real(201.6));
        // The elapsed part of the day is divided, so the bill always lies between midnight and
        // now. At 14:30 the 52200 seconds divided by 61 give about 856, or some 14 minutes past
        // midnight.
        row(bill, "createdAt", SeedRun::ts(today + (kNow - today) / 61));
        // Bill 451 is the first that redeems points. Its five points take 5.0 off the bill, and
        // the ledger entry with the same number books them as -5 with nothing earned.
        row(s + "bills/bills_0451", "loyaltyPoints", whole(5));
        row(s + "bills/bills_0451", "loyaltyDiscount", real(5.0));
        row(s + "loyaltyLedger/loyaltyLedger_0451", "points", whole(-5));
        row(s + "loyaltyLedger/loyaltyLedger_0451", "earned", whole(0));
        row(s + "loyaltyLedger/loyaltyLedger_0451", "amount", real(5.0));
        row(s + "transactions/transactions_0001", "amount", real(336.0));
        row(s + "transactions/transactions_0001", "type", text("purchase"));
        row(s + "transactions/transactions_0201", "amount", real(100.8));
        row(s + "transactions/transactions_0201", "paymentMode", text("cash"));
        row(s + "transactions/transactions_0401", "amount", real(100.8));
        row(s + "transactions/transactions_0401", "paymentMode", text("cash"));
        row(s + "customers/customers_0001", "balance", real(134.4));
        // Order 2001 comes right after the last billed number and is still open at table T1. The
        // table row below points back to it through currentOrderId.
        row(s + "orders/orders_2001", "tableName", text("T1"));
        row(s + "orders/orders_2001", "status", text("placed"));
        row(s + "orders/orders_2121", "status", text("cancelled"));

        // Indexes 30, 60 and 90 are all forms of idli, at products_0031, products_0061 and
        // products_0091, with their own names and prices.
        row(s + "products/products_0031", "name", text("House Idli"));
        row(s + "products/products_0031", "price", real(57.5));
        row(s + "products/products_0031", "imageUrl", null());
        row(s + "products/products_0091", "name", text("Mini Idli"));
        row(s + "products/products_0091", "price", real(32.5));
        row(s + "products/products_0141", "name", text("Family Mutton Biryani"));
        row(s + "products/products_0141", "price", real(900.0));
        row(s + "products/products_0141", "purchasePrice", real(342.0));
        row(s + "products/products_0061", "descriptionEn", text("Freshly prepared idli, regular serving."));
        row(s + "products/products_0061", "imageUrl", text("assets/images/demo_products/Idli.jpg"));
        row(s + "products/products_0019", "isAvailable", false);
        // The flag changes between these two neighbours, so an index that is off by one shows up
        // here.
        row(s + "products/products_0100", "isSpecial", true);
        row(s + "products/products_0101", "isSpecial", false);
        row(s + "products/products_0001", "stock", whole(40));
        row(s + "daily_specials/daily_specials_0001", "productId", text("products_0001"));
        row(s + "daily_specials/daily_specials_0001", "date", text("2026-12-15"));
        row(s + "combos/combos_0001", "name", text("Idli Meal"));
        row(s + "combos/combos_0001", "price", real(76.5));
        row(s + "combos/combos_0012", "dietaryTag", text("nonVeg"));
        row(s + "tables/tables_0001", "currentOrderId", text("orders_2001"));
        row(s + "tables/tables_0001", "capacity", whole(6));
        // The reserved table is the one that reservations_0001 holds below, so both rows have to
        // change together.
        row(s + "tables/tables_0021", "status", text("reserved"));
        row(s + "tables/tables_0026", "status", text("available"));
        row(s + "ingredients/ingredients_0008", "name", text("Milk - Kitchen"));
        row(s + "ingredients/ingredients_0008", "unit", text("liter"));
        row(s + "ingredients/ingredients_0008", "vendorId", text("vendors_0030"));
        row(s + "ingredients/ingredients_0033", "vendorId", text("vendors_0002"));

        row(s + "purchases/purchases_0001", "totalAmount", real(300.0));
        row(s + "purchases/purchases_0001", "paidAmount", real(75.0));
        row(s + "purchases/purchases_0001", "isPaid", false);
        row(s + "purchases/purchases_0001", "vendorId", text("vendors_0004"));
        row(s + "purchases/purchases_0001", "invoiceNumber", text("DEMO-P-1"));
        // A purchase has two settlements: the first carries the 300 charged and the second the 75
        // paid.
        row(s + "vendorSettlements/vendorSettlements_0001", "amount", real(300.0));
        row(s + "vendorSettlements/vendorSettlements_0002", "amount", real(75.0));
        row(s + "vendorSettlements/vendorSettlements_0002", "type", text("payment"));
        row(s + "vendors/vendors_0001", "balance", real(0.0));
        // With no opening stock, 3 left and 16.5 consumed account for 19.5 units, which must equal
        // what was bought less what was wasted.
        row(s + "ingredients/ingredients_0001", "currentStock", real(3.0));
        row(s + "ingredients/ingredients_0001", "openingStock", real(0.0));
        row(s + "ingredients/ingredients_0001", "consumedQuantity", real(16.5));
        row(s + "wastage/wastage_0001", "quantity", real(0.25));
        row(s + "wastage/wastage_0001", "reason", text("expired"));
        row(s + "expenses/expenses_0001", "amount", real(150.0));
        row(s + "expenses/expenses_0001", "category", text("utilities"));
        row(s + "expenses/expenses_0001", "description", text("Electricity bill - voucher 1"));
        row(s + "expenses/expenses_0001", "date", text("2026-12-15"));

        row(s + "attendance/attendance_0001", "status", text("clockedIn"));
        // A shift still running stores clockOut as an explicit null, so the field exists and has
        // the null kind.
        row(s + "attendance/attendance_0001", "clockOut", null());
        // Entries 31 and 60 both fall on the previous day but have different hours, 8:00 to 16:15
        // and 10:05 to 18:20. From 1801 on, the sampled entries belong to the store's own id and
        // not to a staff document.
        row(s + "attendance/attendance_0031", "clockIn", SeedRun::ts(past(1) + 8 * kHour));
        row(s + "attendance/attendance_0031", "clockOut", SeedRun::ts(past(1) + 16 * kHour + 15 * kMinute));
        row(s + "attendance/attendance_0060", "clockIn", SeedRun::ts(past(1) + 10 * kHour + 5 * kMinute));
        row(s + "attendance/attendance_0060", "clockOut", SeedRun::ts(past(1) + 18 * kHour + 20 * kMinute));
        row(s + "attendance/attendance_1801", "staffId", text("demo_restaurant"));
        row(s + "attendance/attendance_1801", "clockOut", SeedRun::ts(past(1) + 17 * kHour));
        row(s + "attendance/attendance_1802", "clockOut", SeedRun::ts(past(2) + 17 * kHour + 30 * kMinute));
        row(s + "shifts/shifts_0001", "startTime", SeedRun::ts(today - 5 * kDay + 8 * kHour));
        row(s + "shifts/shifts_0001", "isSwapRequested", true);
        row(s + "shifts/shifts_0030", "shiftType", text("evening"));
        row(s + "shifts/shifts_0030", "isSwapRequested", true);
        const qint64 november = QDateTime(QDate(2026, 11, 1), QTime(0, 0), QTimeZone::systemTimeZone()).toMSecsSinceEpoch() * 1000;
        row(s + "payrollPayments/payrollPayments_0001", "type", text("advance"));
        row(s + "payrollPayments/payrollPayments_0001", "amount", real(2500.0));
        // November 1 plus 27 days is November 28. The payment is dated by the previous calendar
        // month and not by a distance from now.
        row(s + "payrollPayments/payrollPayments_0001", "paidOn", SeedRun::ts(november + 27 * kDay));
        // The newest message is one minute old. Reading stops between 80 and 81, which leaves the
        // last twenty unread.
        row(s + "messages/messages_0100", "createdAt", SeedRun::ts(kNow - kMinute));
        row(s + "messages/messages_0100", "isRead", false);
        row(s + "messages/messages_0080", "isRead", true);
        row(s + "messages/messages_0081", "isRead", false);

        // Variance is the counted balance less the expected one, so -50 means cash is missing and
        // 20 means there is too much. The notes differ between a register with a difference and
        // one without.
        row(s + "cashRegisters/cashRegisters_0001", "variance", real(-50.0));
        row(s + "cashRegisters/cashRegisters_0001", "notes", text("Count difference recorded for manager review"));
        row(s + "cashRegisters/cashRegisters_0012", "variance", real(20.0));
        row(s + "cashRegisters/cashRegisters_0002", "variance", real(0.0));
        row(s + "cashRegisters/cashRegisters_0002", "notes", text("Cash counted and reconciled"));
        // Registers 101 and 105 are still open: no closing time and a closing balance of zero. 106
        // and 107 are closed at the seed's instant. registersReconcile expects five open ones in
        // total.
        row(s + "cashRegisters/cashRegisters_0101", "closingBalance", real(0.0));
        row(s + "cashRegisters/cashRegisters_0101", "closedAt", null());
        row(s + "cashRegisters/cashRegisters_0105", "closedAt", null());
        row(s + "cashRegisters/cashRegisters_0106", "closedAt", SeedRun::ts(kNow));
        row(s + "cashRegisters/cashRegisters_0107", "closedAt", SeedRun::ts(kNow));
        row(s + "complaints/complaints_0003", "status", text("resolved"));
        row(s + "complaints/complaints_0003", "resolvedAt", SeedRun::ts(kNow));
        row(s + "complaints/complaints_0001", "status", text("open"));
        // An open complaint still has both resolution fields, set to null, so a reader finds them
        // present.
        row(s + "complaints/complaints_0001", "resolution", null());
        row(s + "complaints/complaints_0001", "resolvedAt", null());
        row(s + "notifications/notifications_0001", "body", text("Order 2001: Classic Idli is awaiting preparation."));
        row(s + "notifications/notifications_0002", "body",
            text("Rice - Kitchen is below its minimum stock level. Review the supplier order."));
        row(s + "notifications/notifications_0075", "read", true);
        row(s + "notifications/notifications_0076", "read", false);
        row(s + "notifications/notifications_0076", "readAt", null());
        row(s + "notifications/notifications_0100", "readAt", null());
        row(QStringLiteral("support_tickets/support_tickets_0004"), "status", text("closed"));
        row(QStringLiteral("support_tickets/support_tickets_0004"), "closedAt",
            SeedRun::ts(kNow - 4 * kDay + 10 * kMinute));
        row(QStringLiteral("support_tickets/support_tickets_0010"), "unreadAdmin", whole(1));
        row(QStringLiteral("support_tickets/support_tickets_0011"), "unreadAdmin", whole(0));
        row(QStringLiteral("support_tickets/support_tickets_0001"), "closedAt", null());

        row(s + "reservations/reservations_0001", "status", text("confirmed"));
        row(s + "reservations/reservations_0001", "tableId", text("tables_0021"));
        // The first reservation is for 19:00 today, which is later than the seed's 14:30 and
        // therefore still ahead.
        row(s + "reservations/reservations_0001", "dateTime", SeedRun::ts(today + 19 * kHour));
        row(s + "reservations/reservations_0005", "tableId", text("tables_0025"));
        row(s + "reservations/reservations_0030", "dateTime", SeedRun::ts(today + 5 * kDay + 19 * kHour));
        row(s + "reservations/reservations_0031", "status", text("seated"));
        row(s + "reservations/reservations_0037", "status", text("cancelled"));
        row(s + "events/events_0001", "eventName", text("Birthday lunch 1"));
        row(s + "events/events_0001", "guestCount", whole(20));
        row(s + "events/events_0001", "perPlatePrice", real(350.0));
        // 20 guests at 350 make 7000, and the advance of 1750 is a quarter of that.
        row(s + "events/events_0001", "totalAmount", real(7000.0));
        row(s + "events/events_0001", "advancePaid", real(1750.0));
        // Events 15 and 16 lie on either side of today, fifteen days ahead and fifteen days back.
        row(s + "events/events_0015", "eventDate", SeedRun::ts(today + 15 * kDay));
        row(s + "events/events_0016", "eventDate", SeedRun::ts(past(15)));
        row(s + "cleanliness_checks/cleanliness_checks_0001", "area", text("Kitchen"));
        // Row 5 shows the next kitchen picture and row 21 returns to the first, so several checks
        // share one image. A count of distinct pictures must therefore remove duplicates.
        row(s + "cleanliness_checks/cleanliness_checks_0001", "demoImageAsset",
            text("assets/images/demo_cleanliness/kitchen_01.jpg"));
        row(s + "cleanliness_checks/cleanliness_checks_0005", "demoImageAsset",
            text("assets/images/demo_cleanliness/kitchen_02.jpg"));
        row(s + "cleanliness_checks/cleanliness_checks_0021", "demoImageAsset",
            text("assets/images/demo_cleanliness/kitchen_01.jpg"));
        row(s + "cleanliness_checks/cleanliness_checks_0002", "demoImageAsset",
            text("assets/images/demo_cleanliness/dining_room_06.jpg"));
        row(s + "coupons/coupons_0001", "code", text("LUNCH01"));
        row(s + "coupons/coupons_0001", "isHappyHour", true);
        // Coupon 36 is the first sampled one that is inactive, yet it keeps its happy hour
        // settings; coupon 35 just before it is active.
        row(s + "coupons/coupons_0036", "code", text("WEEKEND36"));
        row(s + "coupons/coupons_0036", "isHappyHour", true);
        row(s + "coupons/coupons_0036", "isActive", false);
        row(s + "coupons/coupons_0035", "isActive", true);
        row(s + "coupons/coupons_0036", "happyHourStart", whole(15));
        row(s + "licenses/licenses_0001", "expiryDate", SeedRun::ts(today + 15 * kDay));
        row(s + "licenses/licenses_0012", "expiryDate", SeedRun::ts(today + 345 * kDay));
        row(s + "feedback/feedback_0001", "foodRating", whole(5));
        row(s + "feedback/feedback_0001", "serviceRating", whole(5));
        row(s + "feedback/feedback_0001", "ambianceRating", whole(4));
        row(s + "equipment/equipment_0001", "purchaseCost", real(15000.0));
        row(s + "equipment/equipment_0001", "amcPhone", text("0000004000"));
    }

    void spotValues()
    {
        QFETCH(QString, path);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        QVERIFY2(m_docs.contains(path), qPrintable(path));
        const QVariant actual = doc(path).value(field);
        // Tells a missing field from one stored as null, and names the field in the message.
        QVERIFY2(doc(path).contains(field), qPrintable(field));
        QVERIFY2(strictlyEqual(actual, expected),
                 qPrintable(QStringLiteral("%1 is %2 (%3)").arg(field, actual.toString(), actual.metaType().name())));
    }

    void optionalBillFieldsOnlyWherePresent()
    {
        // Comparing contains() with the rule for each index checks both directions: the field is
        // there where it applies, and left out elsewhere. Index 450 has a table (a multiple of 3),
        // credit (a multiple of 10) and loyalty points, but no discount, since 450 divided by 7
        // leaves 2.
        for (int b = 0; b < 2000; ++b) {
            const QVariantMap bill = store(QStringLiteral("bills"), id(QStringLiteral("bills"), b));
            QCOMPARE(bill.contains("discount"), b % 7 == 0);
            QCOMPARE(bill.contains("loyaltyPoints"), b >= 450 && b < 500);
            QCOMPARE(bill.contains("tableId"), b % 3 == 0);
            QCOMPARE(bill.contains("creditAmount"), b % 10 == 0);
        }
        QVERIFY(store("feedback", "feedback_0001").value("comments").toString().startsWith("Classic Idli"));
        QVERIFY(store("notifications", "notifications_0002").value("data").toMap().value("ingredientId")
                == QStringLiteral("ingredients_0001"));
        QCOMPARE(store("notifications", "notifications_0001").value("data").toMap().value("orderId").toString(),
                 QStringLiteral("orders_2001"));
    }

    void billsAddUp()
    {
        for (int b = 0; b < 2000; ++b) {
            const QVariantMap bill = store(QStringLiteral("bills"), id(QStringLiteral("bills"), b));
            QCOMPARE(bill.value("billNumber").toLongLong(), b + 1);
            // The line prices are summed as reals and rounded once at the end, which is why the
            // comparison goes through paise().
            double lines = 0;
            for (const QVariant& line : bill.value("items").toList())
                lines += line.toMap().value("price").toDouble() * line.toMap().value("quantity").toLongLong();
            const double subtotal = bill.value("subtotal").toDouble();
            QCOMPARE(paise(lines), paise(subtotal));
            // The two discounts are missing on many bills, so the lookup falls back to 0.0. For
            // bills_0001 this gives 330 - 10 = 320, and 32000 + 800 + 800 = 33600 hundredths
            // matches the total.
            const double taxable = subtotal - bill.value("discount", 0.0).toDouble()
                - bill.value("loyaltyDiscount", 0.0).toDouble();
            QCOMPARE(paise(bill.value("total").toDouble()),
                     paise(taxable) + paise(bill.value("cgst").toDouble()) + paise(bill.value("sgst").toDouble()));
        }
    }

    void orderNumbersHaveNoGaps()
    {
        for (int i = 0; i < 2200; ++i)
            QCOMPARE(store(QStringLiteral("orders"), id(QStringLiteral("orders"), i)).value("orderNumber").toLongLong(), i + 1);
        // The first twenty tables are occupied. The link must hold both ways: the table names its
        // order, and that order names the table. A missing order yields an empty map, whose empty
        // table id fails the first comparison.
        for (int i = 0; i < 20; ++i) {
            const QVariantMap table = store(QStringLiteral("tables"), id(QStringLiteral("tables"), i));
            const QVariantMap order = store(QStringLiteral("orders"), table.value("currentOrderId").toString());
            QCOMPARE(order.value("tableId").toString(), id(QStringLiteral("tables"), i));
            QCOMPARE(order.value("status").toString() == QLatin1String("cancelled"), false);
        }
    }

    void customerBalancesAreCreditLessRepayments()
    {
        QHash<QString, qint64> credit;
        QHash<QString, qint64> repaid;
        for (int i = 0; i < 600; ++i) {
            const QVariantMap t = store(QStringLiteral("transactions"), id(QStringLiteral("transactions"), i));
            // The type picks the sum this amount goes to: purchases add to the credit, anything
            // else counts as repaid. operator[] starts a new customer at zero. For customers_0001
            // that means 33600 - 20160 = 13440, a balance of 134.4.
            const qint64 amount = paise(t.value("amount").toDouble());
            (t.value("type") == QStringLiteral("purchase") ? credit : repaid)[t.value("customerId").toString()] += amount;
        }
        for (int i = 0; i < 200; ++i) {
            const QString customerId = id(QStringLiteral("customers"), i);
            const QVariantMap customer = store(QStringLiteral("customers"), customerId);
            const qint64 balance = paise(customer.value("balance").toDouble());
            QCOMPARE(balance, credit.value(customerId) - repaid.value(customerId));
            // A customer who had paid everything back, or too much, would fail here; the seed
            // leaves an amount owing for each of the 200.
            QVERIFY(balance > 0);
        }
    }

    void loyaltyCustomersFollowTheLedger()
    {
        QHash<QString, qint64> points;
        QHash<QString, qint64> visits;
        // The stored totals are recomputed from the 500 entries. Redeemed points are negative, as
        // with the -5 of loyaltyLedger_0451, so they lower the sum, but it must stay above zero
        // for each customer checked below.
        for (int i = 0; i < 500; ++i) {
            const QVariantMap entry = store(QStringLiteral("loyaltyLedger"), id(QStringLiteral("loyaltyLedger"), i));
            points[entry.value("customerId").toString()] += entry.value("points").toLongLong();
            visits[entry.value("customerId").toString()] += entry.value("visit").toLongLong();
        }
        for (int i = 0; i < 150; ++i) {
            const QString customerId = id(QStringLiteral("customers"), i);
            const QVariantMap loyalty = store(QStringLiteral("loyaltyCustomers"), customerId);
            QCOMPARE(loyalty.value("points").toLongLong(), points.value(customerId));
            QCOMPARE(loyalty.value("visits").toLongLong(), visits.value(customerId));
            QVERIFY(loyalty.value("visits").toLongLong() >= 3 && loyalty.value("visits").toLongLong() <= 4);
            QVERIFY(loyalty.value("points").toLongLong() > 0);
        }
        // The programme covers the first 150 customers, and this makes sure the loop above did not
        // stop short of a further one.
        QVERIFY(!m_docs.contains(QStringLiteral("users/demo_restaurant/loyaltyCustomers/customers_0151")));
    }

    void vendorBalancesAndStockFollowThePurchases()
    {
        QHash<QString, qint64> owed;
        QHash<QString, double> bought;
        for (int j = 0; j < 200; ++j) {
            const QVariantMap purchase = store(QStringLiteral("purchases"), id(QStringLiteral("purchases"), j));
            // Purchase j owns settlements 2j and 2j + 1: purchase 0 has vendorSettlements_0001 for
            // the charge and vendorSettlements_0002 for the payment. A change in how many
            // settlements a purchase gets breaks this pairing.
            const QVariantMap settlementIn = store(QStringLiteral("vendorSettlements"), id(QStringLiteral("vendorSettlements"), 2 * j));
            const QVariantMap settlementOut = store(QStringLiteral("vendorSettlements"), id(QStringLiteral("vendorSettlements"), 2 * j + 1));
            QCOMPARE(settlementIn.value("amount").toDouble(), purchase.value("totalAmount").toDouble());
            QCOMPARE(settlementOut.value("amount").toDouble(), purchase.value("paidAmount").toDouble());
            owed[purchase.value("vendorId").toString()] += paise(purchase.value("totalAmount").toDouble())
                - paise(purchase.value("paidAmount").toDouble());
            // The stock check counts the first item alone, so it depends on purchases with a
            // single line. Adding a second line to the seed needs a loop here.
            const QVariantMap item = purchase.value("items").toList().first().toMap();
            bought[item.value("ingredientId").toString()] += item.value("quantity").toDouble();
        }
        for (int v = 0; v < 40; ++v) {
            const QString vendorId = id(QStringLiteral("vendors"), v);
            const QVariantMap vendor = store(QStringLiteral("vendors"), vendorId);
            QCOMPARE(paise(vendor.value("balance").toDouble()), owed.value(vendorId));
            // Every fifth vendor, starting with vendors_0001, must be fully paid up.
            if (v % 5 == 0)
                QCOMPARE(vendor.value("balance").toDouble(), 0.0);
            const QVariantList items = vendor.value("supplyItems").toList();
            QVERIFY(!items.isEmpty());
            // Each supplied item has to match an ingredient by name and also by vendor, so an
            // ingredient assigned to somebody else does not count. The search stops at the first
            // match.
            for (const QVariant& name : items) {
                bool found = false;
                for (int k = 0; k < 100 && !found; ++k) {
                    const QVariantMap ingredient = store(QStringLiteral("ingredients"), id(QStringLiteral("ingredients"), k));
                    found = ingredient.value("name") == name && ingredient.value("vendorId") == vendorId;
                }
                QVERIFY2(found, qPrintable(name.toString()));
            }
        }
        QHash<QString, double> wasted;
        for (int j = 0; j < 150; ++j) {
            const QVariantMap w = store(QStringLiteral("wastage"), id(QStringLiteral("wastage"), j));
            wasted[w.value("ingredientId").toString()] += w.value("quantity").toDouble();
        }
        // Confirms that the 150 entries summed above reach the end of the waste records; one more
        // would make the stock equation incomplete.
        QVERIFY(!m_docs.contains(QStringLiteral("users/demo_restaurant/wastage/wastage_0151")));
        int belowMinimum = 0;
        for (int k = 0; k < 100; ++k) {
            const QString ingredientId = id(QStringLiteral("ingredients"), k);
            const QVariantMap ingredient = store(QStringLiteral("ingredients"), ingredientId);
            // paise() is used on quantities here merely to round to hundredths: 19.5 units compare
            // as 1950 on both sides.
            const double stock = ingredient.value("currentStock").toDouble();
            // What was bought less what was wasted is in stock or was consumed.
            QCOMPARE(paise(ingredient.value("openingStock").toDouble()) + paise(bought.value(ingredientId) - wasted.value(ingredientId)),
                     paise(stock) + paise(ingredient.value("consumedQuantity").toDouble()));
            // Stock exactly at the minimum does not count as low, and the seed must have exactly
            // ten ingredients below it.
            if (stock < ingredient.value("minLevel").toDouble())
                ++belowMinimum;
        }
        QCOMPARE(belowMinimum, 10);
    }

    void registersReconcile()
    {
        int open = 0;
        for (int j = 0; j < 107; ++j) {
            const QVariantMap r = store(QStringLiteral("cashRegisters"), id(QStringLiteral("cashRegisters"), j));
            qint64 expected = paise(r.value("openingBalance").toDouble());
            for (const QVariant& m : r.value("movements").toList()) {
                const QVariantMap movement = m.toMap();
                // Movement amounts carry no sign; the direction comes from isInflow. A negative
                // amount would turn an outflow into an inflow in the sum below.
                QVERIFY(movement.value("amount").toDouble() > 0);
                const qint64 amount = paise(movement.value("amount").toDouble());
                expected += movement.value("isInflow").toBool() ? amount : -amount;
            }
            QCOMPARE(paise(r.value("expectedBalance").toDouble()), expected);
            // An explicit null marks an open register. It has no counted balance yet, so its
            // closing balance is zero and its variance is not compared.
            if (r.value("closedAt").metaType().id() == QMetaType::Nullptr) {
                ++open;
                QCOMPARE(r.value("closingBalance").toDouble(), 0.0);
            } else {
                QCOMPARE(paise(r.value("closingBalance").toDouble()) - expected, paise(r.value("variance").toDouble()));
            }
        }
        QCOMPARE(open, 5);
    }

    void closedRegistersCountTheDaysTakings()
    {
        // The cash sales movement of a closed day equals the cash bills of that date.
        for (int j = 0; j < 100; j += 9) {
            const QVariantMap r = store(QStringLiteral("cashRegisters"), id(QStringLiteral("cashRegisters"), j));
            qint64 cash = 0;
            for (int b = 0; b < 2000; ++b) {
                const QVariantMap bill = store(QStringLiteral("bills"), id(QStringLiteral("bills"), b));
                if (bill.value("date") == r.value("date") && bill.value("paymentMethod") == QStringLiteral("cash"))
                    cash += paise(bill.value("total").toDouble());
            }
            // Stays at zero if the register has no such movement, which then matches a day without
            // cash bills. The movement is recognised by the start of its reason text, so rewording
            // that text in the seed means changing it here too.
            qint64 movement = 0;
            for (const QVariant& m : r.value("movements").toList()) {
                if (m.toMap().value("reason").toString().startsWith("Cash restaurant bills"))
                    movement = paise(m.toMap().value("amount").toDouble());
            }
            QCOMPARE(movement, cash);
        }
    }

    void rootCopiesEqualTheStoresAndTicketsEndOnTheirLastMessage()
    {
        // Strict comparison makes the copies equal in kind too. Two absent documents would also
        // compare equal, as doc() gives the same empty map for both; volumesMatchTheTable counts
        // the root copies.
        for (int j = 0; j < 100; ++j) {
            const QString notificationId = id(QStringLiteral("notifications"), j);
            QVERIFY(strictlyEqual(doc(QStringLiteral("notifications/") + notificationId),
                                  store(QStringLiteral("notifications"), notificationId)));
        }
        // The 60 messages seeded for 20 tickets put messages_0003 last in its ticket, and the
        // ticket must repeat its text.
        for (int k = 0; k < 20; ++k) {
            const QString ticket = QStringLiteral("support_tickets/") + id(QStringLiteral("support_tickets"), k);
            QCOMPARE(doc(ticket).value("lastMessage").toString(),
                     doc(ticket + QStringLiteral("/messages/messages_0003")).value("text").toString());
        }
    }

    void staffPinsAreHashesOnly()
    {
        for (int j = 0; j < 30; ++j) {
            const QVariantMap staff = store(QStringLiteral("staff"), id(QStringLiteral("staff"), j));
            QCOMPARE(staff.value("pinHash").toString(), fakePinHashes().at(j));
            QVERIFY(!staff.contains("pin"));
            // A member document has the same id as its staff document but sits in another
            // collection, so index j finds both.
            const QVariantMap member = store(QStringLiteral("members"), id(QStringLiteral("staff"), j));
            QCOMPARE(member.value("staffId").toString(), id(QStringLiteral("staff"), j));
            // The member carries what the staff role may do, as both of its maps.
            QVERIFY(!member.value("permissions").toMap().isEmpty());
            QCOMPARE(member.value("customPermissions"), member.value("permissions"));
            QCOMPARE(member.value("permissionMode").toString(), QStringLiteral("custom_only"));
            QCOMPARE(member.value("joinedAt"), staff.value("createdAt"));
        }
        // A chef may work the kitchen display; a waiter may not change the menu.
        const QVariantMap chef = store("members", "staff_0002").value("permissions").toMap();
        const QVariantMap waiter = store("members", "staff_0001").value("permissions").toMap();
        // Different roles must lead to different permission maps; this would fail if members were
        // given one common set.
        QVERIFY(chef != waiter);
        QCOMPARE(store("members", "staff_0001").value("customRoleName").toString(), QStringLiteral("Waiter"));
        // Cashier and manager are stored as roles by name. A chef is stored as "custom", and the
        // name is kept in customRoleName.
        QCOMPARE(store("members", "staff_0004").value("role").toString(), QStringLiteral("cashier"));
        QCOMPARE(store("members", "staff_0002").value("role").toString(), QStringLiteral("custom"));
        QCOMPARE(store("members", "staff_0002").value("customRoleName").toString(), QStringLiteral("Chef"));
        QCOMPARE(store("members", "staff_0003").value("role").toString(), QStringLiteral("manager"));
    }
};

QTEST_GUILESS_MAIN(TestRestaurantDemoSeed)
#include "tst_restaurant_demo_seed.moc"
