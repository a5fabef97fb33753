#include "features/billing/services/coupon_service.h"
#include "features/permissions/permission_test_store.h"

#include <QTest>

// Coupon lookup at the till against the store's coupons.
class TestCouponLookup : public QObject
{
    Q_OBJECT

    std::unique_ptr<PermissionTestStore> m_store;

    CouponService service()
    {
        AppContext& context = m_store->context();
        return CouponService(context.database(), context.activeStore(), context.clock());
    }

    void coupon(const QString& id, QVariantMap fields)
    {
        QVariantMap data{{"code", "SAVE10"}, {"type", "flat"}, {"value", 10.0}, {"isActive", true},
                         {"usedCount", qint64(0)}, {"createdAt", QVariant::fromValue(m_store->clock().now())}};
        for (auto [key, value] : fields.asKeyValueRange())
            data.insert(key, value);
        m_store->seed("users/store1/coupons/" + id, data);
    }

    std::optional<QString> found(const QString& code, double amount)
    {
        const std::optional<CouponModel> result = awaitTask(service().validateCoupon(code, amount));
        return result ? std::optional<QString>(result->id) : std::nullopt;
    }

private slots:
    void init()
    {
        m_store = std::make_unique<PermissionTestStore>();
        m_store->signInToStore1();
    }
    void cleanup() { m_store.reset(); }

    void lookup_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("valid");

        QTest::newRow("typed in lower case") << QVariantMap{} << "save10" << 100.0 << true;
        QTest::newRow("unknown code") << QVariantMap{} << "SAVE20" << 100.0 << false;
        QTest::newRow("leading space not trimmed") << QVariantMap{} << " SAVE10" << 100.0 << false;
        QTest::newRow("below the minimum") << QVariantMap{{"minOrderAmount", 500.0}} << "SAVE10" << 499.99 << false;
        QTest::newRow("at the minimum") << QVariantMap{{"minOrderAmount", 500.0}} << "SAVE10" << 500.0 << true;
        QTest::newRow("used up") << QVariantMap{{"maxUses", qint64(5)}, {"usedCount", qint64(5)}} << "SAVE10" << 100.0
                                 << false;
        QTest::newRow("expired") << QVariantMap{{"validUntil", QVariant::fromValue(Timestamp::fromMicroseconds(1797304563000000))}}
                                 << "SAVE10" << 100.0 << false;
        QTest::newRow("inactive") << QVariantMap{{"isActive", false}} << "SAVE10" << 100.0 << false;
    }

    void lookup()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(QString, code);
        QFETCH(double, amount);
        QFETCH(bool, valid);
        coupon("coupon1", fields);
        QCOMPARE(found(code, amount).has_value(), valid);
    }

    void onlyTheFirstDocumentOfACodeCounts()
    {
        coupon("a_first", {{"isActive", false}});
        coupon("b_second", {});
        QCOMPARE(found("SAVE10", 100), std::nullopt);
    }

    void aFailedReadReachesTheCaller()
    {
        m_store->context().activeStore().setChosenStoreId(std::nullopt);
        m_store->user.uid.reset();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, found("SAVE10", 100));
    }

    void activeCouponsStreamLive()
    {
        coupon("coupon1", {});
        coupon("coupon2", {{"isActive", false}, {"code", "OFF"}});
        QList<QString> ids;
        StreamSubscription subscription = service().activeCouponsStream().listen(this, [&](const QList<CouponModel>& list) {
            ids.clear();
            for (const CouponModel& c : list)
                ids.append(c.id);
        });
        QTRY_COMPARE(ids, QList<QString>{"coupon1"});
        coupon("coupon3", {{"code", "NEW"}});
        QTRY_COMPARE(ids, (QList<QString>{"coupon1", "coupon3"}));
        subscription.cancel();
    }
};

QTEST_GUILESS_MAIN(TestCouponLookup)
#include "tst_coupon_lookup.moc"
