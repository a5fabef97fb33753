/*
 * Runs the credit sheet, the payment sheet and the customer ledger's model over a seeded store,
 * with no QML involved. init makes the store, answers the cloud functions itself, starts the store
 * and signs in the owner. A test then seeds customer c1, makes a sheet or a ledger, waits until it
 * is ready and calls the methods the controls would call. The outcome is judged by the signals
 * sent, the texts shown, the calls recorded and the entries and balance in the store. Where
 * nothing may happen, a short wait lets a stray write show itself before the count.
 */
#include "features/khata/screens/customer_ledger_model.h"
#include "features/khata/screens/give_udhaar_model.h"
#include "features/khata/screens/record_payment_model.h"
#include "features/permissions/permission_test_store.h"
#include "ledger_store.h"
#include "core/config/remote_config_state.h"
#include "core/modules/service_set.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Keeps the snack bar texts in the order they came, so a test can ask for the whole list or the
// last one.
struct Said : SnackBarMessenger
{
    QStringList texts;
    void showSnackBar(const SnackBarMessage& message) override { texts.append(message.text); }
};

}  // namespace

// The credit and payment sheets and the customer's rights over the ledger store: the large
// credit question at 10,000 and not below, a payment above the balance refused, one payment
// for a double press, an allocated retry under the same collection id, "Full Amount" to the
// paisa, entries read in pages and counted in full, a payment link made without a call when the
// store has its UPI id, a chat that cannot open said so, and which control each right opens.
class TestLedgerSheets : public QObject
{
    Q_OBJECT

    std::unique_ptr<LedgerStore> m_store;
    // The sheets hold a pointer to this. They are locals of the test functions, so the member
    // outlives them.
    Said m_said;
    // The data of each collection call in order, refused ones included.
    QList<QVariantMap> m_collections;
    // While this is set, a collection call is recorded and then fails.
    bool m_refuseCollection = false;
    int m_linkCalls = 0;

    const ServiceSet& services() { return m_store->context->services(); }

    // The scope's keys follow the account service, which these tests do without.
    void signIn(const QString& uid)
    {
        // The store's user and the user in the keys must be the same, so they are changed
        // together. A model made afterwards works with this user's rights.
        m_store->user.uid = uid;
        m_store->context->providers().setKeys({"store1", uid, m_store->context->providers().demoGeneration()});
    }

    // Returns the customer it stored, because a sheet is opened on a customer as it stood at that
    // moment.
    CustomerModel seedCustomer(double balance)
    {
        CustomerModel customer;
        customer.id = "c1";
        customer.name = "Asha";
        customer.phone = "9876543210";
        customer.balance = balance;
        customer.createdAt = m_store->clock.now();
        m_store->seed("users/store1/customers/c1", customer.toFirestore());
        return customer;
    }

    // Counts what is stored at the time of the call and does not wait, so callers first wait for
    // the sheet to close or for a short while.
    int entriesOf(const QString& type)
    {
        int count = 0;
        const QuerySnapshot all =
            awaitTask(Database(m_store->cloud->inner()).collection("users/store1/transactions").get());
        // Each comparison yields true or false and so adds 1 or 0.
        for (const DocumentSnapshot& entry : all.docs())
            count += entry.data()->value("customerId") == "c1" && entry.data()->value("type") == type;
        return count;
    }

    // Reads the stored document and not the sheet's copy of the customer, so c1 has to be seeded
    // first.
    double balance() { return m_store->stored("users/store1/customers/c1")->value("balance").toDouble(); }

    template <typename Sheet>
    std::unique_ptr<Sheet> sheet(const CustomerModel& customer)
    {
        auto model = std::make_unique<Sheet>(services(), customer);
        model->setMessenger(&m_said);
        // The rights arrive through the event loop. A sheet used before they are resolved would be
        // tested on its waiting state and not on what it does.
        QTest::qWaitFor([&] { return model->rights().resolved; }, 5000);
        return model;
    }

private slots:
    void init()
    {
        m_store = std::make_unique<LedgerStore>();
        // Qt Test runs all functions on one object, so what an earlier test left in these members
        // has to be cleared.
        m_said.texts.clear();
        m_collections.clear();
        m_refuseCollection = false;
        m_linkCalls = 0;
        // The answers are in place before the store starts. An exception thrown in here reaches
        // the caller where it awaits the task, just as a failed call would.
        m_store->functions = [this](const QString& name, const QVariantMap& data) -> QCoro::Task<QVariantMap> {
            // One bill with 350 remaining gives the payment sheet a second choice beside the
            // general payment.
            if (name == "getLoyaltyCreditBills")
                co_return QVariantMap{{"success", true},
                                      {"bills", QVariantList{QVariantMap{{"id", "bill_7"}, {"billNumber", 7}, {"remaining", 350.0}}}}};
            if (name == "createPaymentLink") {
                // Counted before the throw, so the number is that of attempts and not of
                // successes.
                ++m_linkCalls;
                throw std::runtime_error("Network is unreachable");
            }
            // A function with another name is taken as a collection. It is recorded before it may
            // be refused, so that a failed attempt can be compared with its retry.
            m_collections.append(data);
            if (m_refuseCollection)
                throw std::runtime_error("network down");
            co_return QVariantMap{{"success", true}};
        };
        m_store->start();
        signIn("owner1");
    }
    void cleanup() { m_store.reset(); }

    void largeCreditAsksFirst_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("asked");
        QTest::newRow("10,000 asks") << "10000" << true;
        QTest::newRow("9,999.99 does not") << "9999.99" << false;
    }
    void largeCreditAsksFirst()
    {
        QFETCH(QString, amount);
        QFETCH(bool, asked);
        auto credit = sheet<GiveUdhaarModel>(seedCustomer(500));
        credit->setAmountText(amount);
        // The spies are attached before give, because the question is expected within that call
        // and is checked without waiting.
        QSignalSpy question(credit.get(), &GiveUdhaarModel::largeCreditAsked);
        QSignalSpy closed(credit.get(), &GiveUdhaarModel::closeRequested);
        credit->give();
        QCOMPARE(question.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(question.first().first().toString(),
                     QString("You are about to give ₹10000 credit to Asha.\n\nAre you sure?"));
            // A booking made too early would show within this wait. Nothing may be stored until
            // confirmLarge.
            QTest::qWait(20);
            QCOMPARE(entriesOf("purchase"), 0);
            credit->confirmLarge();
        }
        // With or without the question, both rows end alike: the sheet closes once and one
        // purchase is stored.
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(entriesOf("purchase"), 1);
        // 500 and 10000 make 10500; 500 and 9999.99 make 10499.99. QCOMPARE allows for the
        // rounding of doubles.
        QCOMPARE(balance(), 500 + amount.toDouble());
    }

    void aPaymentAboveTheBalanceIsRefused()
    {
        auto payment = sheet<RecordPaymentModel>(seedCustomer(500));
        // One paisa more than is owed, the smallest amount that has to be refused.
        payment->setAmountText("500.01");
        payment->record();
        QCOMPARE(m_said.texts, QStringList{"Amount exceeds guest balance"});
        QTest::qWait(20);
        QCOMPARE(entriesOf("payment"), 0);
        QCOMPARE(balance(), 500.0);
    }

    void aDoublePressBooksOnePayment()
    {
        auto payment = sheet<RecordPaymentModel>(seedCustomer(500));
        QSignalSpy closed(payment.get(), &RecordPaymentModel::closeRequested);
        payment->setAmountText("200");
        payment->record();
        // The event loop does not run between the two calls, so the first must mark the sheet busy
        // before it returns.
        payment->record();
        QTRY_COMPARE(closed.size(), 1);
        // The sheet has closed, but a second booking could still be on its way. It would leave 100
        // and two entries in place of 300 and one.
        QTest::qWait(20);
        QCOMPARE(entriesOf("payment"), 1);
        QCOMPARE(balance(), 300.0);
        QCOMPARE(m_said.texts.last(), QString("Payment of ₹200 recorded"));
    }

    void anAllocatedRetryKeepsItsCollectionId()
    {
        auto payment = sheet<RecordPaymentModel>(seedCustomer(500));
        // The bills come from a cloud function, and the choice below needs them in the list.
        QTRY_COMPARE(payment->billsState(), RecordPaymentModel::BillsState::Ready);
        QCOMPARE(payment->billLabels(),
                 (QStringList{"General Khata payment (no loyalty allocation)", "Bill #7 - ₹350 remaining"}));
        // Index 0 is the general payment, so 1 is the first bill. Choosing it fills in what
        // remains on that bill, 350.00.
        payment->chooseBill(1);
        QCOMPARE(payment->amountText(), QString("350.00"));
        m_refuseCollection = true;
        payment->record();
        QTRY_COMPARE(m_collections.size(), 1);
        // The attempt is recorded before it fails. Pressing again while the sheet is still busy
        // would count as a double press and be ignored.
        QTRY_VERIFY(!payment->busy());
        QVERIFY2(m_said.texts.last().startsWith("Failed to record payment: "), qPrintable(m_said.texts.last()));
        m_refuseCollection = false;
        payment->record();
        QTRY_COMPARE(m_collections.size(), 2);
        // The same id on both calls marks the retry as the same collection and not a new payment.
        QCOMPARE(m_collections.at(1).value("collectionId"), m_collections.at(0).value("collectionId"));
        // Two missing ids would also be equal, so the id itself has to be checked as well.
        QVERIFY(m_collections.at(0).value("collectionId").toString().startsWith("collection_"));
        QCOMPARE(m_collections.at(1).value("billId").toString(), QString("bill_7"));
    }

    void fullAmountIsTheExactBalance()
    {
        auto payment = sheet<RecordPaymentModel>(seedCustomer(1000.6));
        payment->fullAmount();
        // Two decimals keep the 60 paise: 1000 would leave 0.60 owed, and 1001 would be more than
        // the balance.
        QCOMPARE(payment->amountText(), QString("1000.60"));
        QCOMPARE(payment->newBalanceText(), QString("₹0"));
        QVERIFY(!payment->newBalanceOwed());
    }

    // Money paid ahead reads as an advance on the page and the panel, not as a debt or nothing.
    void anAdvanceReadsAsSuch()
    {
        seedCustomer(-300);
        CustomerLedgerModel ledger(services(), "c1");
        QTRY_COMPARE(ledger.status(), ScreenModel::Status::Ready);
        QCOMPARE(ledger.dueText(), QString("Advance ₹300"));
        QVERIFY(!ledger.owes());
    }

    void entriesLoadInPagesAndAreCountedAll()
    {
        // 130 entries of 10 make 1300, so the balance agrees with its entries.
        seedCustomer(1300);
        for (int i = 0; i < 130; ++i) {
            TransactionModel entry;
            entry.customerId = "c1";
            entry.type = TransactionType::purchase;
            entry.amount = 10;
            // Each entry is one minute, 60,000,000 microseconds, older than the one before, so no
            // two share a time and t000 is the newest.
            entry.createdAt = Timestamp::fromMicroseconds(1797304564000000 - qint64(i) * 60000000);
            m_store->seed(QStringLiteral("users/store1/transactions/t%1").arg(i, 3, 10, QLatin1Char('0')), entry.toFirestore());
        }
        CustomerLedgerModel ledger(services(), "c1");
        QTRY_COMPARE(ledger.entryRows().size(), 100);
        // The 80 are the 130 stored entries less the 50 in firstEntries. Counting only the 100
        // loaded so far would give 50.
        QTRY_COMPARE(ledger.moreText(), QString("80 more transactions not shown"));
        QVERIFY(ledger.canLoadMore());
        // The second page brings the last 30. The text stays the same afterwards, because it had
        // counted them already.
        ledger.loadMore();
        QTRY_COMPARE(ledger.entryRows().size(), 130);
        QVERIFY(!ledger.canLoadMore());
        QCOMPARE(ledger.moreText(), QString("80 more transactions not shown"));
        QCOMPARE(ledger.firstEntries()->rowCount(), 50);
    }

    void aFailedLinkCallSaysItsOwnError()
    {
        seedCustomer(450);
        CustomerLedgerModel ledger(services(), "c1");
        QTRY_COMPARE(ledger.status(), ScreenModel::Status::Ready);
        QSignalSpy said(&ledger, &ScreenModel::message);
        ledger.sendPaymentLink();
        // Two messages are due, the progress text and then the outcome, so waiting for the first
        // alone would be too early.
        QTRY_COMPARE(said.size(), 2);
        QCOMPARE(said.at(0).at(0).toString(), QString("Creating payment link..."));
        // The error's own text is shown with nothing in front of it, whereas the payment sheet
        // puts "Failed to record payment: " before its errors.
        QCOMPARE(said.at(1).at(0).toString(), QString("Network is unreachable"));
        // One call means that the failed attempt was not repeated on its own.
        QCOMPARE(m_linkCalls, 1);
    }

    // This store has no program to open links with: the page's reminder and the panel's chat
    // both say that WhatsApp could not be opened.
    void aChatThatCannotOpenSaysSo_data()
    {
        QTest::addColumn<bool>("panel");
        QTest::newRow("the page's reminder") << false;
        QTest::newRow("the panel's WhatsApp") << true;
    }
    void aChatThatCannotOpenSaysSo()
    {
        QFETCH(bool, panel);
        seedCustomer(450);
        CustomerLedgerModel ledger(services(), "c1");
        QTRY_COMPARE(ledger.status(), ScreenModel::Status::Ready);
        QSignalSpy said(&ledger, &ScreenModel::message);
        if (panel)
            ledger.openWhatsApp();
        else
            ledger.sendReminder();
        QTRY_COMPARE(said.size(), 1);
        QCOMPARE(said.at(0).at(0).toString(), CustomerLedgerModel::noWhatsApp);
    }

    // With the store's UPI id the link is made on the device: no call goes out for it.
    void aStoreUpiIdMakesTheLinkWithoutACall()
    {
        seedCustomer(450);
        // The id is set before the ledger is made, so it is there by the time the link is asked
        // for.
        m_store->context->services().get<RemoteConfigState>().storeUpiId = QStringLiteral("tea.stall@okaxis");
        CustomerLedgerModel ledger(services(), "c1");
        QTRY_COMPARE(ledger.status(), ScreenModel::Status::Ready);
        QSignalSpy said(&ledger, &ScreenModel::message);
        ledger.sendPaymentLink();
        QTRY_COMPARE(said.size(), 2);
        // The link went on to be shared, which this store has nothing for.
        QCOMPARE(said.at(1).at(0).toString(), QString("This system has no share sheet and no clipboard"));
        // The message above comes from sharing, so the link had been made by then; the count shows
        // that the cloud function was not tried first.
        QCOMPARE(m_linkCalls, 0);
    }

    void eachControlFollowsItsRight_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("opens");
        const QStringList all{"view", "create", "update", "delete"};
        QTest::newRow("credit with create") << all << "credit" << true;
        QTest::newRow("credit without create") << QStringList{"view", "update", "delete"} << "credit" << false;
        QTest::newRow("payment with update") << all << "payment" << true;
        // Create alone does not allow a payment, as on the page: a payment goes by the update
        // right.
        QTest::newRow("payment without update") << QStringList{"view", "create"} << "payment" << false;
        QTest::newRow("edit with update") << QStringList{"view", "update"} << "edit" << true;
        QTest::newRow("edit without update") << QStringList{"view", "create"} << "edit" << false;
        QTest::newRow("delete with delete") << all << "delete" << true;
        QTest::newRow("delete without delete") << QStringList{"view", "create", "update"} << "delete" << false;
    }
    void eachControlFollowsItsRight()
    {
        QFETCH(QStringList, actions);
        QFETCH(QString, control);
        QFETCH(bool, opens);
        seedCustomer(500);
        StoreMember member = memberRecord(StoreRole::staff);
        member.permissionMode = PermissionMode::customOnly;
        // The map names only "/khata", so the rights come from the row's list.
        member.permissions = PermissionMap{{"/khata", actions}};
        m_store->seed("users/store1/members/member1", member.toFirestore());
        // init signed in the owner. The member has to take over before the ledger is made, and
        // under the id of the document seeded above.
        signIn("member1");

        CustomerLedgerModel ledger(services(), "c1");
        QTRY_COMPARE(ledger.status(), ScreenModel::Status::Ready);
        QTRY_VERIFY(ledger.resolved());
        QCOMPARE(ledger.canCreate(), actions.contains("create"));
        QCOMPARE(ledger.canUpdate(), actions.contains("update"));
        QCOMPARE(ledger.canDelete(), actions.contains("delete"));
        // The spies are attached once the ledger has settled, so messages from loading are not
        // counted.
        QSignalSpy requested(&ledger, &CustomerLedgerModel::sheetRequested);
        QSignalSpy said(&ledger, &ScreenModel::message);
        // The words are those of the table's control column; what is none of the first three is
        // taken as delete.
        if (control == "credit")
            ledger.giveCredit();
        else if (control == "payment")
            ledger.receivePayment();
        else if (control == "edit")
            ledger.edit();
        else
            ledger.askDelete();
        QCOMPARE(requested.size(), opens ? 1 : 0);
        // A refusal is told with exactly one message, and a sheet that opens comes without one.
        QCOMPARE(said.size(), opens ? 0 : 1);
        // A refused request leaves the spy empty, so its first signal may be read only when one
        // was expected. Its argument is the same word as the control.
        if (opens)
            QCOMPARE(requested.first().first().toString(), control);
    }
};

// Models, signals and the store are all these tests touch, so they run without a GUI.
QTEST_GUILESS_MAIN(TestLedgerSheets)
#include "tst_ledger_sheets.moc"
