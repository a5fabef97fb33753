/*
 * Tests the paged history of bills and expenses, and the share popup, over a store whose engine
 * logs its queries and counts, so that what is read can be checked beside what is shown. init()
 * builds a new engine and context for a test, signs in the owner and writes the store document. A
 * test then seeds its records and calls openHistory(), which waits for the first load. In the
 * small seeds a higher bill number means a later time, so page ranges, first rows and footers
 * follow from the number seeded. Tests of reads clear the engine's logs before the step they
 * measure.
 */
#include "app/app_context.h"
#include "app/app_context_parts.h"
#include "core/config/deployment_settings.h"
#include "core/data/active_store_manager.h"
#include "core/data/offline_storage_service.h"
#include "core/data/app_database.h"
#include "core/data/db/write_batch.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "domain/permissions/store_member.h"
#include "features/billing/models/bill_history_pages.h"
#include "features/billing/models/bill_history_rows.h"
#include "features/billing/screens/bill_share_popup_model.h"
#include "features/billing/screens/bills_history_screen_model.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_signed_in_user.h"
#include "support/forwarding_engine.h"
#include "support/member_listing.h"
#include "support/fake_sharing.h"
#include "support/pdf_probe.h"
#include "support/memory_key_value_store.h"

#include <QTest>

namespace {

const QString storePath = QStringLiteral("users/store1");

Timestamp historyMoment(int year, int month, int day, int minute = 0)
{
    // Minutes count from noon, local time. QTime wraps at midnight without moving the date: minute
    // 719 is 23:59, minute 720 is 00:00 of the same day. A larger minute therefore means a later
    // moment only below 720, and a seed whose order is checked must stay under that.
    return Timestamp::fromDateTime(QDateTime(QDate(year, month, day), QTime(12, 0).addSecs(minute * 60)));
}

// The number fixes the id, padded to six digits: bill 7 is "bill_000007". The total is 120
// whatever the number, and the row checks count on it. Without a guest the customer name stays
// unset, the walk-in case.
BillModel historyBill(qint64 number, Timestamp createdAt, std::optional<QString> guest = std::nullopt)
{
    BillModel b;
    b.id = QStringLiteral("bill_%1").arg(number, 6, 10, QLatin1Char('0'));
    b.billNumber = number;
    b.total = 120;
    b.customerName = std::move(guest);
    b.createdAt = createdAt;
    b.date = createdAt.toDateTime().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return b;
}

// The store's reads as the cloud engine gets them: each query and each count, by collection.
class CountingReadsEngine final : public ForwardingEngine
{
public:
    using ForwardingEngine::ForwardingEngine;

    QCoro::Task<QuerySnapshot> getQuery(QuerySpec spec, Source source) override
    {
        // Logged before the spec is moved into the base call. A query without a limit is logged as
        // -1, which fails the 50-or-100 check of the 5000-bill test, so a read of the whole
        // collection shows up there.
        queries.append({spec.path, spec.limit.value_or(-1)});
        return ForwardingEngine::getQuery(std::move(spec), source);
    }
    QCoro::Task<qint64> count(QuerySpec spec, Source source) override
    {
        // The imported-bills count narrows the same collection; the bill count does not.
        counts.append(spec.path + (spec.filters.isEmpty() ? QString() : QStringLiteral("?filtered")));
        return ForwardingEngine::count(std::move(spec), source);
    }

    // Path and limit of the queries, in call order. Nothing empties either log but the tests
    // themselves, so the reads of opening the screen stay in until cleared.
    QList<std::pair<QString, int>> queries;
    QStringList counts;
};

QList<int> pageNumbersOf(const QVariantList& buttons)
{
    QList<int> numbers;
    for (const QVariant& b : buttons)
        numbers << b.toInt();
    return numbers;
}

}  // namespace

// The bill history's view-model over "users/store1", owned by "owner1", on a cloud engine that
// counts its reads: its pages, totals, filters, rights and rows, and the share popup's options.
class TestBillsHistoryScreen : public QObject
{
    Q_OBJECT

    FakeClock m_clock{historyMoment(2026, 3, 20)};
    // init() doesn't rebuild this store, the user or the clock; they carry their state from one
    // test to the next. What a test changes in them has to be set again in init(), as the uid is.
    MemoryKeyValueStore m_device;
    FakeSignedInUser m_user;
    std::shared_ptr<CountingReadsEngine> m_engine;
    // The context gets the address of this dialog, so the dialog has to outlive it. Being declared
    // before m_context, it is destroyed after it. Its lists would grow across tests if init()
    // didn't clear them.
    FakePrintDialog m_printDialog;
    std::unique_ptr<AppContext> m_context;

    void seedBills(int count, int firstNumber = 1)
    {
        // At most 400 writes share a batch, and a batch is committed before the next is built.
        // 5000 bills take 13 commits, the last with 200.
        for (int start = 0; start < count; start += 400) {
            WriteBatch batch = Database(m_engine).batch();
            for (int i = start; i < std::min(count, start + 400); ++i) {
                // Bill firstNumber + i is stamped i minutes after noon on 1 March 2026. Of 23
                // bills, number 23 is at 12:22 and is the newest.
                const BillModel b = historyBill(firstNumber + i, historyMoment(2026, 3, 1, i));
                batch.set(Database(m_engine).doc(storePath + "/bills/" + b.id), b.toFirestore());
            }
            awaitTask(batch.commit());
        }
    }
    // Expenses share the day and minute scale of seedBills(), so the minute places them among the
    // bills.
    void seedExpense(const QString& id, int minute)
    {
        ExpenseModel e;
        e.id = id;
        e.amount = 50;
        e.createdAt = historyMoment(2026, 3, 1, minute);
        awaitTask(Database(m_engine).doc(storePath + "/expenses/" + id).set(e.toFirestore()));
    }
    void seedMember(const QString& uid, StoreRole role)
    {
        StoreMember member;
        member.uid = uid;
        member.email = uid + "@shop.in";
        member.role = role;
        member.status = MemberStatus::active;
        member.permissionMode = PermissionMode::roleOnly;
        const QString path = storePath + "/members/" + uid;
        awaitTask(Database(m_engine).doc(path).set(member.toFirestore()));
        // Where the member record has a matching store list entry, that is written too, first as
        // its path and second as its data, so that the two records agree.
        if (const auto entry = storeListEntryFor(path, member.toFirestore()))
            awaitTask(Database(m_engine).doc(entry->first).set(entry->second));
    }
    std::unique_ptr<BillsHistoryScreenModel> openHistory()
    {
        auto model = std::make_unique<BillsHistoryScreenModel>(m_context->services());
        // On failure QTRY_VERIFY_WITH_TIMEOUT leaves the enclosing function with a bare return,
        // which wouldn't compile in a function that returns a pointer. The lambda takes that
        // return. After a timeout the test is marked as failed, but the model is still returned
        // and the caller runs on.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(model->status() != ScreenModel::Status::Loading, 10000); }();
        return model;
    }

private slots:
    void init()
    {
        // A new engine per test leaves no records or logged reads from the one before. The context
        // shares it with m_engine, so tests seed and inspect the same store the screen reads.
        m_engine = std::make_shared<CountingReadsEngine>(m_clock);
        AppContext::Parts parts{m_clock, m_device, DeploymentSettings::load({}), m_engine};
        parts.sharing.printDialog = &m_printDialog;
        m_context = std::make_unique<AppContext>(std::move(parts));
        m_printDialog.documents.clear();
        m_printDialog.names.clear();
        m_context->activeStore().setSignedInUserSource(&m_user);
        m_user.uid = QStringLiteral("owner1");
        m_context->activeStore().setChosenStoreId(QStringLiteral("store1"));
        awaitTask(m_context->offlineStorage().initialize());
        awaitTask(Database(m_engine).doc(storePath).set({{"shopName", "Spice Route"}, {"ownerUid", "owner1"}}));
        // The keys repeat the store and uid set above and have to match them. A test that signs in
        // somebody else sets both the uid and the keys again.
        m_context->providers().setKeys({QStringLiteral("store1"), QStringLiteral("owner1"), 0});
    }
    void cleanup()
    {
        // The context goes first, as it was built over the engine; the fixture lets go of the
        // engine only after its user is gone.
        m_context.reset();
        m_engine.reset();
    }

    void pageWindows_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("records");
        QTest::addColumn<QList<int>>("shown");
        // A 0 marks a gap. 400 records make 40 pages of ten. Page 10 shows two neighbours on
        // either side plus the first and last page: 1, gap, 8 to 12, gap, 40. Page 1 has
        // neighbours on the right alone: 1 to 3, gap, 40.
        QTest::newRow("page 10 of 40") << 10 << 400 << QList<int>{1, 0, 8, 9, 10, 11, 12, 0, 40};
        QTest::newRow("page 1 of 40") << 1 << 400 << QList<int>{1, 2, 3, 0, 40};
        QTest::newRow("three pages") << 1 << 23 << QList<int>{1, 2, 3};
        QTest::newRow("one page") << 1 << 4 << QList<int>{1};
        QTest::newRow("none") << 1 << 0 << QList<int>{};
    }
    void pageWindows()
    {
        QFETCH(int, page);
        QFETCH(int, records);
        QFETCH(QList<int>, shown);
        BillHistoryPages pages{records, records, page};
        QCOMPARE(pages.window(), shown);
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letters");
        // The expected letters are those of the first two pieces between single spaces. A double
        // space leaves the second piece empty, so "green  valley" gives only G; a leading space
        // leaves the first one empty, so " asha" gives A. An empty name falls back to W.
        QTest::newRow("three words") << "green valley caterers" << "GV";
        QTest::newRow("a double space") << "green  valley" << "G";
        QTest::newRow("walk-in") << "Walk-in" << "W";
        QTest::newRow("nothing") << "" << "W";
        QTest::newRow("a leading space") << " asha" << "A";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, letters);
        QCOMPARE(BillHistoryRows::initials(name), letters);
        QCOMPARE(BillHistoryRows::avatarColour(name), BillHistoryRows::avatarColour(QString(name)));
        QVERIFY(BillHistoryRows::avatarColour(name) >= 0 && BillHistoryRows::avatarColour(name) < 8);
    }

    void billRowsAndDetails()
    {
        // A bill of 2025 and one of 2026 show that the year in the reference comes from the bill.
        // The number is padded to four digits, 7 to 0007, while a longer one such as 12345 is kept
        // whole.
        BillModel old = historyBill(7, historyMoment(2025, 6, 5));
        CartItem chai;
        chai.name = QStringLiteral("Masala Chai");
        chai.price = 40;
        chai.quantity = 3;
        old.items = {chai};
        const HistoryRecordRow row = HistoryRecordRow::of(old, false);
        QCOMPARE(row.reference, QString("#INV-2025-0007"));
        QCOMPARE(row.cardTitle, QString("#7"));
        QCOMPARE(row.details, QString("Walk-in Guest"));
        QCOMPARE(row.initials, QString("W"));
        QCOMPARE(row.amountText, QString("+ ₹120"));
        QCOMPARE(row.dateText, QString("Jun 05, 2025"));
        QCOMPARE(row.timeText, QString("12:00 PM"));
        QCOMPARE(row.cardDateText, QString("05 Jun, 12:00"));
        QCOMPARE(HistoryRecordRow::of(historyBill(12345, historyMoment(2026, 1, 2)), false).reference,
                 QString("#INV-2026-12345"));
        QCOMPARE(HistoryRecordRow::of(historyBill(8, historyMoment(2026, 1, 2), QString("green valley caterers")), true).initials,
                 QString("GV"));

        const BillDetails details = BillDetails::of(old);
        QCOMPARE(details.title, QString("Bill #7"));
        QCOMPARE(details.guest, QString("Walk-in Guest"));
        QCOMPARE(details.lines.size(), 1);
        QCOMPARE(details.lines.first().value<BillDetailLine>().label, QString("3 x Masala Chai"));
        QCOMPARE(details.lines.first().value<BillDetailLine>().amount, QString("₹120"));

        // An expense with just an id and an amount shows a dash for its details, and its amount
        // has a minus where a bill's has a plus.
        ExpenseModel expense;
        expense.id = QStringLiteral("e1");
        expense.amount = 50;
        const HistoryRecordRow spent = HistoryRecordRow::of(expense, false);
        QCOMPARE(spent.details, QString("-"));
        QCOMPARE(spent.amountText, QString("- ₹50"));
    }

    void twentyThreeBills()
    {
        seedBills(23);
        auto history = openHistory();
        QVERIFY(history->paged());
        QCOMPARE(history->footerText(), QString("Showing 1 to 10 of 23 results"));
        QCOMPARE(history->phoneFooterText(), QString("1-10 of 23"));
        QCOMPARE(pageNumbersOf(history->pageButtons()), (QList<int>{1, 2, 3}));
        QCOMPARE(history->shownRecords().size(), 10);
        QCOMPARE(history->shownRecords().first().cardTitle, QString("#23"));
        QCOMPARE(history->csvImportedText(), QString("CSV imported: 0"));
        // Pages 1 and 2 take ten bills each, which leaves 21 to 23 for page 3. It is the last
        // page, so Next is off there.
        history->goToPage(3);
        QCOMPARE(history->shownRecords().size(), 3);
        QCOMPARE(history->footerText(), QString("Showing 21 to 23 of 23 results"));
        QVERIFY(history->canPrevious());
        QVERIFY(!history->canNext());
    }

    // Pages 1 to 5 come from the first 50 bills; a move past them loads the next 50 and stops
    // one page past what was loaded.
    void movesPastTheLoadedPages_data()
    {
        QTest::addColumn<bool>("byNext");
        QTest::newRow("Next on page 5") << true;
        QTest::newRow("page 12 from page 5") << false;
    }
    void movesPastTheLoadedPages()
    {
        QFETCH(bool, byNext);
        seedBills(120);
        auto history = openHistory();
        history->goToPage(5);
        QCOMPARE(history->footerText(), QString("Showing 41 to 50 of 120 results"));
        // Cleared here so that the log holds only what the move itself reads; opening the screen
        // has already fetched the first 50.
        m_engine->queries.clear();
        if (byNext)
            history->nextPage();
        else
            history->goToPage(12);
        // The page number changes at once while its rows may still be loading, hence a plain
        // compare here and a polled one for the rows.
        QCOMPARE(history->page(), 6);
        QTRY_COMPARE(history->shownRecords().size(), 10);
        QCOMPARE(history->footerText(), QString("Showing 51 to 60 of 120 results"));
        // Page 6 starts at the 51st newest of 120 bills: 120 - 50 = 70.
        QCOMPARE(history->shownRecords().first().cardTitle, QString("#70"));
        QList<std::pair<QString, int>> billQueries;
        for (const auto& query : m_engine->queries) {
            if (query.first == storePath + "/bills")
                billQueries << query;
        }
        QCOMPARE(billQueries, (QList<std::pair<QString, int>>{{storePath + "/bills", 50}}));
    }

    void aFilterLeavesPagedModeAtPageOne()
    {
        seedBills(30);
        auto history = openHistory();
        history->goToPage(3);
        QCOMPARE(history->page(), 3);
        // The search matches the start of a number, so with 50 or more bills "inv-5" would find
        // bill 50 as well. Thirty bills leave number 5 as the one match.
        history->setSearchQuery(QStringLiteral("inv-5"));
        QVERIFY(!history->paged());
        QCOMPARE(history->page(), 1);
        QTRY_COMPARE(history->shownRecords().size(), 1);
        QCOMPARE(history->shownRecords().first().cardTitle, QString("#5"));
        history->setSearchQuery(QString());
        QVERIFY(history->paged());
        QTRY_COMPARE(history->shownRecords().size(), 10);
    }

    // "Print Report" lays out every record the filters list, beyond the page shown, with what
    // the list holds, in the print dialog.
    void theReportListsEveryFilteredRecord()
    {
        seedBills(23);
        seedExpense("e1", 5);
        auto history = openHistory();
        // "inv-1" matches 1 and 10 to 19, eleven bills. The screen shows ten of them and the
        // report has to hold all eleven; the expense and bill 20 must stay out.
        history->setSearchQuery(QStringLiteral("inv-1"));
        QTRY_COMPARE(history->shownRecords().size(), 10);
        QCOMPARE(history->reportRows().size(), 11);
        history->printReport();
        QTRY_COMPARE(m_printDialog.documents.size(), 1);
        QCOMPARE(m_printDialog.names.first(), QString("Bills_Report"));
        const QString text = PdfProbe::text(m_printDialog.documents.first());
        // No profile here: the shop line stands in for its shop name.
        QVERIFY2(text.contains("Bills & Expenses Report") && text.contains(BillShareService::shopLine), qPrintable(text));
        QVERIFY(text.contains(QString("Search \"inv-1\" | 11 records")));
        // These are the newest and the oldest match. Bill 1 would fall on the second page of the
        // list, so finding it shows that the report isn't cut to the page shown.
        QVERIFY(text.contains("#INV-2026-0019") && text.contains("#INV-2026-0001"));
        QVERIFY(!text.contains("#INV-2026-0020"));
        QVERIFY(!history->isRunning(BillsHistoryScreenModel::printReportAction));
    }

    void totalsFollowTheRecordType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QString>("empty");
        // The footer total follows the type: 23 + 4 = 27 for both kinds, else the bills or the
        // expenses alone. Choosing a type keeps paged mode, unlike a search.
        QTest::newRow("all: bills and expenses") << 0 << "Showing 1 to 10 of 27 results" << "No records found";
        QTest::newRow("bills: the bill count") << 1 << "Showing 1 to 10 of 23 results" << "No bills found";
        QTest::newRow("expenses: those listed") << 2 << "Showing 1 to 4 of 4 results" << "No expenses found";
    }
    void totalsFollowTheRecordType()
    {
        QFETCH(int, type);
        QFETCH(QString, footer);
        QFETCH(QString, empty);
        seedBills(23);
        // Minutes 100 to 103 are later than the last bill, at minute 22, so expense_3 heads the
        // mixed list.
        for (int i = 0; i < 4; ++i)
            seedExpense(QStringLiteral("expense_%1").arg(i), 100 + i);
        auto history = openHistory();
        history->setRecordType(type);
        QTRY_COMPARE(history->footerText(), footer);
        QVERIFY(history->paged());
        QCOMPARE(history->emptyText(), empty);
        if (type == 0) {
            // The newest first, whichever kind.
            QCOMPARE(history->shownRecords().first().id, QString("expense_3"));
            QVERIFY(!history->shownRecords().first().bill);
        }
    }

    void anEmptyStoreSaysSo()
    {
        auto history = openHistory();
        QCOMPARE(history->status(), ScreenModel::Status::Empty);
        QCOMPARE(history->emptyText(), QString("No records found"));
        QCOMPARE(history->emptyIcon(), QString("inbox"));
    }

    // Import needs create on "/billing", the expense create on "/bills"; export needs nothing.
    void rightsGateImportAndExpense_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("canImport");
        QTest::addColumn<bool>("canAddExpense");
        // The accountant row keeps the two rights apart: expenses may be added while import is
        // refused.
        QTest::newRow("accountant") << int(StoreRole::accountant) << false << true;
        QTest::newRow("cashier") << int(StoreRole::cashier) << true << true;
        QTest::newRow("staff") << int(StoreRole::staff) << false << false;
        QTest::newRow("manager") << int(StoreRole::manager) << true << true;
    }
    void rightsGateImportAndExpense()
    {
        QFETCH(int, role);
        QFETCH(bool, canImport);
        QFETCH(bool, canAddExpense);
        seedMember("member1", StoreRole(role));
        // The member record is stored before the uid and keys switch to member1, so the rights are
        // looked up for a member who already exists.
        m_user.uid = QStringLiteral("member1");
        m_context->providers().setKeys({QStringLiteral("store1"), QStringLiteral("member1"), 0});
        auto history = openHistory();
        // Rights may settle later than the list. Without this wait the refused cases could pass on
        // a value that isn't final yet.
        QTRY_VERIFY(history->resolved());
        QTRY_COMPARE(history->canImport(), canImport);
        QCOMPARE(history->canCreate(), canAddExpense);
    }

    void aDemoNeitherPagesNorDots()
    {
        // The bill goes into the demo database, not into m_engine, and is stored before
        // advanceDemoGeneration() turns the providers to the demo.
        const std::shared_ptr<LocalDemoDatabase> demo = m_context->database().beginDemo();
        const BillModel sold = historyBill(1, historyMoment(2026, 3, 19));
        awaitTask(Database(demo).doc("users/demo_restaurant/bills/" + sold.id).set(sold.toFirestore()));
        m_context->providers().advanceDemoGeneration();
        auto history = openHistory();
        QTRY_VERIFY(!history->shownRecords().isEmpty());
        QVERIFY(!history->paged());
        QTRY_VERIFY(history->canImport());
        QVERIFY(history->canCreate());
        for (const HistoryRecordRow& row : history->shownRecords())
            QVERIFY(!row.pending);
        const auto pending = m_context->providers().watch<BillsSyncStatusProvider>();
        // An empty result means something only once the provider has loaded, so hasValue() is
        // awaited first.
        QTRY_VERIFY(pending->hasValue());
        QVERIFY(pending->value().isEmpty());
    }

    // Without a filter the page reads one aggregate count and one page of 50, never every bill.
    void manyLiveBillsOpenWithOneCountAndOnePage()
    {
        seedBills(5000);
        m_engine->queries.clear();
        m_engine->counts.clear();
        auto history = openHistory();
        // The 5000 can't come from the rows, since the bill queries checked below ask for 100 at
        // most; it has to be the aggregate count.
        QCOMPARE(history->footerText(), QString("Showing 1 to 10 of 5000 results"));
        QStringList billCounts;
        // Filtered counts are logged with a "?filtered" suffix and so fail this exact match.
        for (const QString& path : m_engine->counts) {
            if (path == storePath + "/bills")
                billCounts << path;
        }
        QCOMPARE(billCounts.size(), 1);
        // One page of 50; the sync dots watch the newest 100 besides; nothing reads them all.
        int pages = 0;
        for (const auto& query : m_engine->queries) {
            if (query.first != storePath + "/bills")
                continue;
            QVERIFY2(query.second == 50 || query.second == 100, qPrintable(QString::number(query.second)));
            pages += query.second == 50 ? 1 : 0;
        }
        QCOMPARE(pages, 1);
    }

    void shareOptionsFollowTheGuestsPhone_data()
    {
        QTest::addColumn<QString>("customerId");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QStringList>("options");
        const QStringList pdfAndMore{"Download PDF", "More..."};
        // Only a phone adds WhatsApp and SMS. The three cases without one differ in cause: no
        // customer id on the bill, a customer whose phone is empty, and an id that no document
        // has.
        QTest::newRow("walk-in") << QString() << QString() << pdfAndMore;
        QTest::newRow("an empty phone") << "guest1" << QString() << pdfAndMore;
        QTest::newRow("a missing customer") << "nobody" << QString() << pdfAndMore;
        QTest::newRow("a phone") << "guest1" << "9876500001" << QStringList{"WhatsApp", "SMS", "Download PDF", "More..."};
    }
    void shareOptionsFollowTheGuestsPhone()
    {
        QFETCH(QString, customerId);
        QFETCH(QString, phone);
        QFETCH(QStringList, options);
        awaitTask(Database(m_engine).doc(storePath + "/customers/guest1").set({{"name", "Asha"}, {"phone", phone}, {"balance", 0.0}}));
        BillModel b = historyBill(7, historyMoment(2026, 3, 5), QString("Asha"));
        if (!customerId.isEmpty())
            b.customerId = customerId;
        BillSharePopupModel popup(m_context->services());
        popup.open(QVariant::fromValue(b));
        QCOMPARE(popup.title(), QString("Share Bill #INV-7"));
        // The phone is looked up after open(). Until that is over, a guest without a phone can't
        // be told from one whose phone is still to come.
        QTRY_VERIFY(!popup.loadingPhone());
        QCOMPARE(popup.options(), options);
        QCOMPARE(popup.phone(), phone);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the class; without it the test wouldn't link.
QTEST_MAIN(TestBillsHistoryScreen)
#include "tst_bills_history_screen.moc"
