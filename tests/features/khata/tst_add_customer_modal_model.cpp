/*
 * Drives AddCustomerModalModel as a page would: init builds a new LedgerStore and signs in
 * "owner1", sheet() creates a model that reports to the shared messenger, and a test fills in
 * fields, submits and waits for the outcome. Live cases that save first call waitUntilReady,
 * because the customer list and the rights arrive asynchronously. Their results are then read from
 * the cloud engine itself, while demo cases look at the list that CustomersProvider delivers. Name
 * and right are judged at once in submit(), but the duplicate test and the save finish later,
 * hence the QTRY_ macros after it.
 */
#include "features/khata/widgets/add_customer_modal_model.h"
#include "features/khata/ledger_store.h"
#include "features/permissions/permission_test_store.h"
#include "features/permissions/services/permission_center.h"
#include "support/recording_messenger.h"
#include "core/modules/service_set.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// The add-or-edit customer sheet's model: the form, the name check, the right, the duplicate
// phone test and the save, with what it tells the page. Live cases run on a scripted cloud
// owned by the signed-in user; the list cases on the seeded demo.
class TestAddCustomerModalModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<LedgerStore> m_store;
    // Models keep this object's address, so it lives as long as the test class. It is not rebuilt
    // with the store, and init has to empty it.
    RecordingMessenger m_messenger;

    // Usable only between init and cleanup: the context is created by LedgerStore::start and goes
    // away with the store.
    AppContext& context() { return *m_store->context; }

    // With a customer the sheet opens for editing, without one for adding. The model works on the
    // context's services, so it must not outlive m_store; as a local of the test it is gone before
    // cleanup runs.
    std::unique_ptr<AddCustomerModalModel> sheet(std::optional<CustomerModel> customer = std::nullopt)
    {
        auto model = std::make_unique<AddCustomerModalModel>(context().services(), std::move(customer));
        model->setMessenger(&m_messenger);
        return model;
    }

    // The two times are fixed, 500 seconds apart and different from the fake clock's, so a test
    // can tell a kept time from a newly stamped one. A negative balance is an advance, a positive
    // one is owed.
    static CustomerModel customer(const QString& id, const QString& name, const QString& phone, double balance)
    {
        CustomerModel c;
        c.id = id;
        c.name = name;
        c.phone = phone;
        c.balance = balance;
        c.createdAt = Timestamp::fromMicroseconds(1700000000000000);
        c.lastTransactionAt = Timestamp::fromMicroseconds(1700000500000000);
        return c;
    }

    // The scope's keys follow the account service, which these tests do without.
    void signIn(const QString& uid)
    {
        // Both places have to agree: the active store asks this user object, while the providers
        // go by the keys set next. The demo generation is passed through unchanged, so that only
        // the user differs.
        m_store->user.uid = uid;
        context().providers().setKeys({"store1", uid, context().providers().demoGeneration()});
    }

    // The id is taken from the path and handed to fromFirestore separately when read back.
    void seed(const CustomerModel& c) { m_store->seed("users/store1/customers/" + c.id, c.toFirestore()); }

    QList<CustomerModel> storedCustomers()
    {
        QList<CustomerModel> out;
        // Goes to the inner engine, not through the wrapper on which tests set failures and
        // delays, so the check is independent of them.
        const QuerySnapshot all = awaitTask(Database(m_store->cloud->inner()).collection("users/store1/customers").get());
        for (const DocumentSnapshot& d : all.docs())
            out.append(*CustomerModel::fromFirestore(d.id(), *d.data()));
        return out;
    }

    // The live list loaded and the rights settled, as when a cashier opens the sheet.
    void waitUntilReady(const AddCustomerModalModel& model)
    {
        // The QTRY_ macros run the event loop until the condition holds or the time is up. Changes
        // a test makes to the cloud's behaviour belong after this call, or they would hit the
        // loading instead of the save.
        auto customers = context().providers().watch<CustomersProvider>();
        QTRY_VERIFY(customers->hasValue());
        QTRY_VERIFY(model.hasRight());
    }

    // Returns the first match, or null if there is none. The pointer leads into the given list and
    // is good only while that list exists unchanged.
    static const CustomerModel* findByName(const QList<CustomerModel>& list, const QString& name)
    {
        for (const CustomerModel& c : list)
            if (c.name == name)
                return &c;
        return nullptr;
    }

private slots:
    // Runs before each test and before each data row, so every row starts with an empty customer
    // collection. signIn comes after start() because it needs the context.
    void init()
    {
        m_messenger.shown.clear();
        m_messenger.texts.clear();
        m_store = std::make_unique<LedgerStore>();
        m_store->start();
        signIn("owner1");
    }
    // Destroying the store runs pending events for ten rounds while its context still exists, so
    // that queued work can end first.
    void cleanup() { m_store.reset(); }

    // The amount is kept as text and its direction apart from it, in owes(). The form is ready at
    // once, without waiting for the live list or the rights.
    void startsEmptyForANewCustomer()
    {
        auto model = sheet();
        QVERIFY(!model->editMode());
        QCOMPARE(model->title(), QString("Add New Customer"));
        QCOMPARE(model->saveLabel(), QString("ADD CUSTOMER"));
        QCOMPARE(model->name(), QString());
        QCOMPARE(model->openingBalance(), QString("0"));
        QVERIFY(model->owes());
        QVERIFY(!model->busy());
        QCOMPARE(model->status(), ScreenModel::Status::Ready);
        QVERIFY(!model->saved());
    }

    // Saved on the demo engine, the guest shows up in the list the tills read.
    void demoSaveAppearsInTheList()
    {
        m_store->startDemo();
        auto customers = context().providers().watch<CustomersProvider>();
        QTRY_VERIFY(customers->hasValue());
        // Counted only after the list has loaded; the check further down is for exactly one more
        // than this.
        const qsizetype before = customers->value().size();
        auto model = sheet();
        // The spy is connected before submit(), so the close request cannot slip by unseen.
        QSignalSpy closed(model.get(), &AddCustomerModalModel::closeRequested);
        QVERIFY(model->canSave());
        model->setName("  Aarav Fresh ");
        model->setPhone("9123456780");
        model->setAddress("   ");
        model->setOpeningBalance("250");
        model->submit();
        QTRY_VERIFY(model->saved());
        QCOMPARE(model->status(), ScreenModel::Status::Ready);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(m_messenger.texts, QStringList{"Customer added successfully"});
        QCOMPARE(m_messenger.shown.first().tone, SnackBarTone::success);
        // The list may follow the save a little later, so this waits again although saved() is
        // already true.
        QTRY_COMPARE(customers->value().size(), before + 1);
        const CustomerModel* added = findByName(customers->value(), "Aarav Fresh");
        QVERIFY(added);
        QCOMPARE(added->phone, QString("9123456780"));
        QCOMPARE(added->balance, 250.0);
        // An address of blanks is stored as no address at all, not as an empty text.
        QVERIFY(!added->address);
        // Exact equality works because the fake clock stands still unless a test moves it.
        QCOMPARE(added->createdAt, m_store->clock.now());
    }

    // The length is taken after trimming: "  b  " has five characters but counts as one, and "Al"
    // just reaches the minimum of two. An empty message marks the name that is accepted.
    void nameCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "Name is required";
        QTest::newRow("blank") << "   " << "Name is required";
        QTest::newRow("one letter") << "A" << "Name must be at least 2 characters";
        QTest::newRow("one letter padded") << "  b  " << "Name must be at least 2 characters";
        QTest::newRow("two letters") << "Al" << "";
    }

    void nameCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        auto model = sheet();
        waitUntilReady(*model);
        model->setName(name);
        model->submit();
        // Read directly after submit(), without waiting: the name is checked before anything
        // asynchronous begins.
        QCOMPARE(model->nameError(), message);
        if (message.isEmpty()) {
            QTRY_VERIFY(model->saved());
            QCOMPARE(model->status(), ScreenModel::Status::Ready);
            QCOMPARE(storedCustomers().size(), 1);
        } else {
            // A refused name is shown at the field only. The sheet stays ready, nothing is sent to
            // the messenger and nothing is stored.
            QCOMPARE(model->status(), ScreenModel::Status::Ready);
            QVERIFY(!model->saved());
            QVERIFY(!model->busy());
            QVERIFY(m_messenger.texts.isEmpty());
            QVERIFY(storedCustomers().isEmpty());
        }
    }

    // The text gives the size and owes the sign: "250" becomes 250 when the customer owes and -250
    // as an advance. Text that is no number does not stop the save but counts as zero, and "12a"
    // is not read as 12.
    void openingBalance_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("owes");
        QTest::addColumn<double>("balance");
        QTest::newRow("owes") << "250" << true << 250.0;
        QTest::newRow("advance") << "250" << false << -250.0;
        QTest::newRow("decimals") << "99.50" << true << 99.5;
        QTest::newRow("empty") << "" << true << 0.0;
        QTest::newRow("lone point") << "." << true << 0.0;
        QTest::newRow("unreadable") << "12a" << false << 0.0;
    }

    void openingBalance()
    {
        QFETCH(QString, text);
        QFETCH(bool, owes);
        QFETCH(double, balance);
        auto model = sheet();
        waitUntilReady(*model);
        model->setName("Meena");
        model->setOpeningBalance(text);
        model->setOwes(owes);
        model->submit();
        QTRY_VERIFY(model->saved());
        QCOMPARE(model->status(), ScreenModel::Status::Ready);
        const QList<CustomerModel> stored = storedCustomers();
        QCOMPARE(stored.size(), 1);
        // The id is made during the save, so only its prefix can be checked; the full id is
        // printed if that fails.
        QVERIFY2(stored.first().id.startsWith("customer_"), qPrintable(stored.first().id));
        QCOMPARE(stored.first().balance, balance);
    }

    void refusedWithoutTheCreateRight()
    {
        StoreMember member = memberRecord(StoreRole::staff);
        member.permissionMode = PermissionMode::customOnly;
        // View and update are granted but not create, so the refusal can come only from the
        // missing action and not from a member without any rights.
        member.permissions = PermissionMap{{"/khata", {"view", "update"}}};
        // The record has to be in place before the member signs in; seed also writes the
        // store-list entry that belongs to it.
        m_store->seed("users/store1/members/member1", member.toFirestore());
        signIn("member1");
        auto model = sheet();
        auto rights = context().providers().watch<RoutePermissionProvider>(QStringLiteral("/khata"));
        // Without this wait a missing right could simply mean that the rights had not loaded yet,
        // and the checks below would pass for the wrong reason.
        QTRY_VERIFY(rights->value().resolved);
        QVERIFY(rights->value().canUpdate);
        QVERIFY(!model->hasRight());
        QVERIFY(!model->canSave());
        model->setName("Meena");
        model->submit();
        QCOMPARE(m_messenger.texts, QStringList{PermissionCenter::deniedActionMessage("/khata", PermissionAction::create)});
        // The expected text above comes from the same code that the model may use, so its wording
        // is checked here on its own.
        QVERIFY(m_messenger.texts.first().startsWith("You do not have permission"));
        QCOMPARE(model->status(), ScreenModel::Status::Ready);
        QVERIFY(!model->saved());
        QVERIFY(storedCustomers().isEmpty());
    }

    void editStartsFromTheCustomer()
    {
        CustomerModel existing = customer("c1", "Ravi", "9000000001", -150);
        existing.address = "Station Road";
        auto model = sheet(existing);
        QVERIFY(model->editMode());
        QCOMPARE(model->title(), QString("Edit Customer"));
        QCOMPARE(model->saveLabel(), QString("UPDATE CUSTOMER"));
        QCOMPARE(model->name(), QString("Ravi"));
        QCOMPARE(model->phone(), QString("9000000001"));
        QCOMPARE(model->address(), QString("Station Road"));
        // The signed balance is split for the form: -150 becomes "150.0" with owes() false. Zero
        // counts as owing, and a loaded amount shows a decimal where a new form has a plain "0".
        QCOMPARE(model->openingBalance(), QString("150.0"));
        QVERIFY(!model->owes());
        // Another customer replaces the whole form; the missing address has to clear "Station
        // Road" and not leave it standing.
        model->setCustomer(customer("c2", "Zero", "", 0));
        QCOMPARE(model->openingBalance(), QString("0.0"));
        QVERIFY(model->owes());
        QCOMPARE(model->address(), QString());
    }

    // Saving an edit unchanged keeps the advance, the creation and last-activity times, and
    // adds no customer.
    void editUpdatesAndDoesNotCreate()
    {
        const CustomerModel existing = customer("c1", "Ravi", "9000000001", -250);
        seed(existing);
        auto model = sheet(existing);
        waitUntilReady(*model);
        model->setName("Ravi Kumar");
        // Time passes between opening and saving, so updatedAt must come from the moment of the
        // save. The -250 has to survive its way through the unsigned text and back.
        m_store->clock.advance(1h);
        model->submit();
        QTRY_VERIFY(model->saved());
        QCOMPARE(model->status(), ScreenModel::Status::Ready);
        QCOMPARE(m_messenger.texts, QStringList{"Customer updated successfully"});
        const QList<CustomerModel> stored = storedCustomers();
        QCOMPARE(stored.size(), 1);
        const CustomerModel& saved = stored.first();
        QCOMPARE(saved.id, QString("c1"));
        QCOMPARE(saved.name, QString("Ravi Kumar"));
        QCOMPARE(saved.balance, -250.0);
        QCOMPARE(saved.createdAt, existing.createdAt);
        QCOMPARE(saved.lastTransactionAt, existing.lastTransactionAt);
        QCOMPARE(saved.updatedAt, std::optional<Timestamp>(m_store->clock.now()));
    }

    void demoEditChangesTheListedCustomer()
    {
        m_store->startDemo();
        auto customers = context().providers().watch<CustomersProvider>();
        QTRY_VERIFY(customers->hasValue());
        const qsizetype before = customers->value().size();
        // A copy, because the edit changes the list it comes from, and the old name and id are
        // needed afterwards.
        const CustomerModel first = customers->value().first();
        auto model = sheet(first);
        model->setName(first.name + " Edited");
        model->submit();
        QTRY_VERIFY(model->saved());
        QCOMPARE(model->status(), ScreenModel::Status::Ready);
        QTRY_VERIFY(findByName(customers->value(), first.name + " Edited"));
        QCOMPARE(customers->value().size(), before);
        // The same id and an unchanged count together show that the record was changed in place
        // and not added again under a new name.
        QCOMPARE(findByName(customers->value(), first.name + " Edited")->id, first.id);
    }

    // Phones are compared after trimming the ends, but blanks inside count: "98765 43210" does not
    // match "9876543210". An empty phone never clashes, although c2 has none either. An edit is
    // refused for moving to a taken phone, not for keeping one it already shared.
    void duplicatePhone_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("refused");
        QTest::newRow("new with a taken phone") << false << "9876543210" << true;
        QTest::newRow("new with the phone padded") << false << " 9876543210 " << true;
        QTest::newRow("new with a spaced phone") << false << "98765 43210" << false;
        QTest::newRow("new without a phone") << false << "" << false;
        QTest::newRow("edit to a taken phone") << true << "9876543210" << true;
        QTest::newRow("edit keeping its shared phone") << true << "9000000002" << false;
    }

    void duplicatePhone()
    {
        QFETCH(bool, editing);
        QFETCH(QString, phone);
        QFETCH(bool, refused);
        seed(customer("c1", "Meena", "9876543210", 0));
        seed(customer("c2", "Farhan", "", 0));
        // Edited below, sharing its phone with c4 from before.
        const CustomerModel edited = customer("c3", "Zoya", "9000000002", 0);
        seed(edited);
        seed(customer("c4", "Zoya Twin", "9000000002", 0));
        auto model = editing ? sheet(edited) : sheet();
        waitUntilReady(*model);
        model->setName("Guest");
        model->setPhone(phone);
        model->submit();
        if (refused) {
            // The store is asked, so the answer comes after the press.
            QTRY_COMPARE(m_messenger.texts, QStringList{"A guest with this phone number already exists"});
            QCOMPARE(m_messenger.shown.first().tone, SnackBarTone::warning);
            QCOMPARE(m_messenger.shown.first().duration, std::optional(std::chrono::milliseconds(4000)));
            QCOMPARE(model->status(), ScreenModel::Status::Ready);
            QVERIFY(!model->saved());
            QVERIFY(!model->busy());
            QCOMPARE(storedCustomers().size(), 4);
        } else {
            QTRY_VERIFY(model->saved());
            QCOMPARE(model->status(), ScreenModel::Status::Ready);
            // Four customers are seeded; a new one makes five, while an edit leaves four.
            QCOMPARE(storedCustomers().size(), editing ? 4 : 5);
        }
    }

    // During a demo the demo store is asked the same way.
    void aDemoGuestsPhoneIsTaken()
    {
        m_store->startDemo();
        auto customers = context().providers().watch<CustomersProvider>();
        QTRY_VERIFY(customers->hasValue() && !customers->value().isEmpty());
        // The last guest is chosen, so a check that looked only at the start of the list would
        // miss the match.
        const CustomerModel guest = customers->value().last();
        auto model = sheet();
        QTRY_VERIFY(model->hasRight());
        model->setName("Guest");
        model->setPhone(guest.phone);
        model->submit();
        QTRY_COMPARE(m_messenger.texts, QStringList{"A guest with this phone number already exists"});
        QVERIFY(!model->saved());
        // The demo holds 200 customers, and the refused save must not have added another.
        QCOMPARE(customers->value().size(), qsizetype(200));
    }

    // A failing save keeps the sheet open with every entry, says why, and can be tried again.
    void failedSaveKeepsTheForm()
    {
        auto model = sheet();
        waitUntilReady(*model);
        QSignalSpy closed(model.get(), &AddCustomerModalModel::closeRequested);
        model->setName("Meena");
        model->setPhone("9123456780");
        model->setOpeningBalance("75");
        model->setOwes(false);
        // Only the store's own document fails, not the customers. It is set after the sheet is
        // ready, so the failure hits the save and not the loading.
        m_store->cloud->failDocument = [](const QString& path) { return path == "users/store1"; };
        model->submit();
        QTRY_COMPARE(model->status(), ScreenModel::Status::Failed);
        const QString expected = "Failed to add customer: The service is currently unavailable.";
        QCOMPARE(model->errorText(), expected);
        QCOMPARE(m_messenger.texts, QStringList{expected});
        QCOMPARE(m_messenger.shown.first().tone, SnackBarTone::error);
        QCOMPARE(closed.size(), 0);
        QVERIFY(!model->busy());
        // A failed save must free the sheet again, or the second attempt below would be ignored.
        QVERIFY(model->canSave());
        QCOMPARE(model->name(), QString("Meena"));
        QCOMPARE(model->phone(), QString("9123456780"));
        QCOMPARE(model->openingBalance(), QString("75"));
        QVERIFY(!model->owes());
        QVERIFY(storedCustomers().isEmpty());

        m_store->cloud->failDocument = nullptr;
        // Nothing is typed in again. The stored -75 shows that both the amount and the advance
        // choice outlived the failure.
        model->submit();
        QTRY_VERIFY(model->saved());
        QCOMPARE(model->status(), ScreenModel::Status::Ready);
        QCOMPARE(storedCustomers().size(), 1);
        QCOMPARE(storedCustomers().first().balance, -75.0);
    }

    void secondPressWhileSavingDoesNothing()
    {
        auto model = sheet();
        waitUntilReady(*model);
        // The right's read before the write takes a second, so the save is still running.
        m_store->cloud->documentDelay = [](const QString&) { return std::optional(1000ms); };
        model->setName("Meena");
        model->submit();
        // The model has to be busy as soon as submit() returns; this is what makes the next two
        // presses count for nothing.
        QVERIFY(model->busy());
        QVERIFY(!model->canSave());
        QCOMPARE(model->status(), ScreenModel::Status::Loading);
        model->submit();
        model->submit();
        // Moves the fake clock and runs what has become due, so the delayed read ends without a
        // real second of waiting.
        m_store->advance(1s);
        QTRY_VERIFY(model->saved());
        QCOMPARE(model->status(), ScreenModel::Status::Ready);
        // A press that had been queued instead of dropped would get its delayed read here and
        // store a second customer, so the count is taken only after this step.
        m_store->advance(1s);
        QCOMPARE(storedCustomers().size(), 1);
        QCOMPARE(m_messenger.texts, QStringList{"Customer added successfully"});
    }
};

// The guiless main provides a QCoreApplication, enough for the event loop the waits rely on,
// without needing a display.
QTEST_GUILESS_MAIN(TestAddCustomerModalModel)
#include "tst_add_customer_modal_model.moc"
