/*
 * Checks how bills and expenses are filtered, exported and entered, by driving the screen models
 * and providers of one app context against a fake store and a fake clock. Each test gets a fresh
 * context from init(), signed in as the store's owner, and records put in through the seed
 * functions reach the lists by way of the providers. The models answer in the event loop, so
 * results are mostly awaited with QTRY macros, and messages are read from a shared recording
 * messenger. One test builds its own context on an engine with delayed queries, to catch an export
 * half way.
 */
#include "app/app_context_parts.h"
#include "features/billing/models/bills_filter.h"
#include "features/billing/providers/bills_filter_provider.h"
#include "features/billing/screens/add_expense_popup_model.h"
#include "features/billing/screens/bill_export_dialog_model.h"
#include "features/billing/screens/payment_filter_model.h"
#include "features/permissions/permission_test_store.h"
#include "core/async/delay.h"
#include "support/fake_files.h"
#include "support/forwarding_engine.h"
#include "support/recording_messenger.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"

#include <QDir>
#include <QTest>

namespace {

// Both paths end in a slash, because a document's id is appended straight to them.
const QString billsPath = QStringLiteral("users/store1/bills/");
const QString expenses = QStringLiteral("users/store1/expenses/");

// Builds a moment of 2026 in the machine's local time zone, noon unless told otherwise. Day
// filters and expected date strings are local as well, so the tests hold in whatever zone they
// run.
Timestamp billAt(int month, int day, int hour = 12, int minute = 0)
{
    return Timestamp::fromDateTime(QDateTime(QDate(2026, month, day), QTime(hour, minute)));
}

// Makes a bill of 100 whose id comes from its number: 1001 becomes "bill_1001". A missing guest
// and an empty one are different inputs, and both are used below.
BillModel bill(qint64 number, Timestamp createdAt, std::optional<QString> guest = std::nullopt,
               PaymentMethod method = PaymentMethod::cash)
{
    BillModel b;
    b.id = QStringLiteral("bill_%1").arg(number);
    b.billNumber = number;
    b.total = 100;
    b.paymentMethod = method;
    b.customerName = std::move(guest);
    b.createdAt = createdAt;
    // The day is taken after conversion to local time, so that it agrees with the calendar day
    // given to billAt() even near midnight.
    b.date = createdAt.toDateTime().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return b;
}

// Sets neither a date nor a payment method; both stay as the model has them by default.
ExpenseModel expense(const QString& id, ExpenseCategory category, std::optional<QString> description, Timestamp createdAt)
{
    ExpenseModel e;
    e.id = id;
    e.amount = 50;
    e.category = category;
    e.description = std::move(description);
    e.createdAt = createdAt;
    return e;
}

// One chosen day, as the history's picker gives it: both ends at that day's midnight.
DateRange day(int month, int dayOfMonth)
{
    // The end is not the last moment of the day, so a filter that compared with it literally would
    // keep only bills made exactly at midnight.
    const QDateTime midnight(QDate(2026, month, dayOfMonth), QTime(0, 0));
    return {midnight, midnight};
}

// Keeps the list's order, so comparing the numbers checks the sorting along with the selection.
QList<qint64> numbersOf(const QList<BillModel>& list)
{
    QList<qint64> numbers;
    for (const BillModel& b : list)
        numbers << b.billNumber;
    return numbers;
}

// Queries that wait a second of the fake clock, as a store across a slow link answers.
class SlowReadsEngine final : public ForwardingEngine
{
public:
    // The clock is held by reference here and must outlive the engine.
    explicit SlowReadsEngine(FakeClock& clock) : ForwardingEngine(clock), m_clock(clock) {}

    QCoro::Task<QuerySnapshot> getQuery(QuerySpec spec, Source source) override
    {
        // Nothing is asked of the store until the fake clock has moved on by a second, so a test
        // decides how long a read stays pending. The spec is taken by value and therefore lives in
        // the coroutine across this wait.
        co_await delay(std::chrono::seconds(1), m_clock);
        co_return co_await ForwardingEngine::getQuery(std::move(spec), source);
    }

private:
    FakeClock& m_clock;
};

}  // namespace

// Lets a filter be a column of a test table, for addColumn and QFETCH. The macro specialises a
// template and has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(BillsFilter)

// The bill history's filter and its two complete lists, the export dialog with the payment
// drop-down, and the expense popup, over "users/store1" owned by "owner1".
class TestBillHistory : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryDocumentsFolder> m_documents;
    // Is given a bare pointer to the documents folder, so it is declared after the folder and has
    // to go before it.
    std::unique_ptr<PermissionTestStore> m_store;
    RecordingMessenger m_messenger;

    AppContext& context() { return m_store->context(); }
    void seed(const BillModel& b) { m_store->seed(billsPath + b.id, b.toFirestore()); }
    // Lists the export folder's files. A folder that does not exist yet gives an empty list, so
    // this can be asked before the first export.
    QStringList exportedFiles()
    {
        return QDir(m_documents->path() + "/Quelmo Direvoridav_Exports").entryList(QDir::Files);
    }

private slots:
    // Qt Test runs this before each test function and before each row of a data table, so rows
    // share no stored documents.
    void init()
    {
        m_documents = std::make_unique<TemporaryDocumentsFolder>();
        m_store = std::make_unique<PermissionTestStore>(DeploymentSettings::load({}), m_documents.get());
        // "Now" is 20 March 2026, 15:00 local. The export ranges and the popup's default date are
        // reckoned from it, and the expected values below depend on it.
        m_store->clock().set(billAt(3, 20, 15));
        m_store->openStore1AsOwner();
        // The messenger is a plain member and survives from test to test, unlike the store, so its
        // records are emptied by hand.
        m_messenger.shown.clear();
        m_messenger.texts.clear();
    }
    void cleanup()
    {
        // The store goes first, while the folder it points to still exists.
        m_store.reset();
        m_documents.reset();
    }

    void narrowing_data()
    {
        QTest::addColumn<QList<BillModel>>("list");
        QTest::addColumn<BillsFilter>("filter");
        QTest::addColumn<QList<qint64>>("kept");
        QList<BillModel> numbered;
        // The minute is the list's size so far, so 99 is made at 10:00, 100 at 10:01 and so on up
        // to 10 at 10:07. The input runs from oldest to newest, while the result is expected
        // newest first.
        for (qint64 number : {99, 100, 1000, 1005, 1009, 1010, 2100, 10})
            numbered << bill(number, billAt(3, 1, 10, int(numbered.size())));
        BillsFilter search;
        // The number is searched as text with its prefix: "inv-1005" contains "inv-100", but
        // "inv-1010" and "inv-2100" do not.
        search.searchQuery = "inv-100";
        QTest::newRow("inv-100 finds 100 and 1000 to 1009")
            << numbered << search << QList<qint64>{1009, 1005, 1000, 100};

        BillsFilter walk;
        // An absent name and an empty one both count as no name, so bills 1 and 3 match and Gita's
        // does not.
        walk.searchQuery = "walk";
        QTest::newRow("walk finds bills without a name")
            << QList<BillModel>{bill(1, billAt(3, 1)), bill(2, billAt(3, 2), "Gita"), bill(3, billAt(3, 3), "")} << walk
            << QList<qint64>{3, 1};
        BillsFilter guest;
        guest.searchQuery = "GIT";
        QTest::newRow("a guest's name in any case")
            << QList<BillModel>{bill(1, billAt(3, 1)), bill(2, billAt(3, 2), "Gita")} << guest << QList<qint64>{2};

        BillsFilter oneDay;
        // Bills at 23:59 on the 9th and 00:00 on the 11th fall out; those at 00:00 and 23:59 on
        // the 10th stay.
        oneDay.dateRange = day(3, 10);
        QTest::newRow("one day from its first midnight to its end, not the next midnight")
            << QList<BillModel>{bill(1, billAt(3, 9, 23, 59)), bill(2, billAt(3, 10, 0, 0)), bill(3, billAt(3, 10, 23, 59)),
                                bill(4, billAt(3, 11, 0, 0))}
            << oneDay << QList<qint64>{3, 2};

        // The bill's own method is cash although 40 of its 100 were paid by UPI. The filter goes
        // by that one field and not by the parts, so the bill appears under Cash alone.
        BillModel split = bill(7, billAt(3, 5), std::nullopt, PaymentMethod::cash);
        split.paymentSplits = QList<PaymentSplit>{{PaymentMethod::cash, 60, {}}, {PaymentMethod::upi, 40, {}}};
        BillsFilter byUpi;
        byUpi.paymentMethod = PaymentMethod::upi;
        BillsFilter byCash;
        byCash.paymentMethod = PaymentMethod::cash;
        const QList<BillModel> splitList{split, bill(8, billAt(3, 6), std::nullopt, PaymentMethod::upi)};
        QTest::newRow("a split bill by its own method: not under UPI") << splitList << byUpi << QList<qint64>{8};
        QTest::newRow("a split bill by its own method: under Cash") << splitList << byCash << QList<qint64>{7};
    }
    void narrowing()
    {
        QFETCH(QList<BillModel>, list);
        QFETCH(BillsFilter, filter);
        QFETCH(QList<qint64>, kept);
        // The whole list is compared, so a wrong order fails as well as a wrong selection.
        QCOMPARE(numbersOf(filter.narrow(list)), kept);
    }

    void expenseNarrowing()
    {
        const QList<ExpenseModel> list{expense("e1", ExpenseCategory::purchase, std::nullopt, billAt(3, 1)),
                                       expense("e2", ExpenseCategory::rent, QStringLiteral("March rent"), billAt(3, 2)),
                                       expense("e3", ExpenseCategory::other, QStringLiteral("Gas refill"), billAt(3, 3))};
        BillsFilter filter;
        // The first expense has no description, so this match has to come from its category.
        filter.searchQuery = "inventory";
        QCOMPARE(filter.narrow(list).size(), 1);
        QCOMPARE(filter.narrow(list).first().id, QString("e1"));
        filter.searchQuery = "rent";
        QCOMPARE(filter.narrow(list).first().id, QString("e2"));
        // The search is emptied first, so that the empty result below is due to the payment method
        // alone. No expense here was given UPI.
        filter.searchQuery.clear();
        filter.paymentMethod = PaymentMethod::upi;
        QVERIFY(filter.narrow(list).isEmpty());
    }

    void copyWith()
    {
        BillsFilter filter;
        QCOMPARE(filter.pageSize, 10);
        // A set of changes starts with nothing given, and only the fields filled in here replace
        // those of the filter.
        BillsFilter::Changes set;
        set.searchQuery = "tea";
        set.dateRange = day(3, 10);
        set.paymentMethod = PaymentMethod::upi;
        set.recordType = RecordType::bills;
        set.page = 3;
        filter = filter.copyWith(set);
        QCOMPARE(filter.searchQuery, QString("tea"));
        QCOMPARE(filter.page, 3);
        QCOMPARE(filter.recordType, RecordType::bills);

        // A clear flag wins over a value given with it; what is not given stays.
        BillsFilter::Changes clear;
        // The filter still holds the UPI method, the day and page 3 from above, so this checks
        // both what is removed and what survives.
        clear.paymentMethod = PaymentMethod::cash;
        clear.clearPaymentMethod = true;
        clear.clearDateRange = true;
        const BillsFilter cleared = filter.copyWith(clear);
        QVERIFY(!cleared.paymentMethod);
        QVERIFY(!cleared.dateRange);
        QCOMPARE(cleared.searchQuery, QString("tea"));
        QCOMPARE(cleared.page, 3);
        QCOMPARE(cleared.pageSize, 10);
    }

    // The payment drop-down, as every control but the page one, takes the history back to page 1.
    void paymentFilterReturnsToTheFirstPage()
    {
        const auto filter = context().providers().watch<BillsFilterProvider>();
        BillsFilter::Changes page3;
        page3.page = 3;
        // A change that names only the page keeps it; the changes made by the drop-down further
        // down do not.
        filter->change(page3);
        QCOMPARE(filter->value().page, 3);
        // Built on the same context's services, so it reads and changes the filter watched above.
        PaymentFilterModel dropDown(context().services());
        QCOMPARE(PaymentFilterModel::choices(), (QStringList{"All Payments", "💵 Cash", "📱 UPI", "📒 Credit"}));
        QCOMPARE(dropDown.currentIndex(), 0);
        // Entry 0 stands for no payment filter, so the methods begin at 1, with cash.
        dropDown.choose(1);
        QCOMPARE(filter->value().paymentMethod, std::optional<PaymentMethod>(PaymentMethod::cash));
        QCOMPARE(filter->value().page, 1);
        QCOMPARE(dropDown.currentIndex(), 1);
        // Page 3 is set again, since otherwise the page would already be 1 and choosing "All
        // Payments" would prove nothing.
        filter->change(page3);
        dropDown.choose(0);
        QVERIFY(!filter->value().paymentMethod);
        QCOMPARE(filter->value().page, 1);
    }

    void resetOnADemoGenerationChange()
    {
        const auto filter = context().providers().watch<BillsFilterProvider>();
        BillsFilter::Changes search;
        search.searchQuery = "tea";
        filter->change(search);
        QCOMPARE(filter->value().searchQuery, QString("tea"));
        // The filter is not touched directly: the new generation alone must bring it back to its
        // defaults. The reset is awaited, as it need not be finished when this call returns.
        context().providers().advanceDemoGeneration();
        QTRY_COMPARE(filter->value(), BillsFilter());
    }

    // 200 bills, more than one poll holds: a search still finds the 150th-newest, and a range
    // keeps every bill of its days.
    void completeListsReachOlderBills()
    {
        // The step is 600,000,000 microseconds, or ten minutes, so a higher number is always a
        // newer bill. The newest is 1199, which leaves 149 bills newer than 1050 and makes that
        // one the 150th.
        for (int i = 0; i < 200; ++i)
            seed(bill(1000 + i, Timestamp::fromMicroseconds(billAt(1, 1).microsecondsSinceEpoch() + qint64(i) * 600'000'000)));
        const auto filter = context().providers().watch<BillsFilterProvider>();
        const auto list = context().providers().watch<FilteredBillsProvider>();
        // Loading must have ended as well, so the count is not taken from a value that is still
        // being replaced.
        QTRY_VERIFY(list->hasValue() && !list->isLoading());
        QCOMPARE(list->value().size(), 200);
        BillsFilter::Changes search;
        search.searchQuery = "inv-1050";
        filter->change(search);
        QTRY_COMPARE(numbersOf(list->value()), QList<qint64>{1050});

        // A new bill joins through the store's stream.
        BillsFilter::Changes all;
        // An empty query that is given counts as a change and lifts the search. Leaving the field
        // out would keep the old one.
        all.searchQuery = QString();
        filter->change(all);
        QTRY_COMPARE(list->value().size(), 200);
        seed(bill(1200, billAt(3, 20)));
        // The fake clock stands still unless moved, so five seconds are let pass before the new
        // bill is awaited.
        m_store->clock().advance(std::chrono::seconds(5));
        QTRY_COMPARE(list->value().size(), 201);
        // The January bills are all older than 20 March, so the new one has to head the list.
        QCOMPARE(list->value().first().billNumber, qint64(1200));
    }

    void expenseListFollowsTheFilter()
    {
        m_store->seed(expenses + "e1", expense("e1", ExpenseCategory::purchase, std::nullopt, billAt(3, 1)).toFirestore());
        m_store->seed(expenses + "e2", expense("e2", ExpenseCategory::rent, QString("Rent"), billAt(3, 2)).toFirestore());
        const auto filter = context().providers().watch<BillsFilterProvider>();
        const auto list = context().providers().watch<FilteredExpensesProvider>();
        QTRY_COMPARE(list->value().size(), 2);
        BillsFilter::Changes days;
        // Only 1 March is chosen, so the rent of 2 March drops out. The bills' filter steers the
        // expense list too.
        days.dateRange = day(3, 1);
        filter->change(days);
        QTRY_COMPARE(list->value().size(), 1);
        QCOMPARE(list->value().first().id, QString("e1"));
    }

    void exportRangesAndFormats()
    {
        BillExportDialogModel dialog(context().services());
        dialog.open();
        QCOMPARE(BillExportDialogModel::rangeLabels(),
                 (QStringList{"Today", "Last 7 days", "Last 30 days", "Last 90 days", "This month", "Last month",
                              "All time"}));
        QCOMPARE(BillExportDialogModel::formatLabels(), (QStringList{"CSV", "JSON"}));
        // Index 2 is "Last 30 days" and format 0 is CSV, the choices a newly opened dialog offers.
        QCOMPARE(dialog.rangeIndex(), 2);
        QCOMPARE(dialog.formatIndex(), 0);
        QCOMPARE(dialog.formatDescription(), QString("Spreadsheet format for Excel/Sheets"));
        dialog.setFormatIndex(1);
        dialog.setRangeIndex(0);
        QCOMPARE(dialog.formatDescription(), QString("Raw data backup"));
        dialog.dismiss();
        dialog.open();   // each opening starts again
        QCOMPARE(dialog.rangeIndex(), 2);
        QCOMPARE(dialog.formatIndex(), 0);
    }

    void exportTodayWithoutASale()
    {
        // The only bill is from the day before the clock's "now", so the store is not empty but
        // the range "Today" is.
        seed(bill(1001, billAt(3, 19)));
        BillExportDialogModel dialog(context().services());
        dialog.setMessenger(&m_messenger);
        dialog.open();
        dialog.setRangeIndex(0);
        dialog.startExport();
        // Holds as soon as startExport() returns, before the event loop has run.
        QVERIFY(dialog.exporting());
        // Finding nothing also closes the dialog; the error goes to the messenger and no file is
        // made.
        QTRY_VERIFY(!dialog.isOpen());
        QCOMPARE(m_messenger.texts, QStringList{"❌ No bills found in the selected date range"});
        QCOMPARE(m_messenger.shown.first().tone, SnackBarTone::error);
        QVERIFY(exportedFiles().isEmpty());
    }

    void exportWritesEveryBillOfThePeriod()
    {
        seed(bill(1001, billAt(3, 19)));
        seed(bill(1002, billAt(3, 20, 9)));
        seed(bill(1003, billAt(1, 2)));   // older than 30 days
        BillExportDialogModel dialog(context().services());
        dialog.setMessenger(&m_messenger);
        dialog.open();
        // Runs with the opening defaults, 30 days and CSV. The bill of 2 January is 77 days old
        // and stays out, which leaves two.
        dialog.startExport();
        QTRY_VERIFY(!dialog.isOpen());
        QCOMPARE(exportedFiles().size(), 1);
        // The file's name is read back from the folder, because only its beginning is fixed here.
        const QString path = m_documents->path() + "/Quelmo Direvoridav_Exports/" + exportedFiles().first();
        QCOMPARE(m_messenger.texts, QStringList{"✅ Exported 2 bills to " + path});
        QCOMPARE(m_messenger.shown.first().tone, SnackBarTone::standard);
        // The range's label goes into the name with underscores for its spaces.
        QVERIFY(exportedFiles().first().startsWith("bills_Last_30_days_"));
    }

    // Dismissed while its bills are still being read: the export ends and writes its file,
    // and nothing is shown.
    void dismissedDuringAnExport()
    {
        // The shared store answers without this delay, so the test builds a context of its own.
        // Clock, key-value store and engine are declared before it and so outlive it.
        FakeClock clock{billAt(3, 20, 15)};
        MemoryKeyValueStore device;
        auto engine = std::make_shared<SlowReadsEngine>(clock);
        AppContext::Parts parts{clock, device, DeploymentSettings::load({}), engine};
        parts.documents = m_documents.get();
        AppContext slow(std::move(parts));
        FakeSignedInUser owner;
        owner.uid = QStringLiteral("owner1");
        slow.activeStore().setSignedInUserSource(&owner);
        slow.activeStore().setChosenStoreId(QStringLiteral("store1"));
        awaitTask(slow.offlineStorage().initialize());
        // Only queries are slowed by the engine, so writing the bill needs no step of the clock.
        awaitTask(Database(engine).doc(billsPath + "bill_1001").set(bill(1001, billAt(3, 19)).toFirestore()));

        BillExportDialogModel dialog(slow.services());
        dialog.setMessenger(&m_messenger);
        dialog.open();
        dialog.setFormatIndex(1);
        dialog.startExport();
        QVERIFY(dialog.exporting());
        // The clock has not moved since the export began, so the query for the bills is certainly
        // still waiting.
        dialog.dismiss();
        // Steps one fake second at a time, up to ten, because a query that follows another starts
        // its own wait only after the first has ended. The short real wait lets the resumed
        // coroutines run, and the loop stops once a file is there.
        for (int second = 0; second < 10 && exportedFiles().isEmpty(); ++second) {
            clock.advance(std::chrono::seconds(1));
            QTest::qWait(10);
        }
        QCOMPARE(exportedFiles().size(), 1);
        QVERIFY(exportedFiles().first().startsWith("bills_backup_"));
        // Gives a message posted after the file was written a chance to arrive before its absence
        // is checked.
        QCoreApplication::processEvents();
        QVERIFY2(m_messenger.texts.isEmpty(), qPrintable(m_messenger.texts.join(" | ")));
    }

    // An amount is refused only if it is empty or not a number; zero and negative values are
    // saved. In the announcement the minus sign stands before the currency sign.
    void expenseTable_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("refusal");   // empty: saved
        QTest::addColumn<QString>("announced");
        QTest::newRow("250 with the defaults") << "250" << "" << "" << "Expense of ₹250 added!";
        QTest::newRow("0 is saved") << "0" << "" << "" << "Expense of ₹0 added!";
        QTest::newRow("-50 is saved") << "-50" << "" << "" << "Expense of -₹50 added!";
        QTest::newRow("12,5 is refused") << "12,5" << "" << AddExpensePopupModel::validNumber << "";
        QTest::newRow("an empty amount is refused") << "" << "" << AddExpensePopupModel::enterAmount << "";
        QTest::newRow("blanks are kept") << "80" << "   " << "" << "Expense of ₹80 added!";
    }
    void expenseTable()
    {
        QFETCH(QString, amount);
        QFETCH(QString, description);
        QFETCH(QString, refusal);
        QFETCH(QString, announced);
        // The clock does not move during the test, so the stored creation time can be compared
        // exactly.
        const Timestamp opened = m_store->clock().now();
        AddExpensePopupModel popup(context().services());
        popup.setMessenger(&m_messenger);
        // Saving becomes possible only once the popup allows it, which may take turns of the event
        // loop; an earlier save() would test something else.
        QTRY_VERIFY(popup.canSave());
        popup.setAmountText(amount);
        popup.setDescriptionText(description);
        popup.save();
        // A refusal is set by save() itself, hence the plain checks without waiting. The popup
        // stays open with the error at the amount.
        if (!refusal.isEmpty()) {
            QCOMPARE(popup.amountError(), refusal);
            QVERIFY(!popup.saving());
            QVERIFY(popup.isOpen());
            return;
        }
        QTRY_VERIFY(!popup.isOpen());
        QCOMPARE(m_messenger.texts, QStringList{announced});
        // Reads the documents from the cloud database itself, so the write is checked apart from
        // the providers and their lists.
        const QList<DocumentSnapshot> stored = awaitTask(Database(m_store->context().database().cloudDatabase())
                                                             .collection("users/store1/expenses")
                                                             .get())
                                                   .docs();
        QCOMPARE(stored.size(), 1);
        const QVariantMap data = *stored.first().data();
        QVERIFY(stored.first().id().startsWith("exp_"));
        QCOMPARE(data.value("amount").toDouble(), amount.toDouble());
        QCOMPARE(data.value("category").toString(), QString("other"));
        QCOMPARE(data.value("paymentMethod").toString(), QString("cash"));
        QCOMPARE(data.value("date").toString(), QString("2026-03-20"));
        QCOMPARE(data.value("createdAt").value<Timestamp>(), opened);
        // An empty description is stored as null, while one of blanks is text and is stored
        // untrimmed.
        if (description.isEmpty())
            QVERIFY(data.value("description").isNull());
        else
            QCOMPARE(data.value("description").toString(), description);
        // The five fields checked above and the description make six, with or without a text.
        QCOMPARE(data.keys().size(), 6);
    }

    void expenseOfYesterday()
    {
        AddExpensePopupModel popup(context().services());
        popup.setMessenger(&m_messenger);
        QCOMPARE(popup.dateText(), QString("Mar 20, 2026"));
        // The picker gives midnight, and that becomes the creation time; the clock's 15:00 is not
        // carried over to the chosen day.
        popup.pickDate(QDateTime(QDate(2026, 3, 19), QTime(0, 0)));
        QCOMPARE(popup.dateText(), QString("Mar 19, 2026"));
        // Positions in the popup's own choice lists: 4 is purchase and payment 1 is UPI.
        popup.setCategoryIndex(4);
        popup.setPaymentIndex(1);
        popup.setAmountText("120.5");
        QTRY_VERIFY(popup.canSave());
        popup.save();
        QTRY_VERIFY(!popup.isOpen());
        // Builds the expense again from the popup's fields under a made-up id. The popup keeps its
        // input after closing, so this checks the form's values and not the stored document.
        const ExpenseModel saved = popup.expense("check");
        QCOMPARE(saved.createdAt, billAt(3, 19, 0, 0));
        QCOMPARE(saved.date, QString("2026-03-19"));
        QCOMPARE(saved.category, ExpenseCategory::purchase);
        QCOMPARE(saved.paymentMethod, PaymentMethod::upi);
    }

    void noCreditOffered()
    {
        QCOMPARE(AddExpensePopupModel::paymentChoices(), (QStringList{"💵 Cash", "📱 UPI"}));
        QCOMPARE(AddExpensePopupModel::categoryChoices().size(), 8);
        QCOMPARE(AddExpensePopupModel::categoryChoices().at(4), QString("🛒 Purchase/Inventory"));
        AddExpensePopupModel popup(context().services());
        // The list has two entries, so 2 is one past its end. The choice is ignored and cash
        // remains.
        popup.setPaymentIndex(2);
        QCOMPARE(popup.paymentMethod(), PaymentMethod::cash);
    }

    void aRefusalIsShownAndTheInputKept()
    {
        // The member, the providers' keys and the member's staff record have to agree before the
        // popup is built, as the permission is worked out from them.
        m_store->signInToStore1("member1");
        context().providers().setKeys({"store1", "member1", 0});
        m_store->seed("users/store1/members/member1", memberRecord(StoreRole::staff).toFirestore());
        AddExpensePopupModel popup(context().services());
        popup.setMessenger(&m_messenger);
        // A popup whose permission is still loading cannot save either, so the provider must have
        // finished too. Otherwise the test could go on before the refusal is settled.
        QTRY_VERIFY(!popup.canSave() && !context().providers().watch<RoutePermissionProvider>("/bills")->isLoading());
        popup.setAmountText("250");
        // Called although canSave() is false, so the refusal has to come from the save itself and
        // be reported.
        popup.save();
        QTRY_VERIFY(!popup.saving());
        QVERIFY(popup.isOpen());
        QCOMPARE(popup.amountText(), QString("250"));
        QCOMPARE(m_messenger.texts.size(), 1);
        QVERIFY2(m_messenger.texts.first().startsWith("Error: You do not have permission to "),
                 qPrintable(m_messenger.texts.first()));
        QCOMPARE(m_messenger.shown.first().tone, SnackBarTone::error);
    }

    // A save after the popup has gone shows nothing.
    void closedBeforeTheSaveEnds()
    {
        AddExpensePopupModel popup(context().services());
        popup.setMessenger(&m_messenger);
        popup.setAmountText("90");
        QTRY_VERIFY(popup.canSave());
        popup.save();
        // Follows save() with no turn of the event loop between them. The save still runs to its
        // end, but its announcement is dropped.
        popup.close();
        QTRY_VERIFY(!popup.saving());
        QVERIFY(m_messenger.texts.isEmpty());
    }
};

// The test class is declared in this source file, so the code moc generates for it has to be
// included after it.
QTEST_MAIN(TestBillHistory)
#include "tst_bill_history.moc"
