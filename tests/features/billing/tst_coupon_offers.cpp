#include "core/data/db/database_error.h"
#include "features/billing/providers/all_coupons_provider.h"
#include "features/billing/services/coupon_service.h"
#include "features/permissions/permission_test_store.h"
#include "core/data/app_database.h"
#include "features/permissions/services/module_permission_denied.h"
#include "core/modules/service_set.h"
#include "core/services/cloud_function_helper.h"
#include "features/permissions/services/module_mutation_guard.h"

#include <QTest>

// The offers screen's writes: the save payload, the demo save, the switch and the rights.
class TestCouponOffers : public QObject
{
    Q_OBJECT

    std::unique_ptr<PermissionTestStore> m_store;

    CouponService service()
    {
        AppContext& context = m_store->context();
        return CouponService(context.database(), context.activeStore(), context.clock(), &context.services().get<const ModuleMutationGuard>());
    }

    static CouponModel offer(const QString& id, const QString& code)
    {
        CouponModel coupon;
        coupon.id = id;
        coupon.code = code;
        coupon.type = CouponType::flat;
        coupon.value = 50;
        coupon.usedCount = 7;
        coupon.createdAt = Timestamp::fromMicroseconds(1797304564000000);
        return coupon;
    }

    template <typename Task>
    QString failure(Task&& task)
    {
        try {
            awaitTask(std::forward<Task>(task));
        } catch (const ModulePermissionDenied& denied) {
            return denied.message();
        } catch (const DatabaseError& error) {
            return error.message();
        }
        return {};
    }

    void memberWith(const QStringList& couponActions)
    {
        StoreMember member = memberRecord(StoreRole::staff);
        member.permissionMode = PermissionMode::customOnly;
        member.permissions = PermissionMap{{"/coupons", couponActions}};
        m_store->seed("users/store1/members/member1", member.toFirestore());
        m_store->user.uid = "member1";
    }

private slots:
    void init()
    {
        m_store = std::make_unique<PermissionTestStore>();
        m_store->user.uid = "owner1";
        m_store->context().activeStore().setChosenStoreId("store1");
    }
    void cleanup() { m_store.reset(); }

    void isoText_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole second") << qint64(1741342500000000) << "2025-03-07T10:15:00.000Z";
        QTest::newRow("milliseconds") << qint64(1741342500123000) << "2025-03-07T10:15:00.123Z";
        QTest::newRow("microseconds") << qint64(1741342500123004) << "2025-03-07T10:15:00.123004Z";
    }

    void isoText()
    {
        QFETCH(qint64, micros);
        QTEST(CouponService::isoUtcText(Timestamp::fromMicroseconds(micros)), "text");
    }

    void payloadLeavesOutCreationAndUses()
    {
        CouponModel coupon = offer("coupon_1", "FLAT50");
        coupon.validFrom = Timestamp::fromMicroseconds(1741342500000000);
        const QVariantMap payload = CouponService::offerPayload("store1", coupon, true);
        QCOMPARE(payload.value("storeId").toString(), QString("store1"));
        QCOMPARE(payload.value("offerId").toString(), QString("coupon_1"));
        QCOMPARE(payload.value("editing").toBool(), true);
        const QVariantMap sent = payload.value("offer").toMap();
        QCOMPARE(sent.keys().size(), 13);
        QVERIFY(!sent.contains("createdAt"));
        QVERIFY(!sent.contains("usedCount"));
        QCOMPARE(sent.value("validFrom").toString(), QString("2025-03-07T10:15:00.000Z"));
        QVERIFY(sent.contains("validUntil") && sent.value("validUntil").isNull());
        QVERIFY(sent.value("maxUses").isNull());
        QCOMPARE(sent.value("type").toString(), QString("flat"));
        QCOMPARE(sent.value("code").toString(), QString("FLAT50"));
    }

    void demoCreateIsSeenByTheProvider()
    {
        AppContext& context = m_store->context();
        context.database().beginDemo();
        context.providers().advanceDemoGeneration();
        auto all = context.providers().watch<AllCouponsProvider>();
        QTRY_VERIFY(all->hasValue());
        const qsizetype before = all->value().size();
        QCOMPARE(failure(service().createCoupon(offer("coupon_new", "NEW50"))), QString());
        QTRY_COMPARE(all->value().size(), before + 1);
        QCOMPARE(all->value().first().id, QString("coupon_new"));   // newest first
        QCOMPARE(all->value().first().usedCount, qint64(7));

        CouponModel edited = offer("coupon_new", "NEW60");
        edited.value = 60;
        QCOMPARE(failure(service().updateCoupon(edited)), QString());
        QTRY_COMPARE(all->value().first().code, QString("NEW60"));
        QCOMPARE(failure(service().toggleActive("coupon_new", false)), QString());
        QTRY_COMPARE(all->value().first().isActive, false);
    }

    void toggleWritesOnlyTheSwitch()
    {
        m_store->seed("users/store1/coupons/c1", offer("c1", "FLAT50").toFirestore());
        QCOMPARE(failure(service().toggleActive("c1", false)), QString());
        const QVariantMap stored =
            awaitTask(Database(m_store->context().database().database()).doc("users/store1/coupons/c1").get()).data().value_or(QVariantMap());
        QCOMPARE(stored.value("isActive").toBool(), false);
        QCOMPARE(stored.value("usedCount").toLongLong(), qint64(7));
        QCOMPARE(stored.value("code").toString(), QString("FLAT50"));
    }

    void updateRightWithoutCreate()
    {
        m_store->seed("users/store1/coupons/c1", offer("c1", "FLAT50").toFirestore());
        memberWith({"view", "update"});
        QCOMPARE(failure(service().createCoupon(offer("c2", "NEW"))),
                 QString("You do not have permission to create Offers, Coupons & Loyalty."));
        QCOMPARE(failure(service().toggleActive("c1", false)), QString());
    }

    void refusalWritesNothing()
    {
        m_store->context().activeStore().setChosenStoreId(std::nullopt);
        m_store->user.uid.reset();
        QCOMPARE(failure(service().toggleActive("c1", true)), QString("No active store selected."));
    }

    // Live, the offer goes to the cloud's "saveLoyaltyOffer" and counts only when it confirms;
    // nothing is written past it.
    void liveSaveGoesToTheServer_data()
    {
        QTest::addColumn<QVariantMap>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("confirmed") << QVariantMap{{"success", true}} << QString();
        QTest::newRow("not confirmed") << QVariantMap{{"success", "true"}} << CouponService::saveNotConfirmed;
    }

    void liveSaveGoesToTheServer()
    {
        QFETCH(QVariantMap, reply);
        QFETCH(QString, error);
        QList<QPair<QString, QVariantMap>> calls;
        m_store.reset();
        m_store = std::make_unique<PermissionTestStore>(
            DeploymentSettings::load({}), [&](const QString& name, const QVariantMap& data) -> QCoro::Task<QVariantMap> {
                calls.append({name, data});
                co_return QVariantMap(reply);
            });
        m_store->user.uid = "owner1";
        m_store->context().activeStore().setChosenStoreId("store1");
        AppContext& context = m_store->context();
        const CouponService coupons(context.database(), context.activeStore(), context.clock(),
                                    &context.services().get<const ModuleMutationGuard>(),
                                    &context.services().get<const CloudFunctionHelper>());
        QCOMPARE(failure(coupons.createCoupon(offer("c3", "LIVE"))), error);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().first, QString("saveLoyaltyOffer"));
        QCOMPARE(calls.first().second, CouponService::offerPayload("store1", offer("c3", "LIVE"), false));
        const DocumentSnapshot stored =
            awaitTask(Database(m_store->context().database().database()).doc("users/store1/coupons/c3").get());
        QVERIFY(!stored.exists());
    }
};

QTEST_GUILESS_MAIN(TestCouponOffers)
#include "tst_coupon_offers.moc"
