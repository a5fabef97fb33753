/*
 * Checks how typed text becomes offers, enrolments and reward rules, and what the forms then send
 * to the server. The static draft() and parse() functions are tested with tables of entries,
 * without a form or a server. The form tests open a model on the services of a
 * PermissionTestStore, save, and wait for the answer. Server calls end in the function given to
 * the store in init(), which records them in m_calls and answers with m_reply. A test can
 * therefore change m_reply between two saves to play a refusal.
 */
#include "features/offers/screens/enrollment_dialog_model.h"
#include "features/offers/screens/loyalty_settings_form_model.h"
#include "features/offers/screens/offer_form_model.h"
#include "features/permissions/permission_test_store.h"

#include "core/modules/service_set.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

// Lets OfferEntries travel as a test data column through Qt's meta-type system. The macro has to
// stand outside any namespace, ahead of its use in addColumn and QFETCH.
Q_DECLARE_METATYPE(OfferEntries)

// The three forms of the offers page: the offer form, the enrolment dialog and the reward rules,
// each checking its entries in the order the page promises and writing through its service,
// whose answer the function calls below stand for.
class TestOffersLoyaltyForms : public QObject
{
    Q_OBJECT

    struct Call
    {
        // The server function's name, such as saveLoyaltyOffer.
        QString name;
        QVariantMap data;
    };
    // Calls in the order they arrived, emptied by init(), so an index in a test counts from that
    // test's first call.
    QList<Call> m_calls;
    // Read at the moment of a call, so a change applies to the next save.
    QVariantMap m_reply;
    std::unique_ptr<PermissionTestStore> m_store;

    // Usable only while m_store exists, between init() and cleanup().
    const ServiceSet& services() { return m_store->context().services(); }

    // An entry with just code and value set; the other fields keep their defaults. Rows start from
    // it and change the one thing they are about.
    static OfferEntries percentOff(const QString& code, const QString& value)
    {
        OfferEntries entries;
        entries.code = code;
        entries.value = value;
        return entries;
    }

    // Texts of the default rules, written exactly as the form shows them: one test compares this
    // map with startTexts(), so "100.0" and "50" cannot be respelled freely.
    static QVariantMap settingsTexts(const QString& tiers = {})
    {
        return {{"spendPerPoint", "100.0"}, {"pointValue", "1.0"}, {"minimumRedeemPoints", "50"},
                {"maximumRedeemPercent", "20.0"}, {"expiryDays", "0"}, {"referralPoints", "0"},
                {"referralMinimumSpend", "0.0"}, {"tiers", tiers}};
    }

private slots:
    void init()
    {
        m_calls.clear();
        // Set again for each test, because a test may have left a refusal behind.
        m_reply = {{"success", true}};
        m_store = std::make_unique<PermissionTestStore>(
            DeploymentSettings::load({}), [this](const QString& name, const QVariantMap& data) -> QCoro::Task<QVariantMap> {
                // Both parameters are references, so they are copied into the list before the
                // coroutine could outlive its caller's values.
                m_calls.append({name, data});
                co_return QVariantMap(m_reply);
            });
        // Opened here so that the tests start with a store and an owner already in place.
        m_store->openStore1AsOwner();
    }
    void cleanup() { m_store.reset(); }

    void offerEntriesAreCheckedInOrder_data()
    {
        QTest::addColumn<OfferEntries>("entries");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("code");
        // Takes the entries by value and returns the changed copy, which lets a row state its one
        // difference inline.
        const auto with = [](OfferEntries entries, auto change) {
            change(entries);
            return entries;
        };
        QTest::newRow("trimmed and upper-cased") << percentOff(" summer-10 ", "10") << QString() << "SUMMER-10";
        // 100 is the highest percentage accepted and 100.5 is refused. The flat 500 below passes,
        // so the limit belongs to percentages alone.
        QTest::newRow("a percentage of 100") << percentOff("FULL", "100") << QString() << "FULL";
        QTest::newRow("a percentage of 100.5") << percentOff("FULL", "100.5") << OfferFormModel::badValue << "";
        QTest::newRow("a flat 500") << with(percentOff("FLAT", "500"), [](OfferEntries& e) { e.type = CouponType::flat; })
                                    << QString() << "FLAT";
        QTest::newRow("no value") << percentOff("FULL", "") << OfferFormModel::badValue << "";
        // Both entries are wrong here, as a code of one character is refused too. The error names
        // the value, which shows that it is checked first.
        QTest::newRow("a value that is no number, before the code") << percentOff("x", "ten") << "Invalid value." << "";
        QTest::newRow("one character") << percentOff("A", "10") << OfferFormModel::badCode << "";
        QTest::newRow("a blank inside") << percentOff("A B", "10") << OfferFormModel::badCode << "";
        // Sets the switch along with the hours, since hours are only checked while happy hour is
        // on.
        const auto happy = [&](const QString& start, const QString& end) {
            return with(percentOff("HAPPY", "10"), [&](OfferEntries& e) {
                e.happyHour = true;
                e.happyHourStart = start;
                e.happyHourEnd = end;
            });
        };
        // The end may lie before the start, which makes the period run past midnight: 22 to 2 is
        // accepted. Equal hours are refused, and so is 24.
        QTest::newRow("happy hours 22 to 2") << happy("22", "2") << QString() << "HAPPY";
        QTest::newRow("happy hours 9 to 9") << happy("9", "9") << OfferFormModel::badHours << "";
        QTest::newRow("no end hour") << happy("9", "") << OfferFormModel::badHours << "";
        QTest::newRow("hour 24") << happy("9", "24") << OfferFormModel::badHours << "";
        // Happy hour is off in this row, so the unusable text must neither cause an error nor
        // reach the offer.
        QTest::newRow("letters in hours that are off")
            << with(percentOff("OFF", "10"), [](OfferEntries& e) { e.happyHourStart = "ab"; }) << QString() << "OFF";
        QTest::newRow("a usage limit of 0")
            << with(percentOff("LIMIT", "10"), [](OfferEntries& e) { e.maxUses = "0"; })
            << "maxUses must be a positive whole number." << "";
        QTest::newRow("a negative minimum")
            << with(percentOff("MIN", "10"), [](OfferEntries& e) { e.minOrderAmount = "-1"; }) << "Invalid minOrderAmount." << "";
        const Timestamp day = Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 7), QTime(0, 0)));
        // The end of a day is its last millisecond, so an offer valid on one day runs from 00:00
        // to 23:59:59.999.
        const Timestamp dayEnd = Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 7), QTime(23, 59, 59, 999)));
        // One millisecond before the start, the closest an end can come and still be refused at
        // this precision.
        const Timestamp dayBefore = Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 6), QTime(23, 59, 59, 999)));
        QTest::newRow("one day") << with(percentOff("DAY", "10"), [&](OfferEntries& e) { e.from = day; e.until = dayEnd; })
                                 << QString() << "DAY";
        QTest::newRow("an end before the start")
            << with(percentOff("DAY", "10"), [&](OfferEntries& e) { e.from = day; e.until = dayBefore; })
            << OfferFormModel::badDates << "";
    }
    void offerEntriesAreCheckedInOrder()
    {
        QFETCH(OfferEntries, entries);
        QFETCH(QString, error);
        QFETCH(QString, code);
        const OfferDraft made = OfferFormModel::draft(entries, std::nullopt, m_store->clock());
        QCOMPARE(made.error, error);
        // A refused entry must yield no offer, which compares as an empty code; that is why error
        // rows carry "" in the code column.
        QCOMPARE(made.offer ? made.offer->code : QString(), code);
        // With happy hour off the offer must hold no hours at all, even if the entries had text in
        // them.
        if (made.offer && !entries.happyHour) {
            QVERIFY(!made.offer->happyHourStart && !made.offer->happyHourEnd);
        }
    }

    void anOfferIsSavedThroughTheServer()
    {
        OfferFormModel form(services());
        // An empty id opens the form for a new offer.
        form.openFor(QString());
        QCOMPARE(form.title(), QString("New offer"));
        // Hours are suggested from the start, although the switch itself begins off.
        QCOMPARE(form.startTexts().value("happyHourStart").toString(), QString("16"));
        QCOMPARE(form.startTexts().value("happyHourEnd").toString(), QString("18"));
        QVERIFY(form.startActive());
        QVERIFY(!form.startHappyHour());
        QCOMPARE(form.fromText(), QString("Valid from: any time"));
        QCOMPARE(form.untilText(), QString("Valid until: no expiry"));
        // The same day for both ends is a valid range, so the save below must go through.
        form.pickFrom(QDate(2026, 3, 7));
        form.pickUntil(QDate(2026, 3, 7));
        QCOMPARE(form.fromText(), QString("From: 2026-03-07"));
        QCOMPARE(form.untilText(), QString("Until: 2026-03-07"));
        // Connected before save(), so the signal cannot be missed.
        QSignalSpy saved(&form, &OfferFormModel::saved);
        form.save(percentOff(" summer-10 ", "10"));
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls.first().name, QString("saveLoyaltyOffer"));
        QCOMPARE(m_calls.first().data.value("editing").toBool(), false);
        const QVariantMap offer = m_calls.first().data.value("offer").toMap();
        QCOMPARE(offer.value("code").toString(), QString("SUMMER-10"));
        // A new offer has no stored id, so one starting with "coupon" is made before the call and
        // sent along.
        QVERIFY(m_calls.first().data.value("offerId").toString().startsWith("coupon"));

        // The server's refusal shows in the form, which stays open.
        m_reply = {{"success", false}};
        form.save(percentOff("SECOND", "5"));
        QTRY_COMPARE(form.formError(), QString("The server did not confirm the offer save."));
        // Still the one signal from the first save: a refusal must not announce the offer as
        // saved.
        QCOMPARE(saved.size(), 1);
    }

    // Editing keeps the offer's id, use count and creation time, and starts from its figures.
    void anEditKeepsTheOffersIdentity()
    {
        CouponModel stored;
        stored.id = "coupon_7";
        stored.code = "TEN";
        stored.value = 10;
        stored.usedCount = 4;
        stored.minOrderAmount = 500;
        stored.createdAt = Timestamp::fromMicroseconds(1700000000000000);
        OfferFormModel form(services());
        form.openWith(stored);
        QCOMPARE(form.title(), QString("Edit offer"));
        // Amounts are shown with a decimal, so 10 starts as "10.0" and 500 as "500.0". A use limit
        // that was not set starts as empty text, not as 0.
        QCOMPARE(form.startTexts().value("value").toString(), QString("10.0"));
        QCOMPARE(form.startTexts().value("minOrderAmount").toString(), QString("500.0"));
        QCOMPARE(form.startTexts().value("maxUses").toString(), QString());
        // Passing the stored offer is what makes this an edit: identity comes from it and the
        // figures come from the entries, so the value turns from 10 into 15.
        const OfferDraft made = OfferFormModel::draft(percentOff("TEN", "15"), stored, m_store->clock());
        QVERIFY(made.offer);
        QCOMPARE(made.offer->id, QString("coupon_7"));
        QCOMPARE(made.offer->usedCount, qint64(4));
        QCOMPARE(made.offer->createdAt, stored.createdAt);
        QCOMPARE(made.offer->value, 15.0);
    }

    void enrolmentEntriesAreChecked_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("referrer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QVariant>("referredBy");
        // Month and day are both "0" when there is no birthday, which passes in the row "no
        // birthday"; here only the missing customer is at fault.
        QTest::newRow("no customer") << "" << "0" << "0" << "" << EnrollmentDialogModel::noCustomer << QVariant();
        QTest::newRow("a month as a word") << "c1" << "July" << "0" << "" << EnrollmentDialogModel::notWhole << QVariant();
        QTest::newRow("no birthday") << "c1" << "0" << "0" << "" << QString() << QVariant();
        // A leading plus sign still makes a whole number, whereas the word "July" above does not.
        QTest::newRow("a signed day") << "c1" << "7" << "+14" << "" << QString() << QVariant();
        // The referrer is trimmed first, so blanks alone leave nothing and count as no referrer,
        // while " c2 " becomes "c2".
        QTest::newRow("a referrer of blanks is none") << "c1" << "0" << "0" << "   " << QString() << QVariant();
        QTest::newRow("a referrer trimmed") << "c1" << "0" << "0" << " c2 " << QString() << QVariant("c2");
    }
    void enrolmentEntriesAreChecked()
    {
        QFETCH(QString, customer);
        QFETCH(QString, month);
        QFETCH(QString, day);
        QFETCH(QString, referrer);
        QFETCH(QString, error);
        QFETCH(QVariant, referredBy);
        const EnrollmentDialogModel::Parsed parsed = EnrollmentDialogModel::parse(customer, true, month, day, referrer);
        QCOMPARE(parsed.error, error);
        if (error.isEmpty()) {
            QVERIFY(parsed.enrollment);
            // An absent referrer becomes an invalid QVariant, so it compares equal to the
            // QVariant() of the rows and stays distinct from an empty text.
            QCOMPARE(parsed.enrollment->referredBy ? QVariant(*parsed.enrollment->referredBy) : QVariant(), referredBy);
        }
    }

    // "Enroll / edit customer" opens with nothing chosen; a row's edit fixes the customer and
    // its referrer and starts from the stored consent and birthday.
    void theDialogStartsFromTheEnrolment()
    {
        // The customer and the enrolment are separate documents under the same id, c1. The dialog
        // takes name and phone from the first, consent, birthday and referrer from the second.
        m_store->seed("users/store1/customers/c1", {{"name", "Asha"}, {"phone", "98450"}, {"balance", 0.0},
                                                    {"createdAt", QVariant::fromValue(m_store->clock().now())}});
        m_store->seed("users/store1/loyaltyCustomers/c1", {{"marketingConsent", true}, {"birthdayMonth", qint64(7)},
                                                           {"birthdayDay", qint64(14)}, {"referredBy", "c9"}});
        ProviderScope& scope = services().get<ProviderScope>();
        // Both watches are held until the test ends, and their data has to be there before the
        // dialog opens. The waits ask for a non-empty value because a first value without rows
        // would satisfy hasValue() alone.
        const auto credit = scope.watch<CustomersProvider>();
        const auto enrolled = scope.watch<LoyaltyCustomersProvider>();
        QTRY_VERIFY(credit->hasValue() && !credit->value().isEmpty());
        QTRY_VERIFY(enrolled->hasValue() && !enrolled->value().isEmpty());

        EnrollmentDialogModel dialog(services());
        dialog.openFor(QString());
        QCOMPARE(dialog.startCustomer(), QString());
        QVERIFY(!dialog.existing());
        QVERIFY(!dialog.startConsent());
        QCOMPARE(dialog.startMonth(), QString("0"));
        QCOMPARE(dialog.startDay(), QString("0"));
        // A choice joins name and phone, so Asha with 98450 is offered as "Asha - 98450".
        QCOMPARE(dialog.choices(), QVariantList{QVariantMap({{"id", "c1"}, {"text", "Asha - 98450"}})});
        // Refused by the form itself. The first recorded call further down belongs to c1, which
        // shows that nothing was sent here.
        dialog.save(QString(), false, "0", "0", QString());
        QCOMPARE(dialog.formError(), EnrollmentDialogModel::noCustomer);

        dialog.openFor("c1");
        QVERIFY(dialog.existing());
        QVERIFY(dialog.startConsent());
        QCOMPARE(dialog.startMonth(), QString("7"));
        QCOMPARE(dialog.startDay(), QString("14"));
        QCOMPARE(dialog.startReferrer(), QString("c9"));
        QSignalSpy saved(&dialog, &EnrollmentDialogModel::saved);
        // The referrer and the customer stay whatever the fields hold.
        dialog.save("c2", false, "8", "0", "c5");
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(m_calls.first().name, QString("enrollLoyaltyCustomer"));
        // The fields held c2 and c5, but the call carries c1 and the stored referrer c9. The month
        // does follow the field, from 7 to 8.
        QCOMPARE(m_calls.first().data.value("customerId").toString(), QString("c1"));
        QCOMPARE(m_calls.first().data.value("referredBy").toString(), QString("c9"));
        QCOMPARE(m_calls.first().data.value("birthdayMonth").toLongLong(), qint64(8));
    }

    void rewardRulesAreReadAsTyped_data()
    {
        QTest::addColumn<QVariantMap>("texts");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("tiers");
        // Blank lines are skipped and blanks around a part are trimmed, so this text gives two
        // tiers, the second being Silver from 5000 with 1.5.
        QTest::newRow("two tiers") << settingsTexts("Gold,10000,2\n\nSilver, 5000 , 1.5\n") << QString() << 2;
        QTest::newRow("a tier without multiplier") << settingsTexts("Gold,10000") << LoyaltySettingsFormModel::tierParts << 0;
        // A line is split at its commas and must give exactly three parts. The comma in the name
        // makes four here, and the row above has only two.
        QTest::newRow("a name with a comma") << settingsTexts("Gold, Plus,10000,2") << LoyaltySettingsFormModel::tierParts << 0;
        QTest::newRow("a spend in words") << settingsTexts("Gold,ten,2") << LoyaltySettingsFormModel::tierNumbers << 0;
        QTest::newRow("no tiers") << settingsTexts() << QString() << 0;
        QVariantMap empty = settingsTexts();
        // Replaces the default text under the same key, so the other entries stay valid and the
        // error can come from this one alone.
        empty.insert("spendPerPoint", "");
        QTest::newRow("an empty spend per point") << empty << "Invalid spendPerPoint." << 0;
        QVariantMap fraction = settingsTexts();
        fraction.insert("minimumRedeemPoints", "2.5");
        QTest::newRow("a fraction of a point") << fraction << "minimumRedeemPoints must be a whole number." << 0;
        QVariantMap outOfRange = settingsTexts();
        outOfRange.insert("maximumRedeemPercent", "150");
        outOfRange.insert("pointValue", "-1");
        // The form only checks that the texts are numbers of the right kind; 150 percent and a
        // point value of -1 pass through it.
        QTest::newRow("ranges pass the form") << outOfRange << QString() << 0;
    }
    void rewardRulesAreReadAsTyped()
    {
        QFETCH(QVariantMap, texts);
        QFETCH(QString, error);
        QFETCH(int, tiers);
        const LoyaltySettingsFormModel::Parsed parsed = LoyaltySettingsFormModel::parse(texts, true, false);
        QCOMPARE(parsed.error, error);
        if (error.isEmpty()) {
            QCOMPARE(parsed.settings->tiers.size(), tiers);
            // The link to another store's program is not part of the typed rules, so parsing
            // leaves it unset.
            QVERIFY(!parsed.settings->sharedProgramStoreId);
        }
        // Only the first row expects two tiers. Silver comes second as typed, so tiers are not
        // reordered by rising spend.
        if (tiers == 2) {
            QCOMPARE(parsed.settings->tiers.at(1).name, QString("Silver"));
            QCOMPARE(parsed.settings->tiers.at(1).minimumSpend, 5000.0);
            QCOMPARE(parsed.settings->tiers.at(1).multiplier, 1.5);
        }
    }

    // Without stored settings the form shows the defaults; saving them unchanged stores them,
    // and the link goes on its own, the saved rules without it.
    void theRulesStartFromTheDefaultsAndSaveWhole()
    {
        ProviderScope& scope = services().get<ProviderScope>();
        const auto settings = scope.watch<LoyaltySettingsProvider>();
        // The form is created after the settings have a value, so its starting texts come from
        // loaded data.
        QTRY_VERIFY(settings->hasValue());
        LoyaltySettingsFormModel form(services());
        QVERIFY(!form.startEnabled());
        QCOMPARE(form.startTexts(), settingsTexts());
        QVERIFY(!form.linked());
        form.saveRules(form.startTexts(), false, false);
        QTRY_COMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls.first().name, QString("saveLoyaltySettings"));
        // Saving untouched texts must give exactly the map of a default LoyaltySettings, so
        // formatting a number as text and reading it back may not change it.
        QCOMPARE(m_calls.first().data.value("settings").toMap(), LoyaltySettings().toMap());
        // Linking goes out as a call of its own, with the blanks around the store id trimmed off.
        form.link("  main_store ");
        QTRY_COMPARE(m_calls.size(), 2);
        QCOMPARE(m_calls.at(1).name, QString("linkLoyaltyBranch"));
        QCOMPARE(m_calls.at(1).data.value("programStoreId").toString(), QString("main_store"));
    }
};

// Uses a QCoreApplication: the form models need an event loop for their pending saves, but no
// window.
QTEST_GUILESS_MAIN(TestOffersLoyaltyForms)
#include "tst_offers_loyalty_forms.moc"
