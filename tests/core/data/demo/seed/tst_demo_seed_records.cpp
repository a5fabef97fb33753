/*
 * Reads the seeded documents through the same record classes that parse stored data, so a seed
 * field of the wrong name or kind shows up as a read error. A table maps collection names to
 * readers, and the first test walks the seed's paths, picks the reader by collection and reports
 * the first failure with its path. The second test then compares chosen fields of a few records
 * with known values. Purchases go through a local reader that checks the mapping in both
 * directions.
 */
#include "core/data/demo/seed/restaurant_demo_seed.h"
#include "domain/permissions/store_member.h"
#include "features/permissions/services/demo_staff_link_service.h"
#include "models/attendance_model.h"
#include "models/cash_register_model.h"
#include "models/complaint_model.h"
#include "models/equipment_model.h"
#include "models/event_model.h"
#include "models/feedback_model.h"
#include "models/ingredient_model.h"
#include "models/license_model.h"
#include "models/payroll_payment_model.h"
#include "models/shift_model.h"
#include "models/staff_model.h"
#include "models/user_model.h"
#include "models/vendor_model.h"
#include "models/wastage_model.h"
#include "domain/records/bill_model.h"
#include "models/combo_model.h"
#include "domain/records/coupon_model.h"
#include "models/customer_model.h"
#include "models/expense_model.h"
#include "models/order_model.h"
#include "models/product_model.h"
#include "models/purchase_model.h"
#include "domain/records/read_result.h"
#include "models/table_model.h"
#include "domain/records/transaction_model.h"

#include <QHash>
#include <QTest>
#include <QTimeZone>

#include <functional>

namespace {

const qint64 kSeedNow = Q_INT64_C(1797325200123456);

// A reader of one collection: the error text of a failed read, empty when the record reads.
using Reader = std::function<QString(const QString& id, const QVariantMap& data)>;

// Reduces a result of whatever record type to one string, so that readers of different types fit
// in one table. The empty string stands for success, so a failed read has to carry some text to be
// noticed.
template <typename Result>
QString errorOf(const Result& result)
{
    return result.ok() ? QString() : result.error();
}

// Compares the exact kind and converts nothing. A QVariant holding the integer 300 would convert
// to a double without complaint, yet it fails holds<double>. An absent field gives an invalid
// QVariant, which fails as well.
template <typename T>
bool holds(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<T>();
}

// Purchases have no reader in the app, since nothing reads them: a seeded purchase reads back
// when it is exactly its record's mapping plus the seed's "paidAmount" and "isPaid".
ReadResult<PurchaseModel> readPurchase(const QString& id, const QVariantMap& data)
{
    QVariantMap mapped = data;
    // take() removes the two extra fields from the copy, so what remains can be compared with
    // toFirestore() as a whole. The caller's map is left as it was.
    const QVariant paidAmount = mapped.take(QStringLiteral("paidAmount"));
    const QVariant isPaid = mapped.take(QStringLiteral("isPaid"));
    const QVariant totalAmount = mapped.value(QStringLiteral("totalAmount"));
    // The kinds need their own test, because QVariant compares numbers of different kinds by
    // value: the map comparison further down would let an integer 300 match a real 300.0.
    if (!holds<double>(paidAmount) || !holds<bool>(isPaid) || !holds<double>(totalAmount))
        return ReadResult<PurchaseModel>::failure(QStringLiteral("amounts or paid flag of the wrong kind"));

    PurchaseModel purchase;
    purchase.id = id;
    purchase.vendorId = mapped.value(QStringLiteral("vendorId")).toString();
    purchase.vendorName = mapped.value(QStringLiteral("vendorName")).toString();
    for (const QVariant& line : mapped.value(QStringLiteral("items")).toList()) {
        const QVariantMap item = line.toMap();
        if (!holds<double>(item.value(QStringLiteral("quantity"))) || !holds<double>(item.value(QStringLiteral("unitCost"))))
            return ReadResult<PurchaseModel>::failure(QStringLiteral("item amounts of the wrong kind"));
        purchase.items.append(PurchaseItem{item.value(QStringLiteral("ingredientId")).toString(),
                                           item.value(QStringLiteral("ingredientName")).toString(),
                                           item.value(QStringLiteral("quantity")).toDouble(),
                                           item.value(QStringLiteral("unitCost")).toDouble(),
                                           item.value(QStringLiteral("batchNumber")).toString(),
                                           item.value(QStringLiteral("expiryDate")).value<Timestamp>()});
    }
    purchase.totalAmount = totalAmount.toDouble();
    purchase.invoiceNumber = mapped.value(QStringLiteral("invoiceNumber")).toString();
    purchase.purchaseDate = mapped.value(QStringLiteral("purchaseDate")).value<Timestamp>();
    purchase.createdAt = mapped.value(QStringLiteral("createdAt")).value<Timestamp>();
    // Mapping the record back catches what the reads above pass over: a missing field became an
    // empty or default value, and an unknown field was never looked at, but both make the two maps
    // differ.
    if (purchase.toFirestore() != mapped)
        return ReadResult<PurchaseModel>::failure(QStringLiteral("not the purchase record's mapping"));
    // The flag must agree with the amounts in both directions: 75 paid of 300 needs false, and 300
    // of 300 needs true.
    if (isPaid.toBool() != (paidAmount.toDouble() == purchase.totalAmount))
        return ReadResult<PurchaseModel>::failure(QStringLiteral("\"isPaid\" does not follow the paid amount"));
    return purchase;
}

// Pairs the name of a store collection with the record class that reads it. Daily specials share
// the product reader, and transactions are read without their id, as
// TransactionModel::fromFirestore takes the data alone. A collection without an entry here is
// skipped by the test, so a new record type is covered once it is added.
QHash<QString, Reader> readers()
{
    return {
        {QStringLiteral("products"), [](auto& id, auto& d) { return errorOf(ProductModel::fromFirestore(id, d)); }},
        {QStringLiteral("daily_specials"), [](auto& id, auto& d) { return errorOf(ProductModel::fromFirestore(id, d)); }},
        {QStringLiteral("combos"), [](auto& id, auto& d) { return errorOf(ComboModel::fromFirestore(id, d)); }},
        {QStringLiteral("orders"), [](auto& id, auto& d) { return errorOf(OrderModel::fromFirestore(id, d)); }},
        {QStringLiteral("bills"), [](auto& id, auto& d) { return errorOf(BillModel::fromFirestore(id, d)); }},
        {QStringLiteral("transactions"), [](auto&, auto& d) { return errorOf(TransactionModel::fromFirestore(d)); }},
        {QStringLiteral("customers"), [](auto& id, auto& d) { return errorOf(CustomerModel::fromFirestore(id, d)); }},
        {QStringLiteral("tables"), [](auto& id, auto& d) { return errorOf(TableModel::fromFirestore(id, d)); }},
        {QStringLiteral("coupons"), [](auto& id, auto& d) { return errorOf(CouponModel::fromFirestore(id, d)); }},
        {QStringLiteral("expenses"), [](auto& id, auto& d) { return errorOf(ExpenseModel::fromFirestore(id, d)); }},
        {QStringLiteral("staff"), [](auto& id, auto& d) { return errorOf(StaffModel::fromFirestore(id, d)); }},
        {QStringLiteral("members"), [](auto& id, auto& d) { return errorOf(StoreMember::fromMap(id, d)); }},
        {QStringLiteral("attendance"), [](auto& id, auto& d) { return errorOf(AttendanceModel::fromFirestore(id, d)); }},
        {QStringLiteral("shifts"), [](auto& id, auto& d) { return errorOf(ShiftModel::fromFirestore(id, d)); }},
        {QStringLiteral("payrollPayments"), [](auto& id, auto& d) { return errorOf(PayrollPaymentModel::fromFirestore(id, d)); }},
        {QStringLiteral("cashRegisters"), [](auto& id, auto& d) { return errorOf(CashRegisterModel::fromFirestore(id, d)); }},
        {QStringLiteral("ingredients"), [](auto& id, auto& d) { return errorOf(IngredientModel::fromFirestore(id, d)); }},
        {QStringLiteral("vendors"), [](auto& id, auto& d) { return errorOf(VendorModel::fromFirestore(id, d)); }},
        {QStringLiteral("wastage"), [](auto& id, auto& d) { return errorOf(WastageModel::fromFirestore(id, d)); }},
        {QStringLiteral("purchases"), [](auto& id, auto& d) { return errorOf(readPurchase(id, d)); }},
        {QStringLiteral("equipment"), [](auto& id, auto& d) { return errorOf(EquipmentModel::fromFirestore(id, d)); }},
        {QStringLiteral("licenses"), [](auto& id, auto& d) { return errorOf(LicenseModel::fromFirestore(id, d)); }},
        {QStringLiteral("complaints"), [](auto& id, auto& d) { return errorOf(ComplaintModel::fromFirestore(id, d)); }},
        {QStringLiteral("events"), [](auto& id, auto& d) { return errorOf(EventModel::fromFirestore(id, d)); }},
        {QStringLiteral("feedback"), [](auto& id, auto& d) { return errorOf(FeedbackModel::fromFirestore(id, d)); }},
    };
}

}  // namespace

class TestDemoSeedRecords : public QObject
{
    Q_OBJECT
private slots:
    void everyDocumentReadsThroughItsRecord()
    {
        QStringList hashes;
        for (int j = 0; j < 30; ++j)
            hashes.append(QStringLiteral("$argon2id$fake$%1").arg(j));
        const SeedDocuments docs =
            RestaurantDemoSeed::documents(Timestamp::fromMicroseconds(kSeedNow), QTimeZone::systemTimeZone(), hashes,
                                          &DemoStaffLinkService::seededMember);
        const QHash<QString, Reader> table = readers();
        QHash<QString, int> read;
        for (qsizetype i = 0; i < docs.size(); ++i) {
            // paths() and documents() run in parallel, so index i names the same document in both.
            const QStringList parts = docs.paths().at(i).split(QLatin1Char('/'));
            // "users/demo_restaurant/bills/bills_0001" splits into four parts, with the collection
            // at 2 and the id at 3. The store document has two parts, and a ticket message has
            // four but starts with "support_tickets", so neither goes through the table.
            if (parts.size() != 4 || parts.at(0) != QLatin1String("users"))
                continue;
            const auto reader = table.constFind(parts.at(2));
            // Collections such as "notifications" and "loyaltyLedger" have no reader in the table
            // and are passed over.
            if (reader == table.cend())
                continue;
            const QString error = (*reader)(parts.at(3), docs.documents().at(i));
            if (!error.isEmpty())
                QFAIL(qPrintable(docs.paths().at(i) + QStringLiteral(": ") + error));
            ++read[parts.at(2)];
        }
        // Without this, a collection that was renamed or left out of the seed would go unnoticed,
        // since the loop above would find nothing to read and report no error.
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            QVERIFY2(read.value(it.key()) > 0, qPrintable(it.key()));
        // The store document sits outside the table because its path has two parts, so it is read
        // separately.
        const QVariantMap* store = docs.find(QStringLiteral("users/demo_restaurant"));
        QVERIFY(store);
        const QString storeError = errorOf(UserModel::fromFirestore(QStringLiteral("demo_restaurant"), *store));
        QVERIFY2(storeError.isEmpty(), qPrintable(storeError));
    }

    void recordsCarryTheSeedsValues()
    {
        QStringList hashes;
        // Empty hashes are enough here, as this test does not look at staff records. There are 30,
        // the same number the other tests pass.
        for (int j = 0; j < 30; ++j)
            hashes.append(QString());
        const SeedDocuments docs =
            RestaurantDemoSeed::documents(Timestamp::fromMicroseconds(kSeedNow), QTimeZone::systemTimeZone(), hashes,
                                          &DemoStaffLinkService::seededMember);
        const auto bill = BillModel::fromFirestore(
            QStringLiteral("bills_0001"), *docs.find(QStringLiteral("users/demo_restaurant/bills/bills_0001")));
        QVERIFY(bill.ok());
        QCOMPARE(bill->paymentMethod, PaymentMethod::udhar);
        QCOMPARE(bill->items.size(), 2);
        QCOMPARE(bill->items.at(1).name, QStringLiteral("Classic Dal Tadka"));
        QCOMPARE(bill->items.at(1).quantity, 2);
        // The bill was paid on credit, so the credit amount equals its whole total of 336.
        QCOMPARE(bill->creditAmount, std::optional<double>(336.0));
        const auto order = OrderModel::fromFirestore(
            QStringLiteral("orders_2121"), *docs.find(QStringLiteral("users/demo_restaurant/orders/orders_2121")));
        QVERIFY(order.ok());
        QCOMPARE(order->status, OrderStatus::cancelled);
        // Cancelling is recorded on the order alone; its items keep the status pending.
        QCOMPARE(order->items.first().status, OrderItemStatus::pending);
        const auto product = ProductModel::fromFirestore(
            QStringLiteral("products_0031"), *docs.find(QStringLiteral("users/demo_restaurant/products/products_0031")));
        QVERIFY(product.ok());
        QCOMPARE(product->name, QStringLiteral("House Idli"));
        QVERIFY(!product->imageUrl);
        // Ids count from one and the list from zero, so products_0031 is entry 30. The comparison
        // ties the menu list to the stored document, read back as a record.
        QCOMPARE(RestaurantDemoSeed::menuProducts(Timestamp::fromMicroseconds(kSeedNow)).at(30), *product);
        const QVariantMap* purchaseData = docs.find(QStringLiteral("users/demo_restaurant/purchases/purchases_0001"));
        QVERIFY(purchaseData);
        const auto purchase = readPurchase(QStringLiteral("purchases_0001"), *purchaseData);
        QVERIFY2(purchase.ok(), qPrintable(purchase.error()));
        QCOMPARE(purchase->vendorId, QStringLiteral("vendors_0004"));
        QCOMPARE(purchase->invoiceNumber, QStringLiteral("DEMO-P-1"));
        // One line of 10 units at 30.0 gives 300.0, which total() must confirm below.
        QCOMPARE(purchase->totalAmount, 300.0);
        QCOMPARE(purchase->items.size(), 1);
        QCOMPARE(purchase->items.first().ingredientId, QStringLiteral("ingredients_0001"));
        QCOMPARE(purchase->items.first().ingredientName, QStringLiteral("Rice - Kitchen"));
        QCOMPARE(purchase->items.first().quantity, 10.0);
        QCOMPARE(purchase->items.first().unitCost, 30.0);
        QCOMPARE(purchase->items.first().batchNumber, QStringLiteral("DEMO-LOT-1"));
        QCOMPARE(purchase->items.first().total(), purchase->totalAmount);
        QCOMPARE(purchase->purchaseDate, purchase->createdAt);
        // These two fields are checked on the raw map, because readPurchase takes them out and the
        // returned record does not carry them. With 75 of 300 paid, the purchase is still open.
        QCOMPARE(purchaseData->value(QStringLiteral("paidAmount")), QVariant(75.0));
        QCOMPARE(purchaseData->value(QStringLiteral("isPaid")), QVariant(false));
    }
};

QTEST_GUILESS_MAIN(TestDemoSeedRecords)
#include "tst_demo_seed_records.moc"
