#include "core/data/demo/seed/restaurant_demo_seed.h"
#include "features/permissions/models/store_member.h"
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
#include "models/bill_model.h"
#include "models/combo_model.h"
#include "models/coupon_model.h"
#include "models/customer_model.h"
#include "models/expense_model.h"
#include "models/order_model.h"
#include "models/product_model.h"
#include "models/table_model.h"
#include "models/transaction_model.h"

#include <QHash>
#include <QTest>
#include <QTimeZone>

#include <functional>

namespace {

const qint64 kNow = Q_INT64_C(1797325200123456);

// A reader of one collection: the error text of a failed read, empty when the record reads.
using Reader = std::function<QString(const QString& id, const QVariantMap& data)>;

template <typename Result>
QString errorOf(const Result& result)
{
    return result.ok() ? QString() : result.error();
}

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
            RestaurantDemoSeed::documents(Timestamp::fromMicroseconds(kNow), QTimeZone::systemTimeZone(), hashes);
        const QHash<QString, Reader> table = readers();
        QHash<QString, int> read;
        for (qsizetype i = 0; i < docs.size(); ++i) {
            const QStringList parts = docs.paths().at(i).split(QLatin1Char('/'));
            if (parts.size() != 4 || parts.at(0) != QLatin1String("users"))
                continue;
            const auto reader = table.constFind(parts.at(2));
            if (reader == table.cend())
                continue;
            const QString error = (*reader)(parts.at(3), docs.documents().at(i));
            if (!error.isEmpty())
                QFAIL(qPrintable(docs.paths().at(i) + QStringLiteral(": ") + error));
            ++read[parts.at(2)];
        }
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            QVERIFY2(read.value(it.key()) > 0, qPrintable(it.key()));
        const QVariantMap* store = docs.find(QStringLiteral("users/demo_restaurant"));
        QVERIFY(store);
        const QString storeError = errorOf(UserModel::fromFirestore(QStringLiteral("demo_restaurant"), *store));
        QVERIFY2(storeError.isEmpty(), qPrintable(storeError));
    }

    void recordsCarryTheSeedsValues()
    {
        QStringList hashes;
        for (int j = 0; j < 30; ++j)
            hashes.append(QString());
        const SeedDocuments docs =
            RestaurantDemoSeed::documents(Timestamp::fromMicroseconds(kNow), QTimeZone::systemTimeZone(), hashes);
        const auto bill = BillModel::fromFirestore(
            QStringLiteral("bills_0001"), *docs.find(QStringLiteral("users/demo_restaurant/bills/bills_0001")));
        QVERIFY(bill.ok());
        QCOMPARE(bill->paymentMethod, PaymentMethod::udhar);
        QCOMPARE(bill->items.size(), 2);
        QCOMPARE(bill->items.at(1).name, QStringLiteral("Classic Dal Tadka"));
        QCOMPARE(bill->items.at(1).quantity, 2);
        QCOMPARE(bill->creditAmount, std::optional<double>(336.0));
        const auto order = OrderModel::fromFirestore(
            QStringLiteral("orders_2121"), *docs.find(QStringLiteral("users/demo_restaurant/orders/orders_2121")));
        QVERIFY(order.ok());
        QCOMPARE(order->status, OrderStatus::cancelled);
        QCOMPARE(order->items.first().status, OrderItemStatus::pending);
        const auto product = ProductModel::fromFirestore(
            QStringLiteral("products_0031"), *docs.find(QStringLiteral("users/demo_restaurant/products/products_0031")));
        QVERIFY(product.ok());
        QCOMPARE(product->name, QStringLiteral("House Idli"));
        QVERIFY(!product->imageUrl);
        QCOMPARE(RestaurantDemoSeed::menuProducts(Timestamp::fromMicroseconds(kNow)).at(30), *product);
    }
};

QTEST_GUILESS_MAIN(TestDemoSeedRecords)
#include "tst_demo_seed_records.moc"
