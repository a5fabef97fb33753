/*
 * Exercises the equipment, licence, complaint, event, feedback and library image records by
 * turning them into document maps and reading them back. Expected keys are compared in full, so a
 * field added to a model's map needs a change in its key list here. Times derive from one fixed
 * moment, and a fake clock supplies the present, which makes expiry, overdue and missing-date
 * results repeatable. Slots ending in _data supply rows to the slot with the same name without
 * that suffix. The remaining slots pin defaults, error texts and enum tables.
 */
#include "models/admin_image_model.h"
#include "models/complaint_model.h"
#include "models/equipment_model.h"
#include "models/event_model.h"
#include "models/feedback_model.h"
#include "models/license_model.h"
#include "models/read_record.h"
#include "support/enum_texts.h"
#include "support/fake_clock.h"

#include <QTest>

namespace {
const Timestamp kComplianceMoment = *Timestamp::fromIsoString("2026-03-05T10:20:30.123456Z");
// Offsets are in microseconds: 60 seconds times 1,000,000. A day comes to 86,400,000,000, which
// does not fit in 32 bits, hence qint64 throughout.
constexpr qint64 kMinute = 60'000'000;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;

// A negative offset gives an earlier moment; the tests use this for past purchases, services and
// expiries.
Timestamp plus(const Timestamp& t, qint64 micros)
{
    return Timestamp::fromMicroseconds(t.microsecondsSinceEpoch() + micros);
}

// QVariantMap::keys() returns keys in ascending order, so expected keys are sorted the same way
// before comparison. The tests can then list them in whatever order reads best. The parameter is
// taken by value, so sorting touches just this copy.
QStringList sortedComplianceKeys(QStringList keys)
{
    keys.sort();
    return keys;
}

// Sets the optional fields as well, so the round trip carries real values where the "name only"
// row carries nulls. serviceOverdue also starts from this record and then replaces nextServiceDue.
EquipmentModel fullEquipment()
{
    EquipmentModel e;
    e.id = "eq_1";
    e.name = "Tandoor";
    e.brand = "Clay Works";
    e.serialNumber = "T-100";
    e.purchaseDate = plus(kComplianceMoment, -400 * kDay);
    e.purchaseCost = 45000;
    e.warrantyUntil = plus(kComplianceMoment, 300 * kDay);
    e.lastServiceDate = plus(kComplianceMoment, -30 * kDay);
    e.nextServiceDue = plus(kComplianceMoment, 60 * kDay);
    e.amcVendor = "Heat Care";
    e.amcPhone = "9876500000";
    // One record has a vendor and the other has none, so both forms of the optional vendorName
    // pass through the nested list.
    e.serviceHistory = {ServiceRecord{plus(kComplianceMoment, -30 * kDay), "Relining", 2500, QString("Heat Care")},
                        ServiceRecord{plus(kComplianceMoment, -90 * kDay), "Check", 0, std::nullopt}};
    e.createdAt = kComplianceMoment;
    return e;
}

// Status and advance are the parameters because together they decide which status gets written.
// The other values are fixed, with the total matching 120 guests at 350 a plate, 42000.
EventModel openEvent(std::optional<EventStatus> status, double advance)
{
    EventModel e;
    e.id = "event_1";
    e.eventName = "Wedding lunch";
    e.clientName = "Kumar";
    e.clientPhone = "9876543210";
    e.eventDate = plus(kComplianceMoment, 10 * kDay);
    e.guestCount = 120;
    e.perPlatePrice = 350;
    e.totalAmount = 42000;
    e.advancePaid = advance;
    e.status = status;
    e.createdAt = kComplianceMoment;
    return e;
}
}

class TestComplianceRecords : public QObject
{
    Q_OBJECT
private slots:
    // The second row leaves the optional fields unset, to show that absence survives the round
    // trip too.
    void equipmentRoundTrip_data()
    {
        QTest::addColumn<EquipmentModel>("equipment");
        QTest::newRow("every field") << fullEquipment();
        EquipmentModel plain;
        plain.id = "eq_2";
        plain.name = "Mixer";
        plain.createdAt = kComplianceMoment;
        QTest::newRow("name only") << plain;
    }

    void equipmentRoundTrip()
    {
        QFETCH(EquipmentModel, equipment);
        const QVariantMap doc = equipment.toFirestore();
        // The same twelve keys are expected for both rows, so an unset field must still be
        // written, as a null, and not dropped from the map.
        QCOMPARE(doc.keys(), sortedComplianceKeys({"name", "brand", "serialNumber", "purchaseDate", "purchaseCost",
                                     "warrantyUntil", "lastServiceDate", "nextServiceDue", "amcVendor", "amcPhone",
                                     "serviceHistory", "createdAt"}));
        // The id is not among the document's keys, so it has to be handed in separately for the
        // comparison with the original to hold.
        const auto back = EquipmentModel::fromFirestore(equipment.id, doc);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(*back, equipment);
        // Applies to the "name only" row, where brand is unset, and confirms that the keys present
        // in the map hold null.
        if (!equipment.brand)
            QVERIFY(doc["brand"].isNull() && doc["nextServiceDue"].isNull());
    }

    // A service counts as overdue strictly after its due moment. Without a due date it is not
    // overdue, and at the exact due moment it still is not.
    void serviceOverdue()
    {
        FakeClock clock(kComplianceMoment);
        EquipmentModel e = fullEquipment();
        e.nextServiceDue.reset();
        QVERIFY(!e.isServiceOverdue(clock));
        e.nextServiceDue = plus(kComplianceMoment, -kDay);
        QVERIFY(e.isServiceOverdue(clock));
        e.nextServiceDue = kComplianceMoment;
        QVERIFY(!e.isServiceOverdue(clock));
        // Moves the clock and leaves the due date alone: one microsecond past the due moment is
        // enough to make it overdue.
        clock.set(plus(kComplianceMoment, 1));
        QVERIFY(e.isServiceOverdue(clock));
    }

    void serviceRecordRules()
    {
        // Just the cost is given. The missing date falls back to the clock, and the stored integer
        // 300 is accepted as the real number 300.0.
        const auto r = ServiceRecord::fromMap({{"cost", qint64(300)}}, FakeClock(kComplianceMoment));
        QVERIFY(r.ok());
        QCOMPARE(r->cost, 300.0);
        QCOMPARE(r->date, kComplianceMoment);
        QVERIFY(!r->vendorName);
        // The vendor is unset here, yet its key is still written, as with the optional fields of
        // the equipment itself.
        QCOMPARE(r->toMap().keys(), sortedComplianceKeys({"date", "description", "cost", "vendorName"}));
        // The message names the list and the zero-based position of the bad element, so one wrong
        // entry fails the whole equipment read.
        QCOMPARE(EquipmentModel::fromFirestore("e", {{"serviceHistory", QVariantList{"x"}}}).error(),
                 QString("Type error in \"serviceHistory[0]\": expected a map, found text"));
    }

    // Day counts are cut toward zero, and urgency follows from them: fewer than 30 days is
    // critical, 30 to 89 is warning, 90 or more is ok. Expiry is decided before those bands and
    // needs the time itself, not the day count.
    void licenceUrgency_data()
    {
        QTest::addColumn<qint64>("untilExpiry");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<QString>("urgency");
        QTest::newRow("later today") << 3 * kHour << qint64(0) << false << "critical";
        // The exact expiry moment still counts as valid; expiry starts after it.
        QTest::newRow("exactly now") << qint64(0) << qint64(0) << false << "critical";
        // 29 days and 23 hours count as 29 whole days, which keeps the licence critical. Rounding
        // up would give 30 and move it to warning.
        QTest::newRow("29 days") << 29 * kDay + 23 * kHour << qint64(29) << false << "critical";
        QTest::newRow("30 days") << 30 * kDay << qint64(30) << false << "warning";
        QTest::newRow("89 days 23 hours") << 89 * kDay + 23 * kHour << qint64(89) << false << "warning";
        QTest::newRow("90 days") << 90 * kDay << qint64(90) << false << "ok";
        // Cut toward zero, minus one minute is 0 days, the same count as "later today". A test for
        // days below zero would miss this expired licence.
        QTest::newRow("a minute past") << -kMinute << qint64(0) << true << "expired";
        // Minus 49 hours gives -2 days; rounding down would give -3.
        QTest::newRow("two days past") << -2 * kDay - kHour << qint64(-2) << true << "expired";
    }

    void licenceUrgency()
    {
        QFETCH(qint64, untilExpiry);
        QFETCH(qint64, days);
        QFETCH(bool, expired);
        QFETCH(QString, urgency);
        const FakeClock clock(kComplianceMoment);
        LicenseModel l;
        l.expiryDate = plus(kComplianceMoment, untilExpiry);
        QCOMPARE(l.daysUntilExpiry(clock), days);
        QCOMPARE(l.isExpired(clock), expired);
        QCOMPARE(l.urgency(clock), urgency);
    }

    // A document without an expiry date takes the clock's moment at the time of reading. The
    // licence is therefore critical at that instant and expired one microsecond later, because the
    // date is fixed at reading and does not follow the clock.
    void licenceWithoutExpiry()
    {
        FakeClock clock(kComplianceMoment);
        const auto l = LicenseModel::fromFirestore("l", {{"type", "fireNoc"}}, clock);
        QVERIFY2(l.ok(), qPrintable(l.error()));
        QCOMPARE(l->type, LicenseType::fireNoc);
        QCOMPARE(l->expiryDate, kComplianceMoment);
        // A missing isActive key reads as true.
        QVERIFY(l->isActive);
        QCOMPARE(l->urgency(clock), QString("critical"));
        clock.set(plus(kComplianceMoment, 1));
        QCOMPARE(l->urgency(clock), QString("expired"));
    }

    void licenceRoundTrip()
    {
        LicenseModel l;
        l.id = "lic_1";
        l.type = LicenseType::fssai;
        l.licenseNumber = "FSSAI-1";
        l.issueDate = kComplianceMoment;
        l.expiryDate = plus(kComplianceMoment, 365 * kDay);
        l.issuingAuthority = "FSSAI";
        l.documentUrl = "https://docs/1.pdf";
        // Set to false because a missing flag reads as true: if the key were lost on the way, the
        // comparison below would fail.
        l.isActive = false;
        l.createdAt = kComplianceMoment;
        const QVariantMap doc = l.toFirestore();
        QCOMPARE(doc.keys(), sortedComplianceKeys({"type", "licenseNumber", "issueDate", "expiryDate", "issuingAuthority",
                                     "documentUrl", "isActive", "createdAt"}));
        QCOMPARE(*LicenseModel::fromFirestore(l.id, doc), l);
        // Names match by exact case, so "FSSAI" is not recognised as fssai and becomes other,
        // without an error.
        QCOMPARE(LicenseModel::fromFirestore("l", {{"type", "FSSAI"}})->type, LicenseType::other);
    }

    void complaintRoundTripAndFallbacks()
    {
        ComplaintModel c;
        c.id = "c_1";
        c.orderId = "order_1";
        c.customerName = "Asha";
        c.customerPhone = "9876543210";
        c.category = ComplaintCategory::hygiene;
        c.description = "Dirty table";
        c.status = ComplaintStatus::resolved;
        c.resolution = "Cleaned";
        c.assignedTo = "Ravi";
        c.createdAt = kComplianceMoment;
        c.resolvedAt = plus(kComplianceMoment, kHour);
        const QVariantMap doc = c.toFirestore();
        QCOMPARE(doc.keys(), sortedComplianceKeys({"orderId", "customerName", "customerPhone", "category", "description",
                                     "status", "resolution", "assignedTo", "createdAt", "resolvedAt"}));
        QCOMPARE(*ComplaintModel::fromFirestore(c.id, doc), c);

        // Unknown category and status texts fall back to other and open while the read succeeds.
        // "Closed" is the display label of a status, and labels are not accepted as stored names.
        const auto unknown = ComplaintModel::fromFirestore("c", {{"category", "noise"}, {"status", "Closed"}});
        QVERIFY(unknown.ok());
        QCOMPARE(unknown->category, ComplaintCategory::other);
        QCOMPARE(unknown->status, ComplaintStatus::open);
        // An empty document reads successfully and writes its unset optional fields back as nulls,
        // while the category is written as the fallback name.
        const QVariantMap emptyDoc = ComplaintModel::fromFirestore("c", {})->toFirestore();
        QVERIFY(emptyDoc["orderId"].isNull() && emptyDoc["resolvedAt"].isNull());
        QCOMPARE(emptyDoc["category"], QVariant("other"));
    }

    // The written status depends on the advance unless the event is cancelled or completed.
    // Otherwise an advance above zero gives confirmed, and zero or less gives enquired, whatever
    // status was set. The column is an int so that -1 can stand for no status.
    void eventStatusOnWrite_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("advance");
        QTest::addColumn<QString>("written");
        QTest::newRow("confirmed without advance") << int(EventStatus::confirmed) << 0.0 << "enquired";
        QTest::newRow("enquired with advance") << int(EventStatus::enquired) << 500.0 << "confirmed";
        QTest::newRow("no status, no advance") << -1 << 0.0 << "enquired";
        // There is no minimum amount: 0.01 is enough to confirm.
        QTest::newRow("no status, advance") << -1 << 0.01 << "confirmed";
        // The test is for more than zero, not for non-zero, so -10 counts as no advance.
        QTest::newRow("negative advance") << int(EventStatus::confirmed) << -10.0 << "enquired";
        QTest::newRow("cancelled keeps") << int(EventStatus::cancelled) << 500.0 << "cancelled";
        QTest::newRow("completed keeps") << int(EventStatus::completed) << 0.0 << "completed";
    }

    void eventStatusOnWrite()
    {
        QFETCH(int, status);
        QFETCH(double, advance);
        QFETCH(QString, written);
        const EventModel e = openEvent(status < 0 ? std::nullopt : std::optional(EventStatus(status)), advance);
        const QVariantMap doc = e.toFirestore();
        QCOMPARE(doc["status"], QVariant(written));
        QCOMPARE(e.effectiveStatusName(), written);
        const auto back = EventModel::fromFirestore(e.id, doc);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        // Reading back yields the written status, which may differ from the one set. Confirmed
        // with no advance comes back as enquired, so this test compares the status and not the
        // whole model.
        QCOMPARE(back->status, std::optional(enumFromString<EventStatus>(written)));
    }

    void eventRoundTrip()
    {
        // Confirmed with an advance of 5000 is written unchanged, which is what lets the whole
        // model be compared at the end.
        EventModel e = openEvent(EventStatus::confirmed, 5000);
        e.menu = {EventMenuItem{"p1", "Biryani", 120}, EventMenuItem{"p2", "Raita", 1}};
        e.specialInstructions = "No onion";
        const QVariantMap doc = e.toFirestore();
        QCOMPARE(doc.keys(), sortedComplianceKeys({"eventName", "clientName", "clientPhone", "eventDate", "guestCount", "menu",
                                     "perPlatePrice", "totalAmount", "advancePaid", "status",
                                     "specialInstructions", "createdAt"}));
        // Counts must be stored as 64-bit integers, because reading guestCount or a menu quantity
        // from a real number is an error, even for 20.0.
        QCOMPARE(doc["guestCount"].metaType().id(), QMetaType::LongLong);
        QCOMPARE(doc["menu"].toList()[0].toMap()["quantity"].metaType().id(), QMetaType::LongLong);
        QCOMPARE(*EventModel::fromFirestore(e.id, doc), e);
    }

    // A missing status stays unset in the model and is worked out at writing: an advance of 200
    // gives confirmed. The menu item has no quantity and gets 1.
    void eventWithoutStatus()
    {
        const auto e = EventModel::fromFirestore("e", {{"advancePaid", qint64(200)},
                                                       {"menu", QVariantList{QVariantMap{{"name", "Tea"}}}}});
        QVERIFY2(e.ok(), qPrintable(e.error()));
        QVERIFY(!e->status);
        QCOMPARE(e->menu[0].quantity, 1);
        QCOMPARE(e->toFirestore()["status"], QVariant("confirmed"));
        // A stored null is treated like a missing key, and with no advance the event is written as
        // enquired.
        const auto nullStatus = EventModel::fromFirestore("e", {{"status", QVariant::fromValue(nullptr)}});
        QVERIFY(nullStatus.ok() && !nullStatus->status);
        QCOMPARE(nullStatus->toFirestore()["status"], QVariant("enquired"));
    }

    // Unlike licence types and complaint statuses, an unrecognised event status fails the read
    // instead of falling back. The last two rows also fix the order of reading, since the first
    // error is the one reported.
    void eventReadFails_data()
    {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("message");
        QTest::newRow("capital letter") << QVariantMap{{"status", "Confirmed"}} << "Invalid event status: Confirmed";
        QTest::newRow("unknown text") << QVariantMap{{"status", "tentative"}} << "Invalid event status: tentative";
        // A status of the wrong kind gives the status message with the value as text, not the
        // usual type error.
        QTest::newRow("number") << QVariantMap{{"status", qint64(2)}} << "Invalid event status: 2";
        QTest::newRow("real guest count") << QVariantMap{{"guestCount", 20.0}}
                                          << "Type error in \"guestCount\": expected an integer, found a real number";
        QTest::newRow("real menu quantity")
            << QVariantMap{{"menu", QVariantList{QVariantMap{{"quantity", 2.0}}}}}
            << "Type error in \"menu[0].quantity\": expected an integer, found a real number";
        QTest::newRow("earlier error wins")
            << QVariantMap{{"clientName", qint64(1)}, {"status", "Confirmed"}}
            << "Type error in \"clientName\": expected text, found an integer";
        // The createdAt text is wrong as well, so moving its read ahead of the status check would
        // change the reported message.
        QTest::newRow("status before later fields")
            << QVariantMap{{"status", "x"}, {"createdAt", "today"}} << "Invalid event status: x";
    }

    void eventReadFails()
    {
        QFETCH(QVariantMap, doc);
        QFETCH(QString, message);
        const auto e = EventModel::fromFirestore("e", doc);
        QVERIFY(!e.ok());
        QCOMPARE(e.error(), message);
    }

    void feedbackRoundTrip()
    {
        FeedbackModel f;
        f.id = "fb_1";
        f.orderId = "order_1";
        f.billId = "bill_1";
        f.customerName = "Asha";
        f.customerPhone = "9876543210";
        f.foodRating = 5;
        f.serviceRating = 4;
        // A fractional rating shows that ratings are kept as real numbers.
        f.ambianceRating = 3.5;
        f.comments = "Lovely";
        f.createdAt = kComplianceMoment;
        const QVariantMap doc = f.toFirestore();
        QCOMPARE(doc.keys(), sortedComplianceKeys({"orderId", "billId", "customerName", "customerPhone", "foodRating",
                                     "serviceRating", "ambianceRating", "comments", "createdAt"}));
        QCOMPARE(*FeedbackModel::fromFirestore(f.id, doc), f);
        // An integer rating is widened to 4.0, missing ratings become 0, and the missing creation
        // time comes from the clock.
        const auto ints = FeedbackModel::fromFirestore("f", {{"foodRating", qint64(4)}}, FakeClock(kComplianceMoment));
        QCOMPARE(ints->foodRating, 4.0);
        QCOMPARE(ints->serviceRating, 0.0);
        QCOMPARE(ints->createdAt, kComplianceMoment);
        QVERIFY(ints->toFirestore()["comments"].isNull());
        // Digits stored as text are not converted; "5" is an error.
        QCOMPARE(FeedbackModel::fromFirestore("f", {{"serviceRating", "5"}}).error(),
                 QString("Type error in \"serviceRating\": expected a number, found text"));
    }

    // Rows without an error text expect the read to succeed, even for a document with no keys.
    void libraryImage_data()
    {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("error");
        QTest::newRow("no keys") << QVariantMap() << QString();
        QTest::newRow("with time and flag")
            << QVariantMap{{"name", "Dosa"}, {"createdAt", QVariant::fromValue(kComplianceMoment)}, {"isActive", true}}
            << QString();
        QTest::newRow("text flag") << QVariantMap{{"isActive", "yes"}}
                                   << "Type error in \"isActive\": expected a boolean, found text";
        QTest::newRow("text time") << QVariantMap{{"createdAt", "2026"}}
                                   << "Type error in \"createdAt\": expected a timestamp, found text";
    }

    void libraryImage()
    {
        QFETCH(QVariantMap, doc);
        QFETCH(QString, error);
        const auto image = AdminImageModel::fromFirestore("img", doc);
        QCOMPARE(image.error(), error);
        if (error.isEmpty()) {
            QCOMPARE(image->id, QString("img"));
            // For a row without a name, value() gives an invalid variant whose toString() is
            // empty, so the same line also checks the default name.
            QCOMPARE(image->name, doc.value("name").toString());
            QVERIFY(image->description.isEmpty() && image->category.isEmpty() && image->imageUrl.isEmpty());
        }
    }

    // The two kinds of record treat a snapshot without data differently. A library image reads as
    // a blank record, while readRecord fails for an event. In both cases the id is the last part
    // of the document path, such as img_1.
    void missingDocuments()
    {
        const DocumentReference ref(nullptr, "admin_image_library/img_1");
        const auto image = AdminImageModel::fromSnapshot(DocumentSnapshot(ref, std::nullopt));
        QVERIFY(image.ok());
        QCOMPARE(image->id, QString("img_1"));
        QVERIFY(image->name.isEmpty() && image->imageUrl.isEmpty());
        const auto named = AdminImageModel::fromSnapshot(DocumentSnapshot(ref, QVariantMap{{"name", "Idli"}}));
        QCOMPARE(named->name, QString("Idli"));
        const DocumentReference eventRef(nullptr, "users/s/events/e_1");
        QVERIFY(!readRecord<EventModel>(DocumentSnapshot(eventRef, std::nullopt)).ok());
        const auto event = readRecord<EventModel>(DocumentSnapshot(eventRef, QVariantMap{{"eventName", "Party"}}));
        QCOMPARE(event->id, QString("e_1"));
    }

    // Names, labels and emojis are compared with their order, so inserting or moving an enumerator
    // breaks these lists. The names are also the text stored in documents: renaming one would make
    // existing documents fall back or, for event statuses, fail to read.
    void enumerations()
    {
        QCOMPARE(enumNames<LicenseType>(),
                 QStringList({"fssai", "liquor", "fireNoc", "healthCert", "shopAct", "gst", "other"}));
        QCOMPARE(enumLabels<LicenseType>(),
                 QStringList({"FSSAI", "Liquor License", "Fire NOC", "Health Certificate", "Shop & Establishment",
                              "GST Registration", "Other"}));
        QCOMPARE(enumEmojis<LicenseType>(), QStringList({"🍽️", "🍺", "🧯", "🏥", "🏪", "📋", "📄"}));
        QCOMPARE(enumLabels<ComplaintStatus>(), QStringList({"Open", "Investigating", "Resolved", "Closed"}));
        QCOMPARE(enumEmojis<ComplaintStatus>(), QStringList({"🔴", "🔍", "✅", "📁"}));
        QCOMPARE(enumNames<ComplaintCategory>(), QStringList({"food", "service", "hygiene", "billing", "other"}));
        QCOMPARE(enumEmojis<ComplaintCategory>(), QStringList({"🍽️", "🛎️", "🧹", "💰", "📝"}));
        QCOMPARE(enumLabels<EventStatus>(), QStringList({"Enquired", "Confirmed", "Completed", "Cancelled"}));
        QCOMPARE(enumDebugText(LicenseType::fireNoc), QString("LicenseType.fireNoc"));
    }
};

// Starts a QCoreApplication without any GUI, so the tests run on a machine with no display.
QTEST_GUILESS_MAIN(TestComplianceRecords)
#include "tst_compliance_records.moc"
