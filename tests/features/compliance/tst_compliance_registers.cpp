/*
 * Runs the licence, equipment, complaint and event screen models against a real store context and
 * checks card texts, form refusals and stored documents. A typical test seeds documents with
 * put(), builds a settled model through page(), acts on it, waits for a signal or a list change,
 * then compares rows and re-reads the store with read(). init() opens the current engine row
 * before each test and cleanup() closes it. Time comes from the shared fake clock, so dates and
 * day counts are fixed. The eight-second save test builds its own scripted engine and context
 * instead, and failureTexts calls a static function without a model.
 */
#include "app/app_context.h"
#include "core/data/db/database_error.h"
#include "core/utils/formatters.h"
#include "features/compliance/screens/complaints_screen_model.h"
#include "features/compliance/screens/equipment_screen_model.h"
#include "features/compliance/screens/events_screen_model.h"
#include "features/compliance/screens/licenses_screen_model.h"
#include "features/permissions/services/module_permission_denied.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_signed_in_user.h"
#include "support/memory_key_value_store.h"
#include "support/scripted_engine.h"
#include "support/store1_engines.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// 17 Dec 2026, 10:30 local time.
const QDateTime kRegisterStart(QDate(2026, 12, 17), QTime(10, 30));
// The LL matters: 86400 × 1000000 is 86,400,000,000, which does not fit a 32-bit int.
constexpr qint64 kDayMicros = 86400LL * 1000000;

// Documents are QVariantMaps, so a moment has to be wrapped as a variant holding a Timestamp
// before it can be a field value.
QVariant at(const QDateTime& moment)
{
    return QVariant::fromValue(Timestamp::fromDateTime(moment));
}

}  // namespace

// The four registers' view-models on both engines, on the fake clock: what their cards show,
// what their forms take and refuse, and what their writes leave in the store.
class TestComplianceRegisters : public QObject
{
    Q_OBJECT

    FakeClock m_clock{Timestamp::fromDateTime(kRegisterStart)};
    MemoryKeyValueStore m_device;
    FakeSignedInUser m_user;
    // Declared after the clock, device and user handed to it in init(), so it is destroyed before
    // them.
    Store1Engines m_store;

    // Builds a handle on the current row's engine at each call, so the test sees the same store as
    // the models made from m_store.context.
    Database db() const { return Database(m_store.engine); }
    // Waits for the fetch. The result is empty when the document does not exist, which the delete
    // tests check with !read(...); callers that dereference it need the document to be there.
    std::optional<QVariantMap> read(const QString& path) { return awaitTask(db().doc(path).get()).data(); }
    // Waits until the write is done, so a model built on the next line finds the document.
    void put(const QString& path, const QVariantMap& data) { awaitTask(db().doc(path).set(data)); }
    Timestamp now() const { return m_clock.now(); }

    // Builds a model on the current context and returns it once it has settled, so callers can
    // compare its lists and notice at once without waiting again.
    template <typename Model>
    std::unique_ptr<Model> page()
    {
        auto model = std::make_unique<Model>(m_store.context->services());
        // QTRY_VERIFY leaves the enclosing function with a plain return on failure, which would
        // not compile in a function returning a pointer. Inside the lambda it does, but a timeout
        // then leaves just the lambda: the failure is recorded and page() still returns the model.
        [&] { QTRY_VERIFY(model->resolved()); }();
        [&] { QTRY_VERIFY(model->status() != ScreenModel::Status::Loading); }();
        return model;
    }
    // Gives the newest message, or an empty string while none has come. That lets QTRY_COMPARE
    // poll it from the start, without calling last() on an empty list.
    QString lastSaid(QSignalSpy& said) { return said.isEmpty() ? QString() : said.last().at(0).toString(); }

private slots:
    // Qt Test takes this as a global table: each test function runs once per engine row, and a
    // function with its own data runs all its rows for each engine.
    void initTestCase_data() { Store1Engines::addEngineRows(); }
    void init() { m_store.openRowEngine(m_clock, Timestamp::fromDateTime(kRegisterStart), m_device, m_user); }
    void cleanup() { m_store.close(); }

    // The bands count whole days left. 29 days and a minute still counts as 29 and is CRITICAL,
    // while 30 days and a minute is WARNING; the chip goes blank at 90. The added 60000000
    // microseconds put the expiry just past the day mark instead of exactly on it.
    void licenceBands_data()
    {
        QTest::addColumn<qint64>("expiryOffsetMicros");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("colour");
        // The values must be 64-bit, since the column is declared qint64 and Qt Test checks the
        // type of each value streamed into a row.
        QTest::newRow("a moment ago") << -1000000LL << "EXPIRED" << "#F44336";
        QTest::newRow("later today") << 3600LL * 1000000 << "CRITICAL" << "#FF5722";
        QTest::newRow("29 days") << 29 * kDayMicros + 60000000 << "CRITICAL" << "#FF5722";
        QTest::newRow("30 days") << 30 * kDayMicros + 60000000 << "WARNING" << "#FF9800";
        QTest::newRow("89 days") << 89 * kDayMicros + 60000000 << "WARNING" << "#FF9800";
        QTest::newRow("90 days") << 90 * kDayMicros + 60000000 << "" << "#4CAF50";
    }
    void licenceBands()
    {
        QFETCH(qint64, expiryOffsetMicros);
        QFETCH(QString, chip);
        QFETCH(QString, colour);
        // The document has no licenseNumber field, which is what makes the card fall back to "No
        // number".
        put("users/store1/licenses/l1",
            {{"type", "fireNoc"}, {"issueDate", QVariant::fromValue(now())},
             {"expiryDate", QVariant::fromValue(Timestamp::fromMicroseconds(now().microsecondsSinceEpoch() + expiryOffsetMicros))},
             {"isActive", true}, {"createdAt", QVariant::fromValue(now())}});
        const auto licenses = page<LicensesScreenModel>();
        QCOMPARE(licenses->shownLicenses().size(), 1);
        const LicenseRow row = licenses->shownLicenses().first();
        QCOMPARE(row.typeLabel, QStringLiteral("Fire NOC"));
        QCOMPARE(row.numberText, QStringLiteral("No number"));
        QCOMPARE(row.chip, chip);
        QCOMPARE(row.colour, colour);
    }

    void anEmptyRegisterSaysSo()
    {
        // page() has already waited out the Loading state, so this text speaks for a loaded, empty
        // list and not for one still on its way.
        QCOMPARE(page<LicensesScreenModel>()->notice(), QStringLiteral("No licenses tracked"));
        QCOMPARE(page<EquipmentScreenModel>()->notice(), QStringLiteral("No equipment tracked"));
        QCOMPARE(page<ComplaintsScreenModel>()->notice(), QStringLiteral("No complaints"));
        QCOMPARE(page<EventsScreenModel>()->notice(), QStringLiteral("No events scheduled"));
    }

    // An expiry picked as today lasts the day; the form's texts go in trimmed, blanks as none.
    void aLicencePickedToExpireTodayIsCritical()
    {
        const auto licenses = page<LicensesScreenModel>();
        QVERIFY(licenses->openForm());
        // The form proposes an expiry one year after the clock's date: 17/12/2026 becomes
        // 17/12/2027.
        QCOMPARE(licenses->expiryText(), QStringLiteral("Expiry: 17/12/2027"));
        // The type is chosen by position; 2 ends up in the store as "fireNoc", checked below.
        licenses->chooseType(2);
        // Midnight of the 17th is ten and a half hours behind the clock's 10:30. Taken as it
        // stands it would read EXPIRED, so the CRITICAL chip below proves the expiry is moved
        // later in the day.
        licenses->pickExpiryDate(QVariant(QDateTime(kRegisterStart.date(), QTime(0, 0))));
        // The spy must be connected before the call, or a signal sent early would be missed.
        QSignalSpy added(licenses.get(), &LicensesScreenModel::licenseAdded);
        licenses->addLicense("  ", "  ");
        QTRY_COMPARE(added.size(), 1);
        // The list is waited for separately, because the new row may show up later than the
        // signal.
        QTRY_COMPARE(licenses->shownLicenses().size(), 1);
        QCOMPARE(licenses->shownLicenses().first().chip, QStringLiteral("CRITICAL"));
        QCOMPARE(licenses->shownLicenses().first().expiresText, QStringLiteral("Expires: 17/12/2026"));
        const QVariantMap stored = *read("users/store1/licenses/" + licenses->shownLicenses().first().id);
        QCOMPARE(stored.value("type").toString(), QStringLiteral("fireNoc"));
        // value() on a missing key also gives a null variant, so contains() is needed to tell a
        // stored null from an absent field.
        QVERIFY(stored.contains("licenseNumber") && stored.value("licenseNumber").isNull());
        QVERIFY(stored.value("issuingAuthority").isNull());
        QVERIFY(stored.value("isActive").toBool());
    }

    void renewalAddsAYearAndKeepsTheRest()
    {
        // 400 days past is chosen so that one renewal is not enough: 365 days more still leaves
        // the licence 35 days expired.
        const Timestamp oldExpiry = Timestamp::fromMicroseconds(now().microsecondsSinceEpoch() - 400 * kDayMicros);
        put("users/store1/licenses/l1", {{"type", "fssai"}, {"licenseNumber", "FS-22"}, {"issuingAuthority", "FSSAI Pune"},
                                         {"issueDate", at(kRegisterStart.addYears(-3))},
                                         {"expiryDate", QVariant::fromValue(oldExpiry)}, {"isActive", true},
                                         {"createdAt", at(kRegisterStart.addYears(-3))}});
        const auto licenses = page<LicensesScreenModel>();
        QVERIFY(licenses->openRenewal("l1"));
        QCOMPARE(licenses->renewTitle(), QStringLiteral("Renew FSSAI"));
        // The clock moves five minutes between opening the form and renewing, so the issueDate
        // check below can tell the two moments apart: the stored date is the moment of opening.
        const Timestamp opened = now();
        m_clock.advance(std::chrono::minutes(5));
        QSignalSpy renewed(licenses.get(), &LicensesScreenModel::renewed);
        licenses->renew();
        QTRY_COMPARE(renewed.size(), 1);
        // Waits for the card to leave its old date, since the chip compared at the end is read
        // from the refreshed row.
        QTRY_VERIFY(licenses->shownLicenses().first().expiresText != QStringLiteral("Expires: ") +
                                                                         Formatters::dayMonthYear(oldExpiry));
        const QVariantMap stored = *read("users/store1/licenses/l1");
        // The year is 365 days counted from the old expiry, not from today.
        QCOMPARE(stored.value("expiryDate").value<Timestamp>().microsecondsSinceEpoch(),
                 oldExpiry.microsecondsSinceEpoch() + 365 * kDayMicros);
        QCOMPARE(stored.value("issueDate").value<Timestamp>(), opened);
        QCOMPARE(stored.value("licenseNumber").toString(), QStringLiteral("FS-22"));
        QCOMPARE(stored.value("issuingAuthority").toString(), QStringLiteral("FSSAI Pune"));
        // Still past after a year more: it stays expired.
        QCOMPARE(licenses->shownLicenses().first().chip, QStringLiteral("EXPIRED"));
    }

    void equipmentCostsAndTheFiveNewestServices()
    {
        // Seven services stored oldest first: k = 0 is 70 days ago at cost 0, k = 6 is 10 days ago
        // at 1499.6.
        QVariantList history;
        for (int k = 0; k < 7; ++k)
            history.append(QVariantMap{{"date", at(kRegisterStart.addDays(-70 + 10 * k))},
                                       {"description", QStringLiteral("Service %1").arg(k + 1)},
                                       {"cost", k == 6 ? 1499.6 : 100.0 * k}, {"vendorName", QVariant()}});
        // The due time lies one minute before the clock's, just enough to set serviceDue. Brand
        // and serial are left out for the subtitle's fallback texts.
        put("users/store1/equipment/e1", {{"name", "Tandoor"}, {"serviceHistory", history},
                                          {"nextServiceDue", at(kRegisterStart.addSecs(-60))},
                                          {"createdAt", at(kRegisterStart)}});
        const auto equipment = page<EquipmentScreenModel>();
        const EquipmentRow row = equipment->shownEquipment().first();
        QCOMPARE(row.subtitle, QStringLiteral("No brand • No serial"));
        QVERIFY(row.serviceDue);
        // The card turns the stored order round and stops at five, so it runs from Service 7 down
        // to Service 3.
        QCOMPARE(row.services.size(), 5);
        QCOMPARE(row.services.first().toMap().value("description").toString(), QStringLiteral("Service 7"));
        // The cost is shown in whole rupees, rounded: 1499.6 becomes ₹1500.
        QVERIFY(row.services.first().toMap().value("line").toString().endsWith(QStringLiteral(" • ₹1500")));
        QCOMPARE(row.services.last().toMap().value("description").toString(), QStringLiteral("Service 3"));

        QVERIFY(equipment->openServiceForm("e1"));
        QSignalSpy logged(equipment.get(), &EquipmentScreenModel::serviceLogged);
        // A description of spaces is refused before any action starts, so isRunning can be read
        // straight after the call. The form stays usable for the next call.
        equipment->logService("   ", "10", "");
        QCOMPARE(equipment->isRunning(EquipmentScreenModel::serviceAction), false);
        // Here the description is valid, so the save goes ahead: a cost that is not a number is
        // stored as 0 and a blank vendor as null.
        equipment->logService(" Gas line check ", "abc", " ");
        QTRY_COMPARE(logged.size(), 1);
        const QVariantMap stored = *read("users/store1/equipment/e1");
        const QVariantList kept = stored.value("serviceHistory").toList();
        // The seven old entries stay and the new one is appended last, so the stored list keeps
        // its oldest-first order even though the card shows it first.
        QCOMPARE(kept.size(), 8);
        QCOMPARE(kept.last().toMap().value("description").toString(), QStringLiteral("Gas line check"));
        QCOMPARE(kept.last().toMap().value("cost").toDouble(), 0.0);
        QVERIFY(kept.last().toMap().value("vendorName").isNull());
        QVERIFY(stored.value("lastServiceDate").canConvert<Timestamp>());
        // Logging a service sets lastServiceDate but leaves the next due date as it was.
        QCOMPARE(stored.value("nextServiceDue").value<Timestamp>(), Timestamp::fromDateTime(kRegisterStart.addSecs(-60)));
        QTRY_COMPARE(equipment->shownEquipment().first().services.first().toMap().value("description").toString(),
                     QStringLiteral("Gas line check"));
    }

    void equipmentNeedsAName()
    {
        const auto equipment = page<EquipmentScreenModel>();
        QVERIFY(equipment->openForm());
        // The name is spaces alone, so no save begins. The single row found at the end also shows
        // that this call added nothing.
        equipment->addEquipment("  ", "Brand", "");
        QVERIFY(!equipment->saving());
        QSignalSpy added(equipment.get(), &EquipmentScreenModel::equipmentAdded);
        equipment->addEquipment(" Fryer ", "", " SN-9 ");
        QTRY_COMPARE(added.size(), 1);
        QTRY_COMPARE(equipment->shownEquipment().size(), 1);
        QCOMPARE(equipment->shownEquipment().first().subtitle, QStringLiteral("No brand • SN-9"));
    }

    void resolvingStampsResolvedAtAndTheActiveListHasNoLimit()
    {
        // 55 complaints: the five oldest open, the rest resolved.
        for (int k = 0; k < 55; ++k)
            put(QStringLiteral("users/store1/complaints/c%1").arg(k, 2, 10, QLatin1Char('0')),
                {{"category", k == 0 ? "nonsense" : "food"}, {"description", QStringLiteral("Complaint %1").arg(k)},
                 {"status", k < 5 ? "open" : "resolved"}, {"createdAt", at(kRegisterStart.addSecs(-3600 * (60 - k)))}});
        // Ids are padded to two digits, c00 to c54, and creation times run from 60 hours ago for
        // c00 to 6 hours ago for c54. The open complaints c00 to c04 are thus the oldest.
        const auto complaints = page<ComplaintsScreenModel>();
        QVERIFY(complaints->showAll());
        // The full list stops at the 50 newest, c54 down to c05, which leaves out all five open
        // ones. The active list after the toggle therefore cannot be made by filtering these rows.
        QCOMPARE(complaints->shownComplaints().size(), 50);
        QCOMPARE(complaints->shownComplaints().first().description, QStringLiteral("Complaint 54"));
        QVERIFY(complaints->shownComplaints().first().resolved);
        complaints->toggleShowAll();
        QTRY_COMPARE(complaints->shownComplaints().size(), 5);
        // The last row is c00, the oldest. Its unknown category "nonsense" is shown as Other, and
        // with no customer name stored it reads Anonymous.
        QCOMPARE(complaints->shownComplaints().last().glyph, QStringLiteral("📝"));
        QCOMPARE(complaints->shownComplaints().last().subtitle, QStringLiteral("Other • Anonymous"));

        complaints->changeStatus("c03", "investigating");
        // QTRY_COMPARE evaluates its expression again on each try, so the store is read afresh
        // until the change arrives.
        QTRY_COMPARE(read("users/store1/complaints/c03")->value("status").toString(), QStringLiteral("investigating"));
        // A status other than resolved must not leave a resolvedAt behind.
        QVERIFY(!read("users/store1/complaints/c03")->contains("resolvedAt"));
        complaints->changeStatus("c03", "resolved");
        QTRY_COMPARE(read("users/store1/complaints/c03")->value("status").toString(), QStringLiteral("resolved"));
        QTRY_VERIFY(read("users/store1/complaints/c03")->value("resolvedAt").canConvert<Timestamp>());
        // Once resolved, c03 drops out of the active list, so five rows become four.
        QTRY_COMPARE(complaints->shownComplaints().size(), 4);
        // Deleting goes by id and works for a complaint the list no longer shows.
        complaints->deleteComplaint("c03");
        QTRY_VERIFY(!read("users/store1/complaints/c03"));
    }

    void aComplaintNeedsADescription()
    {
        const auto complaints = page<ComplaintsScreenModel>();
        QVERIFY(complaints->openForm());
        // A description of one space is refused. The type position 1 used in both calls shows as
        // "Service" on the card.
        complaints->addComplaint(1, " ", "Asha");
        QVERIFY(!complaints->saving());
        QSignalSpy added(complaints.get(), &ComplaintsScreenModel::complaintAdded);
        complaints->addComplaint(1, " Slow service ", " Asha ");
        QTRY_COMPARE(added.size(), 1);
        QTRY_COMPARE(complaints->shownComplaints().size(), 1);
        QCOMPARE(complaints->shownComplaints().first().subtitle, QStringLiteral("Service • Asha"));
        QCOMPARE(complaints->shownComplaints().first().statusLabel, QStringLiteral("Open"));
    }

    // Each refused row spoils one field and keeps the others valid, so the message can come from
    // that field alone. Guests must be a whole number above zero.
    void eventFormChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("guests");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("advance");
        QTest::addColumn<QString>("said");
        QTest::newRow("no name") << " " << "Ravi" << "10" << "100" << "0" << "Please enter an event name";
        QTest::newRow("no client") << "Wedding" << "  " << "10" << "100" << "0" << "Please enter a client name";
        QTest::newRow("guests 12.5") << "Wedding" << "Ravi" << "12.5" << "100" << "0" << "Please enter a valid guest count";
        QTest::newRow("guests x") << "Wedding" << "Ravi" << "x" << "100" << "0" << "Please enter a valid guest count";
        QTest::newRow("guests 0") << "Wedding" << "Ravi" << "0" << "100" << "0" << "Please enter a valid guest count";
        QTest::newRow("price -5") << "Wedding" << "Ravi" << "10" << "-5" << "0"
                                  << "Enter valid, non-negative price and advance amounts";
        QTest::newRow("advance abc") << "Wedding" << "Ravi" << "10" << "100" << "abc"
                                     << "Enter valid, non-negative price and advance amounts";
        // The one accepted row: blank price and advance count as zero.
        QTest::newRow("empty price") << "Wedding" << "Ravi" << "10" << "" << "" << "Event created ✓";
    }
    void eventFormChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, client);
        QFETCH(QString, guests);
        QFETCH(QString, price);
        QFETCH(QString, advance);
        QFETCH(QString, said);
        const auto events = page<EventsScreenModel>();
        QSignalSpy messages(events.get(), &ScreenModel::message);
        QVERIFY(events->openForm(QString()));
        events->submit(name, client, "", guests, price, advance, "");
        QTRY_COMPARE(lastSaid(messages), said);
        // The expected message also picks the follow-up checks: a created event must show on the
        // list, a refused one must have left the store empty.
        if (said == QStringLiteral("Event created ✓")) {
            QTRY_COMPARE(events->shownEvents().size(), 1);
            QCOMPARE(events->shownEvents().first().totalText, QStringLiteral("Total: ₹0"));
            QCOMPARE(events->shownEvents().first().statusLabel, QStringLiteral("Enquired"));
            // Nothing is owed on a total of zero, so the card has no due text.
            QCOMPARE(events->shownEvents().first().dueText, QString());
        } else {
            // Asks the store itself, so even a write that the list has not picked up yet would be
            // noticed.
            QCOMPARE(awaitTask(db().collection("users/store1/events").get()).size(), 0);
        }
    }

    void eventMoneyInPaise()
    {
        const auto events = page<EventsScreenModel>();
        QSignalSpy messages(events.get(), &ScreenModel::message);
        QVERIFY(events->openForm(QString()));
        // The total is worked out in paise: 64.10 is 6410, times 15 is 96150, or ₹961.50, which
        // rounds to ₹962.
        events->submit("Naming ceremony", "Meera", "98765", "15", "64.10", "", "");
        QTRY_COMPARE(lastSaid(messages), QStringLiteral("Event created ✓"));
        QTRY_COMPARE(events->shownEvents().size(), 1);
        QCOMPARE(events->shownEvents().first().totalText, QStringLiteral("Total: ₹962"));
        QCOMPARE(events->shownEvents().first().dueText, QStringLiteral("Due: ₹962"));
        // Reals would give ₹961: 15 × 64.10 is 961.4999… as a double.
        QCOMPARE(Formatters::wholeRupees(15 * 64.10), QStringLiteral("₹961"));

        QVERIFY(events->openForm(QString()));
        // 12805 paise × 15 is 192075, exactly the advance of 1920.75. Nothing stays due, and the
        // advance makes the event Confirmed.
        events->submit("Anniversary", "Kiran", "", "15", "128.05", "1920.75", "");
        QTRY_COMPARE(events->shownEvents().size(), 2);
        // The row is looked up by name so that the test does not depend on how the two events are
        // ordered.
        const EventRow paid = events->shownEvents().at(1).name == QLatin1String("Anniversary") ? events->shownEvents().at(1)
                                                                                              : events->shownEvents().at(0);
        QCOMPARE(paid.dueText, QString());
        QCOMPARE(paid.statusLabel, QStringLiteral("Confirmed"));
    }

    void aRenameKeepsThePaise()
    {
        // The total agrees with its parts, 2 guests × 1499.5 = 2999.0, so a recalculation on
        // saving must give the same figure.
        put("users/store1/events/ev1",
            {{"eventName", "Party"}, {"clientName", "Anil"}, {"clientPhone", ""}, {"eventDate", at(kRegisterStart.addDays(3))},
             {"guestCount", qint64(2)}, {"menu", QVariantList{QVariantMap{{"productId", "p1"}, {"name", "Paneer"}, {"quantity", qint64(3)}}}},
             {"perPlatePrice", 1499.5}, {"totalAmount", 2999.0}, {"advancePaid", 0.0}, {"status", "completed"},
             {"specialInstructions", QVariant()}, {"createdAt", at(kRegisterStart)}});
        const auto events = page<EventsScreenModel>();
        QVERIFY(events->openForm("ev1"));
        // The form's price text keeps both decimals. Rounded to rupees here, the unchanged field
        // would be written back as a different price.
        QCOMPARE(events->formPrice(), QStringLiteral("1499.50"));
        QCOMPARE(events->formStatus(), QStringLiteral("completed"));
        QSignalSpy messages(events.get(), &ScreenModel::message);
        // Hands back the form's own texts with just the name changed, as a user renaming the event
        // would.
        events->submit("Birthday party", events->formClient(), events->formPhone(), events->formGuests(),
                       events->formPrice(), events->formAdvance(), "");
        QTRY_COMPARE(lastSaid(messages), QStringLiteral("Event updated ✓"));
        const QVariantMap stored = *read("users/store1/events/ev1");
        QCOMPARE(stored.value("eventName").toString(), QStringLiteral("Birthday party"));
        QCOMPARE(stored.value("perPlatePrice").toDouble(), 1499.5);
        QCOMPARE(stored.value("totalAmount").toDouble(), 2999.0);
        QCOMPARE(stored.value("status").toString(), QStringLiteral("completed"));
        // submit() is given no menu, so the stored dishes must survive the update by themselves.
        QCOMPARE(stored.value("menu").toList().size(), 1);
        QTRY_COMPARE(events->shownEvents().first().menuHeading, QStringLiteral("Menu Items (1)"));
        QCOMPARE(events->shownEvents().first().menu.first().toMap().value("quantity").toString(), QStringLiteral("×3"));
    }

    // Effective status, the filter's empty texts and today's events on the upcoming list.
    void statusesAndFilters()
    {
        // Writes an event whose name is its id, for 10 guests at 100, total 1000. An invalid
        // status variant leaves the field out altogether, which differs from storing a null.
        const auto event = [&](const QString& id, const QDateTime& date, double advance, const QVariant& status) {
            QVariantMap data{{"eventName", id}, {"clientName", "C"}, {"clientPhone", ""}, {"eventDate", at(date)},
                             {"guestCount", qint64(10)}, {"menu", QVariantList{}}, {"perPlatePrice", 100.0},
                             {"totalAmount", 1000.0}, {"advancePaid", advance}, {"specialInstructions", QVariant()},
                             {"createdAt", at(kRegisterStart)}};
            if (status.isValid())
                data.insert("status", status);
            put("users/store1/events/" + id, data);
        };
        // Midnight today is already past at 10:30, yet the event must stay on the upcoming list.
        // It also has no status field and reads Enquired.
        event("today", QDateTime(kRegisterStart.date(), QTime(0, 0)), 0, {});
        // Stored as enquired, but with 500 paid it is shown as Confirmed, with 1000 − 500 = 500
        // still due.
        event("soon", kRegisterStart.addDays(2), 500, "enquired");
        event("past", kRegisterStart.addDays(-5), 0, "cancelled");
        const auto events = page<EventsScreenModel>();
        QCOMPARE(events->shownEvents().size(), 2);
        QCOMPARE(events->shownEvents().first().name, QStringLiteral("today"));
        QVERIFY(events->shownEvents().first().past);
        QCOMPARE(events->shownEvents().first().statusLabel, QStringLiteral("Enquired"));
        QCOMPARE(events->shownEvents().at(1).statusLabel, QStringLiteral("Confirmed"));
        QCOMPARE(events->shownEvents().at(1).dueText, QStringLiteral("Due: ₹500"));
        events->filterStatus("cancelled");
        // The cancelled event was five days ago, so the upcoming list has no match and the text
        // names both the filter and "upcoming".
        QCOMPARE(events->notice(), QStringLiteral("No cancelled events upcoming."));
        events->toggleShowAll();
        // The status filter stays on when the list switches to all events, so just the cancelled
        // one appears.
        QTRY_COMPARE(events->shownEvents().size(), 1);
        QCOMPARE(events->shownEvents().first().name, QStringLiteral("past"));
        events->filterStatus("completed");
        QCOMPARE(events->notice(), QStringLiteral("No completed events."));
        events->filterStatus("");
        QCOMPARE(events->shownEvents().size(), 3);
        // With all events shown, the latest date comes first; the upcoming list above started with
        // the nearest one.
        QCOMPARE(events->shownEvents().first().name, QStringLiteral("soon"));
    }

    void updatingAMissingEventFails()
    {
        put("users/store1/events/gone", {{"eventName", "Gone"}, {"clientName", "C"}, {"eventDate", at(kRegisterStart.addDays(1))},
                                         {"guestCount", qint64(4)}, {"createdAt", at(kRegisterStart)}});
        const auto events = page<EventsScreenModel>();
        QVERIFY(events->openForm("gone"));
        // Removed while the form is open, so the save is an update of a document that no longer
        // exists. It must fail without creating the event again.
        awaitTask(db().doc("users/store1/events/gone").remove());
        QSignalSpy messages(events.get(), &ScreenModel::message);
        QSignalSpy saved(events.get(), &EventsScreenModel::eventSaved);
        events->submit("Gone", "C", "", "4", "10", "", "");
        QTRY_VERIFY(lastSaid(messages).startsWith(QStringLiteral("Failed to save event: ")));
        QCOMPARE(saved.size(), 0);
        QVERIFY(!read("users/store1/events/gone"));
    }

    void eventDeletes()
    {
        put("users/store1/events/ev9", {{"eventName", "Kitty party"}, {"clientName", "C"},
                                        {"eventDate", at(kRegisterStart.addDays(1))}, {"guestCount", qint64(4)},
                                        {"createdAt", at(kRegisterStart)}});
        const auto events = page<EventsScreenModel>();
        QCOMPARE(EventsScreenModel::deleteQuestion("Kitty party"),
                 QStringLiteral("Are you sure you want to delete \"Kitty party\"?"));
        QVERIFY(events->mayDelete());
        QSignalSpy messages(events.get(), &ScreenModel::message);
        events->deleteEvent("ev9");
        QTRY_COMPARE(lastSaid(messages), QStringLiteral("Event deleted ✓"));
        QVERIFY(!read("users/store1/events/ev9"));
        // Deleting the last event brings back the notice of an empty register, once the list has
        // caught up.
        QTRY_COMPARE(events->notice(), QStringLiteral("No events scheduled"));
    }

    // A save the database has not acknowledged in 8 seconds counts as queued and closes the
    // form; the write lands when the database takes it.
    void aSaveCountsAsQueuedAfterEightSeconds()
    {
        // This test uses its own engine, device and user instead of m_store, but shares m_clock,
        // which drives both the form's eight seconds and the commit delay.
        const std::shared_ptr<ScriptedEngine> engine = ScriptedEngine::create(m_clock);
        MemoryKeyValueStore device;
        FakeSignedInUser user;
        const std::unique_ptr<AppContext> context = store1OwnerContext(m_clock, device, user, engine);
        // Five minutes is far beyond the eight seconds, so the form cannot close because of an
        // acknowledgement.
        engine->commitDelay = std::chrono::minutes(5);
        EventsScreenModel events(context->services());
        QTRY_VERIFY(events.resolved());
        QSignalSpy messages(&events, &ScreenModel::message);
        QSignalSpy saved(&events, &EventsScreenModel::eventSaved);
        QVERIFY(events.openForm(QString()));
        events.submit("Offline party", "Ravi", "", "20", "250", "", "");
        QVERIFY(events.saving());
        QCOMPARE(events.submitText(), QStringLiteral("Creating..."));
        m_clock.advance(std::chrono::milliseconds(7900));
        // A wait cannot prove that nothing happens, so the event loop is turned ten times at 7.9
        // seconds to give an early close its chance.
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
        QCOMPARE(saved.size(), 0);
        // Brings the total to exactly 8000 ms, the point at which the save counts as queued. The
        // message is the same as for an acknowledged save.
        m_clock.advance(std::chrono::milliseconds(100));
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(lastSaid(messages), QStringLiteral("Event created ✓"));
        QVERIFY(!events.saving());
        // Passes the commit delay, counted from the submit, so the held write can land.
        m_clock.advance(std::chrono::minutes(5));
        // Reads through the scripted engine; db() would look in m_store's engine, where this event
        // was not written.
        QTRY_COMPARE(awaitTask(Database(engine).collection("users/store1/events").get()).size(), 1);
    }

    // How a failed event write reads, by what failed.
    void failureTexts_data()
    {
        // "which" is a position in the failures array of failureTexts, so rows and array entries
        // must be kept in the same order and number.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("shown");
        QTest::newRow("guard") << 0 << "You must be signed in.";
        QTest::newRow("store's refusal") << 1 << "You do not have permission to create Reservations, Events & Compliance.";
        QTest::newRow("rules' message") << 2 << "You do not have permission to create Reservations, Events & Compliance.";
        QTest::newRow("database message") << 3 << "Failed to save event: No document to update";
        QTest::newRow("database code") << 4 << "Failed to save event: unavailable";
        QTest::newRow("anything else") << 5 << "Failed to save event: disk full";
    }
    void failureTexts()
    {
        QFETCH(int, which);
        QFETCH(QString, shown);
        // Held as exception_ptr, the form in which failureText takes a failure. The guard's text
        // is shown alone, and both kinds of permission refusal give one sentence built for the
        // action. The others follow the prefix: the error's message, or the code when the message
        // is empty, as with "unavailable".
        const std::exception_ptr failures[] = {
            std::make_exception_ptr(ModulePermissionDenied("You must be signed in.")),
            std::make_exception_ptr(DatabaseError(DatabaseError::Kind::PermissionDenied, "denied")),
            std::make_exception_ptr(DatabaseError(DatabaseError::Kind::Internal, "Missing or insufficient permissions.")),
            std::make_exception_ptr(DatabaseError(DatabaseError::Kind::NotFound, "No document to update")),
            std::make_exception_ptr(DatabaseError(DatabaseError::Kind::Unavailable, "")),
            std::make_exception_ptr(std::runtime_error("disk full")),
        };
        QCOMPARE(EventsScreenModel::failureText(failures[which], "Failed to save event: ", PermissionAction::create), shown);
    }
};

// Starts a QCoreApplication without a GUI, enough for signals and timers. The .moc include after
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestComplianceRegisters)
#include "tst_compliance_registers.moc"
