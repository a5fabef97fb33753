/*
 * Drives the console's client against one local cloud and one signed-in device, and checks what
 * the service and the screen models say against documents read straight from the cloud's store.
 * Requests are asynchronous, so tests await the service's tasks, or wait for a model to leave its
 * loading state before reading it. The cloud's documents, the signed-in account and the providers'
 * state last from one test to the next, and Qt Test runs the slots in the order they are declared.
 * So a test that changes the operators' list or a store's status puts it back, and one that needs
 * a certain viewer signs that viewer in.
 */
#include "console_cloud.h"

#include "core/providers/provider_scope.h"
#include "features/super_admin/providers/admin_providers.h"
#include "features/super_admin/screens/manage_admins_screen_model.h"
#include "features/super_admin/screens/super_admin_dashboard_screen_model.h"
#include "features/super_admin/screens/user_detail_screen_model.h"
#include "features/super_admin/screens/users_list_screen_model.h"
#include "features/super_admin/services/admin_firestore_service.h"
#include "support/operator_fixture.h"

#include <QSignalSpy>

namespace {
namespace Fixture = OperatorFixture;

// 16 December 2026, a Wednesday, 3 pm.
const QDateTime consoleNow(QDate(2026, 12, 16), QTime(15, 0));
}

// The operator console's client on the fixture's cloud: the data service through the functions,
// the gate and the list, and the view-models' tables.
class TestOperatorConsole : public QObject
{
    Q_OBJECT

    ConsoleCloud m_console{consoleNow};
    // Refers to the clock inside m_console, so it has to be declared after it: members are set up
    // in the order of declaration.
    FakeClock& m_clock = m_console.clock;

    // These accessors go through the cloud and the device, which exist only once initTestCase has
    // started them.
    LocalCloud& cloud() { return *m_console.cloud; }
    AppContext& app() { return *m_console.device->context; }
    // Taken from the device's services at each call, so requests carry whichever account is signed
    // in on that device at the time.
    const AdminFirestoreService& service() { return app().services().get<const AdminFirestoreService>(); }

    // Switches the device to another account and returns only when the operators' list has loaded
    // for it. The gate depends on that list for operators who are not in the deployment's own, so
    // a test going on earlier could see an operator refused. It returns void because QVERIFY needs
    // that.
    void signInAs(const QString& email)
    {
        if (app().auth().state().isLoggedIn)
            awaitTask(app().auth().signOut());
        QVERIFY(awaitTask(app().auth().signIn(email, Fixture::password)));
        ProviderHandle<AdminEmailsProvider> list = app().providers().watch<AdminEmailsProvider>();
        // Both conditions are needed: a provider can hold an earlier value while it loads again.
        QVERIFY(QTest::qWaitFor([&] { return list->hasValue() && !list->isLoading(); }, 10000));
    }

    // Reads a document past the service, so a test sees what was really written. No document gives
    // no value, which is not the same as a document with no fields.
    std::optional<QVariantMap> stored(const QString& path)
    {
        const std::optional<StoredDocument> document = awaitTask(cloud().store()->getDocument(path));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }

    // Waits up to ten seconds until a list model is doing neither its first load nor a further
    // page, which it reports apart from its status. A failed load also counts as settled, so
    // callers still have to check the status. It returns false on a timeout, for QVERIFY in the
    // caller.
    template <typename Model>
    static bool settled(Model& model)
    {
        return QTest::qWaitFor([&] { return model.status() != ScreenModel::Status::Loading && !model.loadingMore(); }, 10000);
    }

private slots:
    // Runs once before the tests. The cloud has to be up before the device that talks to it, and
    // the sign-in needs both.
    void initTestCase()
    {
        m_console.start();
        m_console.startDevice();
        signInAs(Fixture::deploymentOperator);
    }

    // Whole units are cut down and not rounded: 13 days are one week, 14 are two. After a week
    // this text goes on in weeks and never turns to a date in these rows, and a moment in the
    // future reads "Just now".
    void lastActiveAgo_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << qint64(59) << "Just now";
        QTest::newRow("60 s") << qint64(60) << "1m ago";
        QTest::newRow("60 min") << qint64(3600) << "1h ago";
        QTest::newRow("24 h") << qint64(86400) << "1d ago";
        QTest::newRow("6 d 23 h") << qint64(6 * 86400 + 23 * 3600) << "6d ago";
        QTest::newRow("7 d") << qint64(7 * 86400) << "1w ago";
        QTest::newRow("13 d") << qint64(13 * 86400) << "1w ago";
        QTest::newRow("14 d") << qint64(14 * 86400) << "2w ago";
        QTest::newRow("in the future") << qint64(-600) << "Just now";
    }
    void lastActiveAgo()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        const UserActivity activity{consoleNow.addSecs(-secondsAgo), {}, {}};
        QCOMPARE(activity.lastActiveAgo(consoleNow), text);
        // An activity without a last-active time is a user who was never seen, which must not come
        // out as a very old date.
        QCOMPARE(UserActivity{}.lastActiveAgo(consoleNow), QStringLiteral("Never"));
    }

    // The deployment's own addresses pass at once, before the stored list has arrived. An address
    // known only from the stored list is refused until then, so the gate stays shut while it does
    // not know.
    void theGate_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("listArrived");
        QTest::addColumn<bool>("passes");
        QTest::newRow("capitals and spaces") << " OWNER@Quelmo.example " << false << true;
        QTest::newRow("deployment, list loading") << Fixture::deploymentOperator << false << true;
        QTest::newRow("stored only, list loading") << Fixture::storedOperator << false << false;
        QTest::newRow("stored only, list arrived") << " Ops@quelmo.example" << true << true;
        QTest::newRow("not listed") << Fixture::storeUser << true << false;
        QTest::newRow("no verified address") << "" << true << false;
    }
    void theGate()
    {
        QFETCH(QString, email);
        QFETCH(bool, listArrived);
        QFETCH(bool, passes);
        // A list that has not arrived is no value, which differs from one that arrived and does
        // not hold the address.
        const std::optional<QStringList> list =
            listArrived ? std::optional<QStringList>({Fixture::deploymentOperator, " OPS@quelmo.example"}) : std::nullopt;
        QCOMPARE(IsSuperAdminProvider::decide(email, {Fixture::deploymentOperator}, list), passes);
    }

    // An empty error means the text is accepted. The dialog trims the text and then looks for an @
    // with a dot somewhere after it, which is a check of shape and no more; whether the address
    // can be added is decided by the cloud.
    void theAddDialogChecksTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << "   " << "Email is required";
        QTest::newRow("no @") << "ops.quelmo.example" << "Enter a valid email";
        QTest::newRow("no dot after @") << "ops@quelmo" << "Enter a valid email";
        // Kept as a row because the text passes although it is no proper address: the dot after
        // the first @ is enough, and what follows it is not looked at.
        QTest::newRow("a second @ after the domain passes") << "a@b.c@d" << "";
        QTest::newRow("spaces around") << "  new@quelmo.example " << "";
    }
    void theAddDialogChecksTheText()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QCOMPARE(ManageAdminsScreenModel::validate(text), error);
    }

    // Refused by the cloud, each is false and the list keeps what it had.
    void listChangesThatFail_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("email");
        QTest::newRow("add empty") << true << "";
        QTest::newRow("add without @") << true << "nobody";
        // Addresses are compared without regard to case, so another spelling of a listed operator
        // does not make a second entry.
        QTest::newRow("add present in another case") << true << "OPS@quelmo.example";
        QTest::newRow("add the primary owner") << true << Fixture::deploymentOperator;
        QTest::newRow("remove the deployment's address") << false << Fixture::deploymentOperator;
    }
    void listChangesThatFail()
    {
        QFETCH(bool, adding);
        QFETCH(QString, email);
        // The list is read before and after, and compared whole and in order, so a refused change
        // that still touched an entry would show.
        const QStringList before = awaitTask(service().getAdminEmails()).emails;
        QVERIFY(!awaitTask(adding ? service().addAdminEmail(email) : service().removeAdminEmail(email)));
        QCOMPARE(awaitTask(service().getAdminEmails()).emails, before);
    }

    // Two additions that overlap must not lose one another. If the whole list were read, changed
    // and written back without protection, the second write could drop the address added by the
    // first.
    void twoAddsAtOnceAreBothKept()
    {
        // Both tasks are made before either is awaited. QCoro tasks start as soon as they are
        // called, so the two requests are under way together; awaiting the first before making the
        // second would put them one after the other. The lambda has a name because its captures
        // must live as long as the coroutine.
        auto both = [this]() -> QCoro::Task<QList<bool>> {
            QCoro::Task<bool> first = service().addAdminEmail("first@quelmo.example");
            QCoro::Task<bool> second = service().addAdminEmail("second@quelmo.example");
            const bool a = co_await first;
            const bool b = co_await second;
            co_return QList<bool>{a, b};
        };
        QCOMPARE(awaitTask(both()), (QList<bool>{true, true}));
        const QStringList emails = awaitTask(service().getAdminEmails()).emails;
        QVERIFY(emails.contains("first@quelmo.example"));
        QVERIFY(emails.contains("second@quelmo.example"));
        // Takes both addresses out again, as the list page's test below expects exactly two
        // operators.
        QVERIFY(awaitTask(service().removeAdminEmail("first@quelmo.example")));
        QVERIFY(awaitTask(service().removeAdminEmail("second@quelmo.example")));
    }

    // A range whose start and end are the same date must reach from midnight to midnight. If the
    // end were taken as the start of its day, the range would be empty.
    void aSameDayRangeCoversTheDay()
    {
        const DayRange today{consoleNow.date(), consoleNow.date()};
        const QList<AdminUser> users = awaitTask(service().getUsersRegisteredBetween(today));
        // Of the stores, "store_01" was registered an hour ago and "store_02" a day and an hour
        // ago; the operator's own profile was made at the sign-in.
        QStringList ids;
        for (const AdminUser& user : users) {
            QCOMPARE(user.createdAt->date(), consoleNow.date());
            ids.append(user.id);
        }
        QVERIFY(ids.contains(Fixture::storeId(1)));
        QVERIFY(!ids.contains(Fixture::storeId(2)));
        // The figures are computed from the users already read for the range, each of them
        // registered in it, so the total and the new users are both the size of the list.
        const AdminStats stats = AdminStats::fromUsersInRange(users, today.start, today.end);
        QCOMPARE(stats.totalUsers, users.size());
        QCOMPARE(stats.newInRange, users.size());
        QVERIFY(stats.activeInRange >= 1);
        // The figure for today belongs to the all-time view and stays 0 here, while activeInRange
        // holds the active users of a period.
        QCOMPARE(stats.activeToday, 0);
    }

    // With no summary the total is counted; the platforms' cases fold into one key.
    void aZeroTotalIsRecounted()
    {
        // Rests on no summary having been stored yet. A test placed earlier that asks for the
        // all-time figures would create it and break this one.
        QVERIFY(!stored("app_config/stats"));
        const AdminStats stats = awaitTask(service().getAdminStats());
        // A query without filters gives the number of account documents straight from the store,
        // so the expected total does not come from the code under test.
        QuerySpec all;
        all.path = "users";
        const qint64 accounts = awaitTask(cloud().store()->runQuery(all)).size();
        QCOMPARE(stats.totalUsers, accounts);
        QVERIFY(stats.activeToday > 0);
        // Asking for the figures has also stored them: the document that was missing at the start
        // is now there with the counted total.
        const QVariantMap summary = stored("app_config/stats").value();
        QCOMPARE(summary.value("totalUsers").toLongLong(), accounts);
        const QVariantMap platforms = summary.value("platformCounts").toMap();
        QVERIFY(platforms.contains("windows"));
        QVERIFY(!platforms.contains("Windows"));
        // The expected number is counted from the fixture's own accounts, in lower case, so
        // accounts written as "Windows" and as "windows" add up under the one key.
        int windows = 0;
        for (const auto& [path, account] : Fixture::storeAccounts(m_clock.now())) {
            if (account.value("activity").toMap().value("platform").toString().toLower() == "windows")
                ++windows;
        }
        QCOMPARE(platforms.value("windows").toInt(), windows);
        const QVariantMap features = summary.value("featureUsageCounts").toMap();
        QCOMPARE(features.value("billing").toInt(), 1);
        QCOMPARE(features.value("products").toInt(), 2);
        QCOMPARE(features.value("khata").toInt(), 1);
    }

    // A store's status is held in more than one document, and a change has to reach each of them.
    // "store_04" has its user document and one entry under itself. "store_02" also has an entry
    // under its owner "store_01", which makes three.
    void storeStatusWrites_data()
    {
        QTest::addColumn<QString>("storeId");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("own store: 2 documents") << "store_04" << QStringList{"user_hotels/store_04/hotels/store_04"};
        QTest::newRow("another owner's: 3 documents")
            << "store_02" << QStringList{"user_hotels/store_01/hotels/store_02", "user_hotels/store_02/hotels/store_02"};
    }
    void storeStatusWrites()
    {
        QFETCH(QString, storeId);
        QFETCH(QStringList, entries);
        QVERIFY(awaitTask(service().setStoreStatus(storeId, "suspended")));
        QCOMPARE(stored("users/" + storeId)->value("status").toString(), QStringLiteral("suspended"));
        // A missing entry becomes an empty map, so the comparison fails with an empty status and
        // does not read from an optional without a value.
        for (const QString& entry : entries)
            QCOMPARE(stored(entry).value_or(QVariantMap{}).value("status").toString(), QStringLiteral("suspended"));
        // Sets the store active again, which checks the way back and leaves the shared cloud as
        // later tests expect it.
        QVERIFY(awaitTask(service().setStoreStatus(storeId, "active")));
        QCOMPARE(stored("users/" + storeId)->value("status").toString(), QStringLiteral("active"));
    }

    // The refusal must also leave nothing behind. A write that creates what it does not find would
    // make up an account and a store entry for an id that never existed.
    void anUnknownStoreIsRefused()
    {
        QVERIFY(!awaitTask(service().setStoreStatus("store_99", "suspended")));
        QVERIFY(!stored("users/store_99"));
        QVERIFY(!stored("user_hotels/store_99/hotels/store_99"));
    }

    // The search does not depend on case: "zafrani" finds "Zafrani Darbar", and a search's one
    // result says there is nothing more to load. Without a search the page is full at 25, and its
    // cursor is the id of the last user on it, where the next page goes on.
    void searchReadsPastTheNewestPage()
    {
        const UsersPage page = awaitTask(service().getAllUsers(25, {}, "zafrani"));
        QCOMPARE(page.users.size(), 1);
        QCOMPARE(page.users.first().shopName, QStringLiteral("Zafrani Darbar"));
        QVERIFY(!page.hasMore);
        const UsersPage first = awaitTask(service().getAllUsers(25, {}, {}));
        QCOMPARE(first.users.size(), 25);
        QVERIFY(first.hasMore);
        QCOMPARE(first.cursor, first.users.last().id);
    }

    // Pages of 25 groups' accounts to the end; the title and footer follow what was read.
    void theListPagesToTheEnd()
    {
        UsersListScreenModel list(app().services());
        QVERIFY(settled(list));
        // The plus sign says the count is only what has been read so far. It goes once the last
        // page is in, as the title below shows.
        QCOMPARE(list.title(), QStringLiteral("All Users (%1+)").arg(list.groupCount()));
        QVERIFY(list.footer().startsWith("Load More ("));
        int pages = 1;
        // The limit of ten pages ends the loop if the list kept saying it had more; the check
        // after it then fails and the test does not hang.
        while (list.hasMore() && pages < 10) {
            list.loadMore();
            QVERIFY(settled(list));
            ++pages;
        }
        QVERIFY(!list.hasMore());
        QCOMPARE(list.footer(), QStringLiteral("All %1 users loaded").arg(list.groupCount()));
        QCOMPARE(list.title(), QStringLiteral("All Users (%1)").arg(list.groupCount()));
        // Accounts that share an email form one group. The chain's three accounts may come from
        // different pages, so the group is looked up after the last one has been read.
        QVariantMap chain;
        for (const QVariant& group : list.groups()) {
            if (group.toMap().value("email") == "chain@stores.example")
                chain = group.toMap();
        }
        QCOMPARE(chain.value("subtitle").toString(), QStringLiteral("3 restaurants"));
        // Outside text stays as written.
        bool bold = false;
        // The shop's name has to reach the view with its tags as typed, neither stripped nor
        // escaped; the model hands on plain text.
        for (const QVariant& group : list.groups()) {
            for (const QVariant& account : group.toMap().value("accounts").toList())
                bold = bold || account.toMap().value("shopName") == "<b>Bold</b> Biryani";
        }
        QVERIFY(bold);
    }

    // Reloading reads the accounts again, so the open state has to be kept by the group's email
    // and not in the rows that are replaced. One toggle opens the group, as groups start closed.
    void anOpenGroupStaysOpenAcrossARefresh()
    {
        UsersListScreenModel list(app().services());
        QVERIFY(settled(list));
        list.toggleGroup("chain@stores.example");
        list.reload();
        QVERIFY(settled(list));
        bool open = false;
        for (const QVariant& group : list.groups())
            open = open || (group.toMap().value("email") == "chain@stores.example" && group.toMap().value("expanded").toBool());
        QVERIFY(open);
    }

    // A search started before another whose answer comes later is dropped.
    void aStaleReloadIsDropped()
    {
        UsersListScreenModel list(app().services());
        QVERIFY(settled(list));
        // Counts the requests sent and answered, and can keep back the answer of a request that
        // matches a condition. That fixes the order of the two answers, which timing alone would
        // not.
        CountingHttpClient& calls = m_console.device->http;
        // The search's answer comes after the next reload's.
        calls.hold = [](const HttpRequest& request) { return request.body.contains("zafrani"); };
        // The request has to go out within this call, because the hold is lifted on the next line.
        // The search is kept back, and the reload that follows with an empty text is answered
        // first.
        list.setSearchText("zafrani");
        calls.hold = {};
        list.setSearchText("");
        QVERIFY(settled(list));
        // Shows that the search is still unanswered although the list has settled. Without this
        // check the test could pass with no late answer at all.
        QVERIFY(calls.answered < calls.sent);
        calls.release();
        QVERIFY(QTest::qWaitFor([&] { return calls.answered == calls.sent; }, 10000));
        // The answer has arrived, but the model may handle it in a later turn of the event loop.
        // This lets that happen before the list is looked at.
        QCoreApplication::processEvents();
        // The search would have left a single group and nothing more to load, so several groups
        // and a further page show that its late answer was dropped.
        QCOMPARE(list.groups().size() > 1, true);
        QVERIFY(list.hasMore());
        QCOMPARE(list.searchText(), QString());
    }

    // An account that does not exist is an empty page with a text of its own, not a failure. A
    // failed read has a different status, which the store user's test below checks.
    void theDetail_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("an account") << "store_08" << int(ScreenModel::Status::Ready) << "";
        QTest::newRow("no account") << "store_99" << int(ScreenModel::Status::Empty) << "User not found";
    }
    void theDetail()
    {
        QFETCH(QString, id);
        QFETCH(int, status);
        QFETCH(QString, text);
        UserDetailScreenModel detail(app().services(), id);
        QVERIFY(QTest::qWaitFor([&] { return detail.status() != ScreenModel::Status::Loading; }, 10000));
        QCOMPARE(int(detail.status()), status);
        QCOMPARE(detail.notice(), text);
        // The rows are checked for the account that exists; without one there is no shop or
        // joining date to compare.
        if (detail.status() == ScreenModel::Status::Ready) {
            QCOMPARE(detail.shopName(), QStringLiteral("<b>Bold</b> Biryani"));
            QCOMPARE(detail.infoRows().last().toMap().value("text").toString(), QStringLiteral("Joined 7 days ago"));
        }
        // The two columns need more than 600 of width: at exactly 600 they are still stacked.
        QVERIFY(!UserDetailScreenModel::sideBySide(600));
        QVERIFY(UserDetailScreenModel::sideBySide(601));
    }

    // The operator's own profile, made at the sign-in with its phone left empty.
    void anEmptyFieldShowsNoRow()
    {
        UserDetailScreenModel detail(app().services(), app().auth().state().firebaseUser->uid);
        QVERIFY(QTest::qWaitFor([&] { return detail.status() != ScreenModel::Status::Loading; }, 10000));
        QCOMPARE(detail.status(), ScreenModel::Status::Ready);
        QStringList texts;
        for (const QVariant& row : detail.infoRows())
            texts << row.toMap().value("text").toString();
        // The whole list is compared, so a row with an empty text would be noticed. "Joined 0 days
        // ago" holds because the profile was made at the sign-in, under the same clock.
        QCOMPARE(texts, (QStringList{Fixture::deploymentOperator, "Joined 0 days ago"}));
    }

    // Each limit belongs to the wider layout: 600 already has three columns and 900 has six, while
    // 599 and 899 keep the smaller number. The users' table likewise starts at 1024 itself.
    void layouts()
    {
        QCOMPARE(SuperAdminDashboardScreenModel::gridColumns(599), 2);
        QCOMPARE(SuperAdminDashboardScreenModel::gridColumns(600), 3);
        QCOMPARE(SuperAdminDashboardScreenModel::gridColumns(899), 3);
        QCOMPARE(SuperAdminDashboardScreenModel::gridColumns(900), 6);
        QVERIFY(UsersListScreenModel::showsTable(1024));
        QVERIFY(!UsersListScreenModel::showsTable(1023));
        QCOMPARE(SuperAdminDashboardScreenModel::cardLabels(false),
                 (QStringList{"Total Users", "Active Today", "New This Week"}));
        // With a period chosen the second and third cards change their meaning, so their labels
        // change with them.
        QCOMPARE(SuperAdminDashboardScreenModel::cardLabels(true),
                 (QStringList{"Total Users", "Active in Range", "New in Range"}));
    }

    // The week begins on Monday. For Sunday, 20 December, it goes back six days to the 14th, where
    // a week starting on Sunday would begin that same day; a Monday is its own start.
    void presets_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("weekStart");
        QTest::newRow("a Sunday") << QDate(2026, 12, 20) << QDate(2026, 12, 14);
        QTest::newRow("a Monday") << QDate(2026, 12, 21) << QDate(2026, 12, 21);
    }
    void presets()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, weekStart);
        const auto presets = SuperAdminDashboardScreenModel::presets(today);
        QCOMPARE(presets.at(0).label, QStringLiteral("Today"));
        QCOMPARE(presets.at(0).range, (DayRange{today, today}));
        QCOMPARE(presets.at(1).range, (DayRange{weekStart, today}));
        // The month runs from its first day to today, not to its last day. The presets end today,
        // so they hold no days still to come.
        QCOMPARE(presets.at(2).range, (DayRange{QDate(today.year(), today.month(), 1), today}));
    }

    void theDashboardFollowsThePeriod()
    {
        SuperAdminDashboardScreenModel dashboard(app().services());
        QVERIFY(dashboard.isSuperAdmin());
        // The figures and the recent users load separately and each has its own status, so both
        // are awaited before either is read.
        QVERIFY(QTest::qWaitFor([&] { return dashboard.status() == ScreenModel::Status::Ready
                                             && dashboard.recentStatus() == ScreenModel::Status::Ready; }, 10000));
        QCOMPARE(dashboard.selectedChip(), QStringLiteral("All Time"));
        QCOMPARE(dashboard.recentUsers().size(), 5);
        dashboard.choose("Today");
        QVERIFY(QTest::qWaitFor([&] { return dashboard.status() == ScreenModel::Status::Ready; }, 10000));
        QCOMPARE(dashboard.selectedChip(), QStringLiteral("Today"));
        const QVariantList cards = dashboard.cards();
        QCOMPARE(cards.at(1).toMap().value("label").toString(), QStringLiteral("Active in Range"));
        // Users in a period are picked by the day they registered, so the total and the new users
        // of that period have to be the same number.
        QCOMPARE(cards.at(0).toMap().value("value"), cards.at(2).toMap().value("value"));
        // A custom range equal to a preset selects it; the period outlives the page.
        dashboard.chooseRange(QDate(2026, 12, 14), consoleNow.date());
        QCOMPARE(dashboard.selectedChip(), QStringLiteral("Week"));
        // A second model starts with the week chosen in the first, because the period is kept in
        // the providers and not in the page.
        SuperAdminDashboardScreenModel again(app().services());
        QCOMPARE(again.selectedChip(), QStringLiteral("Week"));
        // Sets the shared period back to all time, which the next model relies on and which later
        // tests find.
        again.choose("All Time");
        // What all time was read as stays for the run: the next visit shows it at once.
        SuperAdminDashboardScreenModel next(app().services());
        // Checked without waiting: the values read for all time are still held, so the page is
        // ready as soon as it is made and shows no loading state.
        QCOMPARE(next.status(), ScreenModel::Status::Ready);
        QCOMPARE(next.recentStatus(), ScreenModel::Status::Ready);
        QCOMPARE(next.cards().at(0).toMap().value("label").toString(), QStringLiteral("Total Users"));
    }

    // Both viewers pass the gate, but only the primary owner may change the list. The same two
    // entries are shown to each, and the notice and the remove buttons tell them apart.
    void theListPageForEachViewer_data()
    {
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<bool>("primary");
        QTest::newRow("the primary owner") << Fixture::deploymentOperator << true;
        QTest::newRow("another operator") << Fixture::storedOperator << false;
    }
    void theListPageForEachViewer()
    {
        QFETCH(QString, viewer);
        QFETCH(bool, primary);
        signInAs(viewer);
        ManageAdminsScreenModel page(app().services());
        QVERIFY(QTest::qWaitFor([&] { return page.status() == ScreenModel::Status::Ready; }, 10000));
        QCOMPARE(page.isPrimaryOwner(), primary);
        QCOMPARE(page.notice(), primary ? QStringLiteral("You are the primary owner. You can add or remove other admins.")
                                        : QStringLiteral("Only the primary owner can add or remove admins."));
        // Counts the deployment's operator and the stored one, so it depends on the two addresses
        // added earlier having been removed.
        QCOMPARE(page.countText(), QStringLiteral("2 Admins"));
        const QVariantMap owner = page.entries().at(0).toMap();
        QCOMPARE(owner.value("email").toString(), Fixture::deploymentOperator);
        QCOMPARE(owner.value("badge").toString(), QStringLiteral("Owner"));
        // The owner's entry has no remove button for either viewer, the owner included.
        QVERIFY(!owner.value("removable").toBool());
        QCOMPARE(page.entries().at(1).toMap().value("removable").toBool(), primary);
        QCOMPARE(ManageAdminsScreenModel::countTextOf(1), QStringLiteral("1 Admin"));
    }

    // Another address of the deployment's is listed with its badge and no remove button: it
    // would pass whatever the stored list said.
    void aDeploymentAddressIsBadgedAndKept()
    {
        // Uses a cloud of its own, because the further operators have to be set before it starts
        // and the shared cloud must keep its two.
        ConsoleCloud deployed(consoleNow);
        deployed.moreOperators = {QStringLiteral("second@quelmo.example")};
        deployed.start();
        deployed.startDevice();
        AppContext& context = *deployed.device->context;
        QVERIFY(awaitTask(context.auth().signIn(Fixture::deploymentOperator, Fixture::password)));
        ManageAdminsScreenModel page(context.services());
        // Waits for the three rows as well as the status, so the checks do not run on a list that
        // is ready but still shorter.
        QVERIFY(QTest::qWaitFor([&] { return page.status() == ScreenModel::Status::Ready && page.entries().size() == 3; }, 10000));
        QVariantMap second;
        // Looked up by address, so the test does not fix the entry's position. The checks further
        // down do fix the stored operator's place, right after the owner.
        for (const QVariant& entry : page.entries()) {
            if (entry.toMap().value("email") == "second@quelmo.example")
                second = entry.toMap();
        }
        QCOMPARE(second.value("badge").toString(), QStringLiteral("Deployment"));
        QVERIFY(!second.value("removable").toBool());
        QCOMPARE(page.entries().at(1).toMap().value("email").toString(), Fixture::storedOperator);
        QVERIFY(page.entries().at(1).toMap().value("removable").toBool());
    }

    // Refused by the cloud, the pages say so: never zeros, an empty list or "User not found".
    void aStoreUserSeesErrors()
    {
        signInAs(Fixture::storeUser);
        QVERIFY(!app().providers().watch<IsSuperAdminProvider>()->value());
        // A store user does not get the stored list: the service answers with the deployment's
        // address alone, so the stored operator's address does not show.
        QCOMPARE(awaitTask(service().getAdminEmails()).emails, QStringList{Fixture::deploymentOperator});
        UsersListScreenModel list(app().services());
        QVERIFY(settled(list));
        QCOMPARE(list.status(), ScreenModel::Status::Failed);
        QVERIFY(list.errorText().startsWith("Error: "));
        UserDetailScreenModel detail(app().services(), "store_01");
        QVERIFY(QTest::qWaitFor([&] { return detail.status() != ScreenModel::Status::Loading; }, 10000));
        QCOMPARE(detail.status(), ScreenModel::Status::Failed);
        QVERIFY(detail.notice().startsWith("Error: "));
        // Signs the operator back in, as the account is shared with the tests that follow.
        signInAs(Fixture::deploymentOperator);
    }

    // "Recalculate Stats" runs once at a time and ends in its result or its error.
    void recalculationShowsItsEnd_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("said");
        QTest::newRow("an operator") << Fixture::deploymentOperator << "Recalculated stats — ";
        QTest::newRow("refused") << Fixture::storeUser << "Failed to recalculate stats: ";
    }
    void recalculationShowsItsEnd()
    {
        QFETCH(QString, who);
        QFETCH(QString, said);
        signInAs(who);
        SuperAdminDashboardScreenModel dashboard(app().services());
        QStringList messages;
        // Collects the texts in the order they come. The model is also the connection's context,
        // so the lambda is no longer called once the model is gone.
        connect(&dashboard, &ScreenModel::message, &dashboard, [&](const QString& text) { messages << text; });
        // The call returns whether a run was started. The flag is set at once, before any answer,
        // which is what lets the second call be refused while the first is still under way.
        QVERIFY(dashboard.recalculate());
        QVERIFY(dashboard.recalculating());
        QVERIFY(!dashboard.recalculate());
        QVERIFY(QTest::qWaitFor([&] { return !dashboard.recalculating(); }, 10000));
        // One run gives exactly one message, its result or its error. The refused second call adds
        // none.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(said), qPrintable(messages.first()));
        signInAs(Fixture::deploymentOperator);
    }
};

// Gives the tests a QCoreApplication, whose event loop the tasks and waits need, without a GUI;
// the screen models are tested apart from their views.
QTEST_GUILESS_MAIN(TestOperatorConsole)
#include "tst_operator_console.moc"
