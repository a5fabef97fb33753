/*
 * Seeds a LocalDemoDatabase and reads a few documents back by path, to show that the load reaches
 * nested collections and that staff PINs are stored as hashes. The clock is fixed, and the
 * Database over the same engine supplies the document references. Unlike tests that pass
 * placeholder hashes, this one uses the real staffPinHashes(), so PinHash::verify can be tried on
 * the stored value.
 */
#include "core/data/db/database.h"
#include "core/data/demo/local_demo_database.h"
#include "core/data/demo/seed/restaurant_demo_seed.h"
#include "core/utils/pin_hash.h"
#include "features/permissions/services/demo_staff_link_service.h"
#include "domain/records/bill_model.h"
#include "support/fake_clock.h"

#include <QTest>
#include <QTimeZone>

// The whole seed goes into the demo engine in one load and reads back from it.
class TestDemoSeedLoad : public QObject
{
    Q_OBJECT
private slots:
    void loadsWholeAndHashesPins()
    {
        FakeClock clock(Timestamp::fromMicroseconds(Q_INT64_C(1797325200123456)));
        const std::shared_ptr<LocalDemoDatabase> engine = LocalDemoDatabase::create(clock);
        Database db(engine);
        const QStringList hashes = RestaurantDemoSeed::staffPinHashes();
        RestaurantDemoSeed::seed(*engine, clock.now(), QTimeZone::systemTimeZone(), hashes, &DemoStaffLinkService::seededMember);

        const DocumentSnapshot bill = engine->readDocument(db.doc("users/demo_restaurant/bills/bills_0001"));
        // Must come before bill.data() is dereferenced.
        QVERIFY(bill.exists());
        const auto record = BillModel::fromFirestore(bill.id(), *bill.data());
        QVERIFY(record.ok());
        QCOMPARE(record->total, 336.0);
        QVERIFY(engine->readDocument(db.doc("support_tickets/support_tickets_0020/messages/messages_0003")).exists());

        const DocumentSnapshot staff = engine->readDocument(db.doc("users/demo_restaurant/staff/staff_0001"));
        QVERIFY(!staff.data()->contains("pin"));
        const QString pin = staff.data()->value("pinHash").toString();
        QVERIFY(pin != QString::number(RestaurantDemoSeed::kFirstStaffPin));
        QVERIFY(PinHash::verify(pin, QString::number(RestaurantDemoSeed::kFirstStaffPin)));
        // The neighbouring PIN must fail, otherwise a verify that accepts any input would pass the
        // check above.
        QVERIFY(!PinHash::verify(pin, QString::number(RestaurantDemoSeed::kFirstStaffPin + 1)));
    }
};

QTEST_GUILESS_MAIN(TestDemoSeedLoad)
#include "tst_demo_seed_load.moc"
