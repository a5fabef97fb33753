/*
 * Runs reads, queries, listens and commits against a RuledStore and checks which callers are let
 * through. Each test arranges its documents through write(), which commits to the plain store past
 * the rules, then acts through m_ruled as one caller; errorOf() turns a thrown error into a value
 * that isRefusal() can judge. The functions ending in _data supply rows, and init() gives each row
 * a fresh store holding the seed, so no row sees what another left. Where a commit is refused,
 * many tests also read the plain store to show that none of it landed.
 */
#include "store_member_rights.h"

#include "store/cloud_document_store.h"
#include "store/rules/ruled_store.h"

#include "core/data/db/database_error.h"
#include "core/data/db/field_transform.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/store_rules_requests.h"
#include "support/store_rules_table.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using StoreRulesTable::Caller;
using StoreRulesTable::callerNamed;
using StoreRulesTable::pathNamed;
using StoreRulesTable::collectionOf;
using StoreRulesTable::isRefusal;
using StoreRulesTable::oneWrite;

namespace {

// The rules take two functions: one tells from an address whether it is the operator's, the other
// looks up what a member may do. Passing the table's own operator address keeps the rows and the
// rules in agreement about who the operator is.
StoreRules tableRules()
{
    return StoreRules({[](const QString& email) { return email == StoreRulesTable::operatorEmail(); }, storeMemberRights});
}

// Declared ahead of its definition because lines() below calls it.
QVariantList storedLines();

// Wraps the transform as a field value, so the store adds to the balance it holds instead of
// overwriting it. The sign carries the direction: on a balance of 100, balanceIncrement(-25.5)
// leaves 74.5.
QVariant balanceIncrement(double by)
{
    return QVariant::fromValue(FieldTransform{FieldTransform::Kind::Increment, by});
}

// The amount is stored as given and the type tells its direction: a purchase raises the debt and a
// payment lowers it. A payment of 25.5 therefore goes with an increment of -25.5, not with a
// negative amount.
QVariantMap ledgerEntry(const QString& customer, const QString& type, double amount)
{
    return {{"customerId", customer}, {"type", type}, {"amount", amount}};
}

// A commit over a store holding g1 (owing 100, booked by e1) and g2 (owing nothing).
struct LedgerCase
{
    // Printed when a check fails. The cases run in a loop inside one test function, so the test
    // row's name does not tell them apart.
    const char* name;
    QList<WriteOperation> writes;
    bool allowed;
};

// A commit is allowed when the change it makes to a customer's balance equals the sum of the
// entries it adds for that customer. Purchases of 50 and payments of 20 need one increment of 30;
// an increment of 40 beside an entry of 39.99 is refused. Changing an entry's amount or customer,
// or deleting it while its customer stays, is refused too.
QList<LedgerCase> ledgerCases()
{
    // g1, g2 and e1 are stored before each case runs; t1 and t2 are free ids. Any path a new case
    // writes must also be in the list of paths in aBalanceMovesOnlyWithItsEntries(), or it is
    // neither cleared between cases nor checked afterwards.
    const QString g1 = "users/ownerA/customers/g1";
    const QString g2 = "users/ownerA/customers/g2";
    const QString e1 = "users/ownerA/transactions/e1";
    const QString t1 = "users/ownerA/transactions/t1";
    const QString t2 = "users/ownerA/transactions/t2";
    using W = WriteOperation;
    // The last case sets e1 again, although it is already stored with 100. The set would replace
    // that entry, leaving 100 booked while the increment took the balance to 200, so it is refused
    // even though increment and entry match within the commit.
    return {
        {"credit with its purchase", {W::update(g1, {{"balance", balanceIncrement(40)}}), W::set(t1, ledgerEntry("g1", "purchase", 40), {})}, true},
        {"payment with its payment", {W::update(g1, {{"balance", balanceIncrement(-25.5)}}), W::set(t1, ledgerEntry("g1", "payment", 25.5), {})}, true},
        {"two entries, one increment",
         {W::set(t1, ledgerEntry("g1", "purchase", 50), {}), W::update(g1, {{"balance", balanceIncrement(30)}}), W::set(t2, ledgerEntry("g1", "payment", 20), {})},
         true},
        {"a new customer with its opening entry",
         {W::set("users/ownerA/customers/g3", {{"name", "New"}, {"balance", 75.0}}, {}), W::set(t1, ledgerEntry("g3", "purchase", 75), {})},
         true},
        {"a new customer owing nothing", {W::set("users/ownerA/customers/g4", {{"name", "New"}, {"balance", 0.0}}, {})}, true},
        {"details only", {W::update(g1, {{"name", "Renamed"}})}, true},
        {"a whole set keeping the balance", {W::set(g1, {{"name", "Renamed"}, {"balance", 100.0}}, {})}, true},
        {"an entry's note", {W::update(e1, {{"note", "rice"}})}, true},
        {"the customer with its entries", {W::remove(g1), W::remove(e1)}, true},
        {"the customer alone", {W::remove(g1)}, true},
        {"a balance written outright", {W::update(g1, {{"balance", 150.0}})}, false},
        {"an increment without its entry", {W::update(g1, {{"balance", balanceIncrement(40)}})}, false},
        {"an entry without its increment", {W::set(t1, ledgerEntry("g1", "purchase", 40), {})}, false},
        {"sums a paisa apart", {W::update(g1, {{"balance", balanceIncrement(40)}}), W::set(t1, ledgerEntry("g1", "purchase", 39.99), {})}, false},
        {"the entry of another customer", {W::update(g1, {{"balance", balanceIncrement(40)}}), W::set(t1, ledgerEntry("g2", "purchase", 40), {})}, false},
        {"a payment booked as a purchase", {W::update(g1, {{"balance", balanceIncrement(-40)}}), W::set(t1, ledgerEntry("g1", "purchase", 40), {})}, false},
        {"a negative amount", {W::update(g1, {{"balance", balanceIncrement(-40)}}), W::set(t1, ledgerEntry("g1", "purchase", -40), {})}, false},
        {"an unknown type", {W::update(g1, {{"balance", balanceIncrement(40)}}), W::set(t1, ledgerEntry("g1", "gift", 40), {})}, false},
        {"a new customer's balance without its entry", {W::set("users/ownerA/customers/g5", {{"name", "New"}, {"balance", 75.0}}, {})}, false},
        {"a whole set dropping the balance", {W::set(g1, {{"name", "Renamed"}}, {})}, false},
        {"an entry's amount changed", {W::update(e1, {{"amount", 10.0}})}, false},
        {"an entry moved to another customer", {W::update(e1, {{"customerId", "g2"}})}, false},
        {"an entry deleted alone", {W::remove(e1)}, false},
        {"an entry booked again on its id", {W::set(e1, ledgerEntry("g1", "purchase", 100), {}), W::update(g1, {{"balance", balanceIncrement(100)}})}, false},
    };
}

// The stored lines with the first one in another state, and one more of its fields changed.
QVariantList lines(const QString& firstState, const QString& field = {}, const QVariant& value = {})
{
    QVariantList items = storedLines();
    // toMap() gives a copy, so the changed line has to be put back into the list before it is
    // returned.
    QVariantMap first = items.first().toMap();
    first.insert("status", firstState);
    // With no field named, only the line's state differs from what is stored. With one, insert()
    // overwrites the stored value: lines("ready", "price", 1.0) turns the first line's 220 into 1
    // and leaves the second line alone.
    if (!field.isEmpty())
        first.insert(field, value);
    items.first() = first;
    return items;
}

// Two lines of an order the kitchen is cooking, as the till writes them.
QVariantList storedLines()
{
    // The first line is the one lines() changes, so rows that expect a permitted move rely on its
    // starting at "preparing". Quantities are whole-number values here, which is what lets a row
    // below send the same quantity as a real and expect it to count as unchanged.
    return {QVariantMap{{"productId", "p1"}, {"name", "Paneer Tikka"}, {"price", 220.0}, {"quantity", qint64(2)},
                        {"unit", "pcs"}, {"status", "preparing"}, {"kotNumber", qint64(1)}},
            QVariantMap{{"productId", "p2"}, {"name", "Butter Naan"}, {"price", 45.0}, {"quantity", qint64(4)},
                        {"unit", "pcs"}, {"status", "pending"}, {"kotNumber", qint64(1)}}};
}

}  // namespace

// Qt Test calls init() before each test function and again before each data row, so a test may
// write over seeded documents freely. State that has to carry over between steps must stay within
// one function.
class TestStoreRules : public QObject
{
    Q_OBJECT

private:
    // Operator status is asked of the rules under test and not stated by the row, so it follows
    // the address alone. The result holds who the caller is and no member rights; those are looked
    // up when an operation is judged. It needs m_ruled, so call it after init().
    StoreCaller callerOf(const Caller& caller) const
    {
        return {caller.uid, caller.email, m_ruled->rules().isOperator(caller.email), true};
    }

    // Every watched document as the store holds it, with its version.
    QMap<QString, QString> dump() const
    {
        // A missing document gets no key, and the version stands before the content. Comparing two
        // dumps therefore shows a document created, deleted or changed, and also one rewritten
        // with equal content under a new version. Documents outside the watched paths do not
        // appear.
        QMap<QString, QString> documents;
        for (const QString& path : StoreRulesTable::watchedPaths()) {
            if (const std::optional<StoredDocument> document = m_store->read(path))
                documents.insert(path, QString::number(document->version) + QLatin1Char(' ') +
                                           QString::fromUtf8(QJsonDocument::fromVariant(document->data).toJson()));
        }
        return documents;
    }

    // Commits straight to the store, so it can set up records that no caller may write, such as
    // member records or invitations. The set is not a merge: fields absent from the data are gone
    // afterwards, which is why tests that change one field read the record first.
    void write(const QString& path, const QVariantMap& data)
    {
        awaitTask(m_store->commit(oneWrite(WriteOperation::set(path, data, {}))));
    }

    // Members are destroyed in reverse order of declaration: the ruled store, the store, the
    // clock, and the folder last. Keep this order, since the store is built on the clock and on a
    // file in the folder, and the ruled store on the store.
    QTemporaryDir m_dir;
    FakeClock m_clock;
    // The same store that m_ruled guards. Tests use it directly to arrange documents and to see
    // what really landed.
    std::unique_ptr<CloudDocumentStore> m_store;
    std::unique_ptr<RuledStore> m_ruled;

private slots:
    // Rebuilds both stores on a new file and seeds it.
    void init()
    {
        // The ruled store goes before the store it was made over, and the store goes before its
        // file is removed, so the file is no longer in use when it is deleted. On the first run
        // there is nothing to remove, and that result is ignored.
        m_ruled.reset();
        m_store.reset();
        QFile::remove(m_dir.filePath("store.sqlite"));
        m_store = std::make_unique<CloudDocumentStore>(m_dir.filePath("store.sqlite"), m_clock);
        m_ruled = std::make_unique<RuledStore>(*m_store, tableRules());
        QList<WriteOperation> writes;
        // The seed goes in as a single commit. listenFollowsOnlyWhatTheCallerMayRead() counts on
        // this: it expects the store to stand at sequence 1 once a listen has caught up.
        for (const auto& [path, data] : StoreRulesTable::seed())
            writes.append(WriteOperation::set(path, data, {}));
        awaitTask(m_store->commit({QString(), writes, {}}));
    }

    // The rows must supply the four columns table() fetches: caller, path, operation and allowed.
    void table_data() { StoreRulesTable::addRows(); }

    // A path belongs to a store when its first segment is exactly "users" and a second one
    // follows. "usersX/s1" and "Users/s1" fail on the first segment, "users" and "users/" on the
    // second; anything deeper, as in "users/s1/bills/b1", still gives s1.
    void aPathNamesItsStore_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("store");   // empty: none
        QTest::newRow("the store document") << "users/s1" << "s1";
        QTest::newRow("a record below it") << "users/s1/bills/b1" << "s1";
        QTest::newRow("the collection alone") << "users" << "";
        QTest::newRow("an empty store segment") << "users//bills/b1" << "";
        QTest::newRow("a trailing slash") << "users/" << "";
        QTest::newRow("a longer first segment") << "usersX/s1" << "";
        QTest::newRow("another collection") << "operators/s1" << "";
        QTest::newRow("another case") << "Users/s1" << "";
    }

    void aPathNamesItsStore()
    {
        QFETCH(QString, path);
        QFETCH(QString, store);
        // A path without a store gives an empty optional, which value_or() turns into the column's
        // mark for none, so both outcomes fit one comparison.
        QCOMPARE(StoreRules::storeOf(path).value_or(QString()), store);
    }

    // Tries one operation as one caller and compares the outcome with the row. A refusal must be
    // the rules' own kind of error, not merely any failure, and must leave the watched documents
    // as they were.
    void table()
    {
        QFETCH(QString, caller);
        QFETCH(QString, path);
        QFETCH(char, operation);
        QFETCH(bool, allowed);
        const Caller& who = callerNamed(caller);
        const StoreCaller storeCaller = callerOf(who);
        // A path in the table may depend on who asks, so both the existing and the new document
        // are resolved for this caller. The new one serves the create case alone, because a set on
        // a document already stored would be judged as an update.
        const QString document = StoreRulesTable::resolved(pathNamed(path).document, who);
        const QString created = StoreRulesTable::resolved(pathNamed(path).newDocument, who);
        const QMap<QString, QString> before = dump();

        // Stays empty when the operation succeeds. A row must use one of the six letters below,
        // since any other letter would run nothing and leave this looking like success.
        std::optional<DatabaseError> error;
        switch (operation) {
        case 'g':
            error = errorOf([&] { return m_ruled->getDocument(storeCaller, document); });
            break;
        case 'q':
            // A query is judged on the collection that holds the document, not on the document
            // itself.
            error = errorOf([&] { return m_ruled->runQuery(storeCaller, collectionOf(document)); });
            break;
        case 'l':
            // Opened without a starting sequence and without handlers, because what is tested is
            // whether the listen may be opened, not what it delivers.
            error = errorOf([&] { return m_ruled->listen(storeCaller, ListenTarget::ofDocument(document), std::nullopt, {}); });
            break;
        case 'c':
            error = errorOf([&] {
                return m_ruled->commit(storeCaller, oneWrite(WriteOperation::set(created, {{"name", "New"}}, {})));
            });
            break;
        case 'u':
            error = errorOf([&] {
                // The update writes a field of no meaning to any special right, so it tests the
                // general right to change the document. The narrower rights for single fields have
                // tests of their own below.
                return m_ruled->commit(storeCaller, oneWrite(WriteOperation::update(document, {{"touched", true}})));
            });
            break;
        case 'd':
            error = errorOf([&] { return m_ruled->commit(storeCaller, oneWrite(WriteOperation::remove(document))); });
            break;
        }
        if (allowed) {
            QVERIFY2(!error, error ? qPrintable(error->message()) : "");
        } else {
            // The message falls back to "allowed" when there was no error at all, which tells an
            // operation wrongly let through from one that failed for another reason.
            QVERIFY2(isRefusal(error), error ? qPrintable(error->message()) : "allowed");
            QCOMPARE(dump(), before);
        }
    }

    // A sale lowers stock under the sale's right; the same right edits nothing else of a product.
    void stockChangeRidesTheRecordsRight_data()
    {
        // Every update is judged by the whole set of fields it names. Stock alone, or stock with
        // updatedAt, passes under the right to create the record it belongs to; adding a price to
        // the same update has the whole update refused.
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QVariantMap>("change");
        QTest::addColumn<bool>("allowed");
        const QString product = "users/ownerA/products/p1";
        const QString ingredient = "users/ownerA/ingredients/i1";
        const QVariantMap stock{{"stock", 7}};
        const QVariantMap ingredientStock{{"currentStock", 3.5}};
        // A sale lowers what it sold under create on "/billing".
        QTest::newRow("cashier, stock") << "cashier" << product << stock << true;
        QTest::newRow("cashier, stock and time") << "cashier" << product << QVariantMap{{"stock", 7}, {"updatedAt", 1}} << true;
        QTest::newRow("cashier, price") << "cashier" << product << QVariantMap{{"price", 1}} << false;
        QTest::newRow("cashier, stock and price") << "cashier" << product << QVariantMap{{"stock", 7}, {"price", 1}} << false;
        QTest::newRow("staff, stock") << "staff" << product << stock << false;
        QTest::newRow("revoked member, stock") << "revoked member" << product << stock << false;
        // A wastage entry lowers its ingredient under create on "/wastage" (the custom member
        // below has only that).
        QTest::newRow("wastage logger, ingredient stock") << "custom" << ingredient << ingredientStock << true;
        QTest::newRow("wastage logger, ingredient stock and time")
            << "custom" << ingredient << QVariantMap{{"currentStock", 3.5}, {"updatedAt", 1}} << true;
        QTest::newRow("wastage logger, ingredient name") << "custom" << ingredient << QVariantMap{{"name", "Salt"}} << false;
        QTest::newRow("wastage logger, ingredient stock and cost")
            << "custom" << ingredient << QVariantMap{{"currentStock", 3.5}, {"costPerUnit", 1}} << false;
        // The right to log wastage reaches an ingredient's stock and not a product's, and the next
        // row shows the reverse for a cashier. The two rights do not stand in for each other.
        QTest::newRow("wastage logger, a product's stock") << "custom" << product << stock << false;
        QTest::newRow("cashier, ingredient stock") << "cashier" << ingredient << ingredientStock << false;
        QTest::newRow("revoked member, ingredient stock") << "revoked member" << ingredient << ingredientStock << false;
        // A clock-out closes the clock-in under create on "/my-attendance" (staff have it).
        const QString attendance = "users/ownerA/attendance/a1";
        // These are fields of the clock-out only. The rows after it add the place fields, which
        // are accepted as well, and clockIn, which is refused even when it comes along with a
        // valid clock-out.
        const QVariantMap clockOut{{"clockOut", 5}, {"status", "clockedOut"}, {"clockOutSource", "staff"}};
        QTest::newRow("staff, clock-out") << "staff" << attendance << clockOut << true;
        QTest::newRow("staff, clock-out with its place")
            << "staff" << attendance << QVariantMap{{"clockOut", 5}, {"clockOutLat", 1.5}, {"clockOutInside", true}} << true;
        QTest::newRow("staff, clock-in moved") << "staff" << attendance << QVariantMap{{"clockIn", 1}} << false;
        QTest::newRow("staff, clock-out and clock-in moved")
            << "staff" << attendance << QVariantMap{{"clockOut", 5}, {"clockIn", 1}} << false;
        QTest::newRow("revoked member, clock-out") << "revoked member" << attendance << clockOut << false;
    }

    // Writes the documents the rows point at, then sends the row's change as a single update. The
    // "custom" caller has no more than view and create on "/wastage", so an allowed ingredient row
    // can rest on nothing else.
    void stockChangeRidesTheRecordsRight()
    {
        QFETCH(QString, caller);
        QFETCH(QString, document);
        QFETCH(QVariantMap, change);
        QFETCH(bool, allowed);
        write("users/ownerA/ingredients/i1", {{"name", "Paneer"}, {"currentStock", 4.0}});
        write("users/ownerA/attendance/a1", {{"staffId", "m-staff"}, {"clockIn", 1}, {"status", "clockedIn"}});
        // Replaces the member's whole record, because rights are read from it when a commit is
        // judged. With this in place before the commit, the rules need no rebuilding for the new
        // rights to count.
        write("users/ownerA/members/m-custom",
              {{"email", "custom@quelmo.test"}, {"role", "custom"}, {"status", "active"}, {"permissionMode", "custom_only"},
               {"customPermissions", QVariantMap{{"/wastage", QVariantList{"view", "create"}}}}});
        const StoreCaller who = callerOf(callerNamed(caller));
        const std::optional<DatabaseError> error = errorOf([&] {
            return m_ruled->commit(who, oneWrite(WriteOperation::update(document, change)));
        });
        if (allowed)
            QVERIFY2(!error, error ? qPrintable(error->message()) : "");
        else
            QVERIFY2(isRefusal(error), error ? qPrintable(error->message()) : "allowed");
    }

    // The order flows move a table's status and link, and billing marks an order billed, under
    // the right the flow was let through with; nothing else of either is opened by it.
    void orderFlowsWriteUnderTheirOwnRights_data()
    {
        // The rights column becomes the custom member's whole permission map, so each row shows
        // what one right opens by itself. Column names matter here:
        // orderFlowsWriteUnderTheirOwnRights() fetches them by name, and the QR menu test runs the
        // same body with its own rows.
        QTest::addColumn<QVariantMap>("rights");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("update");
        QTest::addColumn<bool>("allowed");
        const QVariantMap occupy{{"status", "occupied"}, {"currentOrderId", "o1"}, {"updatedAt", qint64(1)}};
        // Freeing a table writes a stored null into the link instead of leaving the field out; an
        // update that did not name the field would keep the old order id.
        const QVariantMap free{{"status", "available"}, {"currentOrderId", QVariant::fromValue(nullptr)}};
        const QVariantMap billed{{"status", "billed"}, {"updatedAt", qint64(1)}};
        const QVariantMap taking{{"/tables", QVariantList{"view", "create"}}};
        // Placing an order rides on create and cancelling one on delete, both under "/tables".
        // Neither set holds update, so the allowed table rows cannot pass by the general right to
        // edit tables.
        const QVariantMap cancelling{{"/tables", QVariantList{"view", "delete"}}};
        const QVariantMap billing{{"/billing", QVariantList{"view", "create"}}};
        const QVariantMap kitchen{{"/kitchen", QVariantList{"view", "update"}}};
        const QString table = "users/ownerA/tables/t1";
        const QString order = "users/ownerA/orders/o1";
        QTest::newRow("placing occupies the table") << taking << table << occupy << true;
        QTest::newRow("placing edits no table") << taking << table << QVariantMap{{"capacity", qint64(8)}} << false;
        QTest::newRow("cancelling frees the table") << cancelling << table << free << true;
        QTest::newRow("billing frees the table") << billing << table << free << true;
        QTest::newRow("billing marks the order billed") << billing << order << billed << true;
        QTest::newRow("billing changes no lines") << billing << order << QVariantMap{{"items", QVariantList{}}} << false;
        // Billing may move an order to "billed" and to no other state this way: the same field
        // with "cancelled" is refused under the same right.
        QTest::newRow("billing cancels nothing") << billing << order << QVariantMap{{"status", "cancelled"}} << false;
        QTest::newRow("the kitchen moves no table") << kitchen << table << occupy << false;
        // Order o1 is stored without lines, so an empty list adds and drops none. On o2, which has
        // two lines, leaving out just one of them is refused further down.
        QTest::newRow("the kitchen moves lines") << kitchen << order << QVariantMap{{"items", QVariantList{}}} << true;

        // The kitchen moves line states and nothing else of an order.
        const QString cooking = "users/ownerA/orders/o2";
        const QString closed = "users/ownerA/orders/o3";
        // The update carries the whole list of lines, because the lines are one field of the
        // order. The rules therefore have to compare it with the stored list to find what the
        // kitchen really changed.
        const QVariantMap ready{{"items", lines("ready")}, {"updatedAt", qint64(1)}};
        QTest::newRow("the kitchen readies a line") << kitchen << cooking << ready << true;
        QTest::newRow("the kitchen readies a line and the order")
            << kitchen << cooking << QVariantMap{{"items", lines("ready")}, {"status", "ready"}} << true;
        // The stored quantity is the integer 2 and this sends 2.0. The row passes only if lines
        // are compared by number and not by type, so a quantity that comes back as a real is not
        // taken for an edit.
        QVariantList asReals = lines("ready");
        QVariantMap realQuantity = asReals.first().toMap();
        realQuantity.insert("quantity", 2.0);
        asReals.first() = realQuantity;
        QTest::newRow("the kitchen's quantity read back as a real") << kitchen << cooking << QVariantMap{{"items", asReals}}
                                                                   << true;
        QTest::newRow("the kitchen, view only") << QVariantMap{{"/kitchen", QVariantList{"view"}}} << cooking << ready << false;
        QTest::newRow("the kitchen reprices a line")
            << kitchen << cooking << QVariantMap{{"items", lines("ready", "price", 1.0)}} << false;
        QTest::newRow("the kitchen changes a quantity")
            << kitchen << cooking << QVariantMap{{"items", lines("ready", "quantity", qint64(9))}} << false;
        QTest::newRow("the kitchen renames a line")
            << kitchen << cooking << QVariantMap{{"items", lines("ready", "name", "Water")}} << false;
        // Appends a third line to the two stored ones; the next row sends one line instead of two.
        // Each line that remains is valid in itself, so the refusal has to come from the changed
        // number of lines.
        QTest::newRow("the kitchen adds a line")
            << kitchen << cooking << QVariantMap{{"items", QVariantList(lines("ready")) << storedLines().first()}} << false;
        QTest::newRow("the kitchen drops a line")
            << kitchen << cooking << QVariantMap{{"items", QVariantList{lines("ready").first()}}} << false;
        QTest::newRow("the kitchen's unknown line state")
            << kitchen << cooking << QVariantMap{{"items", lines("eaten")}} << false;
        // The order's own state may move along with the lines, as the "ready" row above shows, but
        // not to "cancelled" or "billed", which close the order.
        QTest::newRow("the kitchen cancels the order")
            << kitchen << cooking << QVariantMap{{"items", lines("ready")}, {"status", "cancelled"}} << false;
        QTest::newRow("the kitchen bills the order")
            << kitchen << cooking << QVariantMap{{"items", lines("ready")}, {"status", "billed"}} << false;
        QTest::newRow("the kitchen discounts the order")
            << kitchen << cooking << QVariantMap{{"items", lines("ready")}, {"discount", 50.0}} << false;
        // Without lines in the update, the order's state is not the kitchen's to change, though
        // the same state is accepted beside a line change.
        QTest::newRow("the kitchen's status alone") << kitchen << cooking << QVariantMap{{"status", "ready"}} << false;
        // Order o3 is stored as billed. Its lines and state are ones the kitchen may otherwise
        // write, so the refusal comes from the order being closed already.
        QTest::newRow("the kitchen reopens a billed order")
            << kitchen << closed << QVariantMap{{"items", lines("served")}, {"status", "served"}} << false;
        // Billing's update right edits no order.
        const QVariantMap till{{"/billing", QVariantList{"view", "create", "update"}}};
        QTest::newRow("the till discounts an order") << till << cooking << QVariantMap{{"discount", 50.0}} << false;
        QTest::newRow("the till moves lines") << till << cooking << ready << false;
    }

    // Gives the custom member the row's rights, writes the table and orders the rows name, and
    // sends the update. qrMenuWritesOnlyItsFields() calls this too, so a change to the fetched
    // columns or the caller affects both sets of rows.
    void orderFlowsWriteUnderTheirOwnRights()
    {
        QFETCH(QVariantMap, rights);
        QFETCH(QString, path);
        QFETCH(QVariantMap, update);
        QFETCH(bool, allowed);
        write("users/ownerA/members/m-custom", {{"email", "custom@quelmo.test"}, {"role", "custom"}, {"status", "active"},
                                                {"permissionMode", "custom_only"}, {"customPermissions", rights}});
        write("users/ownerA/tables/t1", {{"number", qint64(1)}, {"status", "available"}});
        // The three orders differ in what the rows need: o1 is served and has no lines, o2 is
        // still cooking with two lines, and o3 has the same lines but is billed.
        write("users/ownerA/orders/o1", {{"orderNumber", qint64(12)}, {"status", "served"}});
        write("users/ownerA/orders/o2", {{"orderNumber", qint64(13)}, {"status", "preparing"}, {"items", storedLines()}});
        write("users/ownerA/orders/o3", {{"orderNumber", qint64(14)}, {"status", "billed"}, {"items", storedLines()}});
        const StoreCaller caller = callerOf(callerNamed("custom"));
        const auto error = errorOf([&] { return m_ruled->commit(caller, oneWrite(WriteOperation::update(path, update))); });
        if (allowed)
            QVERIFY2(!error, error ? qPrintable(error->message()) : "");
        else
            QVERIFY2(isRefusal(error), error ? qPrintable(error->message()) : "allowed");
    }

    // A table with guests, an order or a reservation is never deleted, not even by its owner; the
    // kitchen's view of orders reads them.
    void onlyAvailableTablesAreDeleted_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<bool>("allowed");
        // Both callers get the same five rows, so the table's status decides the outcome and not
        // who asks.
        for (const char* caller : {"owner", "custom"}) {
            const QString who = QString::fromLatin1(caller);
            QTest::addRow("%s, available", caller) << who << QVariant("available") << true;
            // An invalid QVariant stands for a table stored with no status field at all, which
            // counts as available and may be deleted.
            QTest::addRow("%s, no status", caller) << who << QVariant() << true;
            QTest::addRow("%s, occupied", caller) << who << QVariant("occupied") << false;
            QTest::addRow("%s, reserved", caller) << who << QVariant("reserved") << false;
            QTest::addRow("%s, billing", caller) << who << QVariant("billing") << false;
        }
    }

    // The custom member holds every right on "/tables", delete included, so a refusal can come
    // only from the table's status. The view right on "/kitchen" is there for the two reads of an
    // order at the end.
    void onlyAvailableTablesAreDeleted()
    {
        QFETCH(QString, caller);
        QFETCH(QVariant, status);
        QFETCH(bool, allowed);
        write("users/ownerA/members/m-custom",
              {{"email", "custom@quelmo.test"}, {"role", "custom"}, {"status", "active"}, {"permissionMode", "custom_only"},
               {"customPermissions", QVariantMap{{"/tables", QVariantList{"view", "create", "update", "delete"}},
                                                 {"/kitchen", QVariantList{"view"}}}}});
        QVariantMap table{{"number", qint64(3)}};
        // The field is added only when the row has a value; inserting an invalid one would store a
        // status field where the row means none.
        if (status.isValid())
            table.insert("status", status);
        write("users/ownerA/tables/t3", table);
        write("users/ownerA/orders/o2", {{"orderNumber", qint64(13)}, {"status", "preparing"}});
        const StoreCaller who = callerOf(callerNamed(caller));
        const auto error = errorOf([&] { return m_ruled->commit(who, oneWrite(WriteOperation::remove("users/ownerA/tables/t3"))); });
        if (allowed) {
            QVERIFY2(!error, error ? qPrintable(error->message()) : "");
        } else {
            QVERIFY2(isRefusal(error), error ? qPrintable(error->message()) : "allowed");
            QVERIFY(m_store->read("users/ownerA/tables/t3"));
        }
        // Runs for both callers, whatever became of the delete: the order has to be readable as a
        // single document and through a query on its collection.
        QVERIFY(!errorOf([&] { return m_ruled->getDocument(who, "users/ownerA/orders/o2"); }));
        QVERIFY(!errorOf([&] { return m_ruled->runQuery(who, collectionOf("users/ownerA/orders/o2")); }));
    }

    // A till's bill queued while it was offline arrives after another till billed the order:
    // the commit closing the closed order again is refused whole, so its bill, raised balance
    // and ledger entry never land, whoever sends it.
    void aClosedOrderIsNotClosedAgain_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("closing");
        QTest::addColumn<bool>("allowed");
        // The one allowed row: a served order is still open, so closing it works. It proves that
        // the commit below is acceptable in itself, and that the refusals come from the stored
        // state.
        QTest::newRow("owner, served order billed") << QString("owner") << QString("served") << QString("billed") << true;
        for (const char* caller : {"owner", "manager"}) {
            const QString who = QString::fromLatin1(caller);
            QTest::addRow("%s, billed order billed again", caller) << who << QString("billed") << QString("billed") << false;
            QTest::addRow("%s, cancelled order billed", caller) << who << QString("cancelled") << QString("billed") << false;
            QTest::addRow("%s, billed order cancelled", caller) << who << QString("billed") << QString("cancelled") << false;
        }
    }
    // Sends a bill, the order's closing, a raised balance and its ledger entry as one commit, then
    // checks that a refusal kept all of it out.
    void aClosedOrderIsNotClosedAgain()
    {
        QFETCH(QString, caller);
        QFETCH(QString, stored);
        QFETCH(QString, closing);
        QFETCH(bool, allowed);
        write("users/ownerA/orders/o5", {{"orderNumber", qint64(15)}, {"status", stored}});
        write("users/ownerA/customers/g5", {{"name", "Guest"}, {"balance", 100.0}});
        const StoreCaller who = callerOf(callerNamed(caller));
        // The increment of 50 matches the purchase entry of 50, so the ledger rule has no
        // objection. That leaves the order's stored state as the reason for a refusal.
        const QList<WriteOperation> writes{
            WriteOperation::set("users/ownerA/bills/order_bill_o5", {{"billNumber", qint64(1009)}, {"total", 50.0}}, {}),
            WriteOperation::update("users/ownerA/orders/o5", {{"status", closing}}),
            WriteOperation::update("users/ownerA/customers/g5", {{"balance", balanceIncrement(50.0)}}),
            WriteOperation::set("users/ownerA/transactions/txn_order_bill_o5",
                                {{"customerId", "g5"}, {"type", "purchase"}, {"amount", 50.0}}, {})};
        const auto error = errorOf([&] { return m_ruled->commit(who, {QString(), writes, {}}); });
        if (allowed) {
            QVERIFY2(!error, error ? qPrintable(error->message()) : "");
            // The checks below describe a store the commit never reached; after an allowed commit
            // the bill exists and the balance is 150.
            return;
        }
        QVERIFY2(isRefusal(error), error ? qPrintable(error->message()) : "allowed");
        QVERIFY(!m_store->read("users/ownerA/bills/order_bill_o5"));
        // The balance is checked beside the bill because the writes stand in different documents:
        // a commit applied in part could have kept one and lost the other.
        QCOMPARE(m_store->read("users/ownerA/customers/g5")->data.value("balance").toDouble(), 100.0);
        QCOMPARE(m_store->read("users/ownerA/orders/o5")->data.value("status").toString(), stored);
    }

    // The same closing sent by a transaction that read the order while it was still open: the
    // store sends it back to read again (aborted) rather than refusing it, so the till that lost
    // the race learns the order was billed, not that it may not bill.
    void aTransactionThatReadAnOpenOrderReadsAgain()
    {
        write("users/ownerA/orders/o6", {{"orderNumber", qint64(16)}, {"status", "served"}});
        // Taken between the two writes, so it is the version of the order while it was still
        // served. The next write moves the order on and makes this version stale.
        const qint64 readAt = m_store->read("users/ownerA/orders/o6")->version;
        write("users/ownerA/orders/o6", {{"orderNumber", qint64(16)}, {"status", "billed"}});
        const QList<WriteOperation> writes{
            WriteOperation::set("users/ownerA/bills/order_bill_o6", {{"billNumber", qint64(1010)}, {"total", 50.0}}, {}),
            WriteOperation::update("users/ownerA/orders/o6", {{"status", "billed"}})};
        const auto error = errorOf([&] {
            // The last part of the request lists what the transaction read, with the version seen.
            // The stale version must be noticed before the closed order is judged, or the caller
            // would get a refusal instead of Aborted.
            return m_ruled->commit(callerOf(callerNamed("owner")), {QString(), writes, {{"users/ownerA/orders/o6", readAt}}});
        });
        QVERIFY(error);
        QCOMPARE(error->kind(), DatabaseError::Kind::Aborted);
        QVERIFY(!m_store->read("users/ownerA/bills/order_bill_o6"));
    }

    // A balance moves only with its entries, for the owner as for a member with every khata
    // right: each case on the same two customers, a refused commit leaving everything as it was.
    void aBalanceMovesOnlyWithItsEntries_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::newRow("owner") << "owner";
        QTest::newRow("manager") << "manager";
    }
    // Runs every ledger case in turn for one caller. init() runs once for the whole loop, so each
    // pass first puts the customers and entries back itself.
    void aBalanceMovesOnlyWithItsEntries()
    {
        QFETCH(QString, caller);
        const StoreCaller who = callerOf(callerNamed(caller));
        // Order matters: the five customers come first and the three entries after them, and the
        // check below splits the list at index 5. A new customer has to go before the entries and
        // move that split.
        const QStringList paths{"users/ownerA/customers/g1", "users/ownerA/customers/g2", "users/ownerA/customers/g3",
                                "users/ownerA/customers/g4", "users/ownerA/customers/g5", "users/ownerA/transactions/e1",
                                "users/ownerA/transactions/t1", "users/ownerA/transactions/t2"};
        for (const LedgerCase& ledgerCase : ledgerCases()) {
            // Every path is removed first and g1, g2 and e1 are set again after that, all in one
            // commit. The sets have to follow the removals, or the reset would delete what it had
            // just stored.
            QList<WriteOperation> reset;
            for (const QString& path : paths)
                reset.append(WriteOperation::remove(path));
            reset.append(WriteOperation::set("users/ownerA/customers/g1", {{"name", "Guest"}, {"balance", 100.0}}, {}));
            reset.append(WriteOperation::set("users/ownerA/customers/g2", {{"name", "Other"}, {"balance", 0.0}}, {}));
            reset.append(WriteOperation::set("users/ownerA/transactions/e1", ledgerEntry("g1", "purchase", 100), {}));
            awaitTask(m_store->commit({QString(), reset, {}}));
            // Keeps the version of each path, or a blank where nothing is stored. After a refusal
            // the same list must come out again, which catches a new document, a lost one and a
            // rewritten one.
            QMap<QString, QString> before;
            for (const QString& path : paths)
                before.insert(path, m_store->read(path) ? QString::number(m_store->read(path)->version) : QString());
            const auto error = errorOf([&] { return m_ruled->commit(who, {QString(), ledgerCase.writes, {}}); });
            if (!ledgerCase.allowed) {
                QVERIFY2(isRefusal(error), ledgerCase.name);
                for (const QString& path : paths)
                    QCOMPARE(m_store->read(path) ? QString::number(m_store->read(path)->version) : QString(), before.value(path));
                continue;
            }
            QVERIFY2(!error, qPrintable(QString::fromLatin1(ledgerCase.name) + ": " + (error ? error->message() : QString())));
            // Every customer still stored owes what its entries add up to.
            for (const QString& customer : paths.mid(0, 5)) {
                const std::optional<StoredDocument> stored = m_store->read(customer);
                // A case may have deleted the customer or never made it, and then there is no
                // balance to check. Deleting g1 alone is allowed and leaves e1 without a customer,
                // which is skipped here.
                if (!stored)
                    continue;
                // Adds up the stored entries of this customer, payments counting against
                // purchases. In the case of two entries, e1 gives 100, t1 adds 50 and t2 takes off
                // 20, so 130 is booked, and the balance of 100 raised by 30 agrees.
                double booked = 0;
                for (const QString& entryPath : paths.mid(5)) {
                    const std::optional<StoredDocument> held = m_store->read(entryPath);
                    // An entry names its customer by id alone, so the full path is built from it
                    // before comparing with the customer's path.
                    if (!held || customer != "users/ownerA/customers/" + held->data.value("customerId").toString())
                        continue;
                    const double amount = held->data.value("amount").toDouble();
                    booked += held->data.value("type") == QVariant("payment") ? -amount : amount;
                }
                // qFuzzyCompare() compares relative to the size of its values and does not work
                // against zero. Adding 1 to both sides keeps customers who owe nothing, such as g2
                // and g4, comparable.
                QVERIFY2(qFuzzyCompare(1 + stored->data.value("balance").toDouble(), 1 + booked),
                         qPrintable(QString::fromLatin1(ledgerCase.name) + ": " + customer));
            }
        }
    }

    // The QR menu's two writes, under update on "/qr-menu": the template on the store's document and
    // a product's visibility switch; nothing else of either.
    void qrMenuWritesOnlyItsFields_data()
    {
        // The columns have the names and types that orderFlowsWriteUnderTheirOwnRights() fetches,
        // because that function does the work for these rows.
        QTest::addColumn<QVariantMap>("rights");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("update");
        QTest::addColumn<bool>("allowed");
        const QVariantMap menu{{"/qr-menu", QVariantList{"view", "update"}}};
        const QVariantMap viewing{{"/qr-menu", QVariantList{"view"}}};
        const QString store = "users/ownerA";
        const QString product = "users/ownerA/products/p1";
        QTest::newRow("template") << menu << store << QVariantMap{{"qrMenuTemplate", "premium"}} << true;
        // One field outside the menu's own spoils the update, as with stock: the template is
        // allowed by itself and refused together with the shop name.
        QTest::newRow("template and shop name") << menu << store
                                                << QVariantMap{{"qrMenuTemplate", "premium"}, {"shopName", "X"}} << false;
        QTest::newRow("template, view only") << viewing << store << QVariantMap{{"qrMenuTemplate", "premium"}} << false;
        QTest::newRow("visibility") << menu << product << QVariantMap{{"showInQrMenu", false}} << true;
        QTest::newRow("price") << menu << product << QVariantMap{{"price", 1}} << false;
        QTest::newRow("visibility and price") << menu << product << QVariantMap{{"showInQrMenu", false}, {"price", 1}}
                                              << false;
        QTest::newRow("visibility, view only") << viewing << product << QVariantMap{{"showInQrMenu", false}} << false;
    }

    void qrMenuWritesOnlyItsFields()
    {
        // QFETCH looks columns up by name in the row now running, so the other test's body picks
        // up this test's rows. It also writes tables and orders that these rows do not use.
        orderFlowsWriteUnderTheirOwnRights();
    }

    // Points, the ledger, the programme and an offer's figures change only through the loyalty
    // handlers; of an offer a member with update on "/coupons" switches only whether it is on.
    void loyaltyRecordsChangeThroughTheHandlers_data()
    {
        // The create column chooses between setting a new document and updating one that is
        // stored, so the same columns serve enrolments and edits.
        QTest::addColumn<QVariantMap>("rights");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<bool>("allowed");
        // Callers get all four actions, so a refusal cannot be put down to a missing action: even
        // the full right on "/coupons" does not open an offer's value, a new offer or a customer's
        // points.
        const QStringList all{"view", "create", "update", "delete"};
        const QVariantMap cashier{{"/billing", all}, {"/khata", all}};
        const QVariantMap offers{{"/coupons", all}};
        const QVariantMap viewing{{"/coupons", QVariantList{"view"}}};
        const QString offer = "users/ownerA/coupons/c1";
        const QString points = "users/ownerA/loyaltyCustomers/g1";
        QTest::newRow("a cashier's points") << cashier << false << points << QVariantMap{{"points", qint64(9999)}} << false;
        QTest::newRow("a cashier's enrolment") << cashier << true << "users/ownerA/loyaltyCustomers/g2"
                                               << QVariantMap{{"points", qint64(500)}} << false;
        QTest::newRow("a cashier's ledger entry") << cashier << true << "users/ownerA/loyaltyLedger/e1"
                                                  << QVariantMap{{"points", qint64(500)}} << false;
        QTest::newRow("a cashier's use count") << cashier << false << offer << QVariantMap{{"usedCount", qint64(0)}} << false;
        QTest::newRow("the offers' points") << offers << false << points << QVariantMap{{"points", qint64(9999)}} << false;
        QTest::newRow("the offers' programme") << offers << false << "users/ownerA/loyaltySettings/program"
                                               << QVariantMap{{"pointValue", 100.0}} << false;
        QTest::newRow("an offer's value") << offers << false << offer << QVariantMap{{"value", 90.0}} << false;
        QTest::newRow("an offer's switch and value")
            << offers << false << offer << QVariantMap{{"isActive", false}, {"value", 90.0}} << false;
        QTest::newRow("a new offer") << offers << true << "users/ownerA/coupons/c2"
                                     << QVariantMap{{"code", "FREE"}, {"value", 100.0}} << false;
        // The single allowed row. Together with the row that also sends a value, it shows that the
        // switch must be the only field in the update.
        QTest::newRow("an offer's switch") << offers << false << offer << QVariantMap{{"isActive", false}} << true;
        QTest::newRow("an offer's switch, view only") << viewing << false << offer << QVariantMap{{"isActive", false}}
                                                      << false;
        QTest::newRow("a cashier's switch") << cashier << false << offer << QVariantMap{{"isActive", false}} << false;
    }

    // Writes an offer, a points record and the programme first, so that the update rows meet
    // stored documents and are judged as changes to them.
    void loyaltyRecordsChangeThroughTheHandlers()
    {
        QFETCH(QVariantMap, rights);
        QFETCH(bool, create);
        QFETCH(QString, path);
        QFETCH(QVariantMap, data);
        QFETCH(bool, allowed);
        write("users/ownerA/members/m-custom", {{"email", "custom@quelmo.test"}, {"role", "custom"}, {"status", "active"},
                                                {"permissionMode", "custom_only"}, {"customPermissions", rights}});
        write("users/ownerA/coupons/c1", {{"code", "TEN"}, {"type", "percentage"}, {"value", 10.0}, {"isActive", true},
                                          {"usedCount", qint64(3)}});
        write("users/ownerA/loyaltyCustomers/g1", {{"points", qint64(20)}});
        write("users/ownerA/loyaltySettings/program", {{"enabled", true}, {"pointValue", 1.0}});
        const StoreCaller caller = callerOf(callerNamed("custom"));
        // A set is judged as a create only because the create rows name ids that are not written
        // above, such as c2 and g2.
        const WriteOperation operation = create ? WriteOperation::set(path, data, {}) : WriteOperation::update(path, data);
        const auto error = errorOf([&] { return m_ruled->commit(caller, oneWrite(operation)); });
        if (allowed)
            QVERIFY2(!error, error ? qPrintable(error->message()) : "");
        else
            QVERIFY2(isRefusal(error), error ? qPrintable(error->message()) : "allowed");
        // Reading stays with both rights.
        QVERIFY(!errorOf([&] { return m_ruled->runQuery(caller, collectionOf("users/ownerA/coupons/c1")); }));
    }

    // A batch is judged write by write before any of it applies.
    void refusedWriteInBatchAppliesNothing()
    {
        // The new bill stands before the removal, so the refusal of the second write comes after
        // the first was already looked at. The two dumps must still be equal.
        const StoreCaller cashier = callerOf(callerNamed("cashier"));
        const QMap<QString, QString> before = dump();
        const CommitRequest batch{QString(),
                                  {WriteOperation::set("users/ownerA/bills/b2", {{"total", 10.0}}, {}),
                                   WriteOperation::remove("users/ownerA/bills/b1")},
                                  {}};
        QVERIFY(isRefusal(errorOf([&] { return m_ruled->commit(cashier, batch); })));
        QCOMPARE(dump(), before);
    }

    // A set judged as a create holds only while the document is still missing.
    void createThatBecameAnUpdateAborts()
    {
        // The caller can be built before the member's record is replaced, since it holds no
        // rights; the commits below are judged by the record stored at that moment.
        const StoreCaller accountant = callerOf(callerNamed("accountant"));
        // Accountants create expenses but may not change them.
        write("users/ownerA/members/m-accountant",
              {{"email", "accountant@quelmo.test"}, {"role", "custom"}, {"status", "active"},
               {"customPermissions", QVariantMap{{"/bills", QVariantList{"view", "create"}}}}});
        // The same set is sent twice with different amounts. The first finds no document and
        // counts as a create, which the member may do; the second finds it and counts as an
        // update, which they may not. The stored amount stays 5.
        QVERIFY(!errorOf([&] {
            return m_ruled->commit(accountant, oneWrite(WriteOperation::set("users/ownerA/expenses/e1", {{"amount", 5.0}}, {})));
        }));
        QVERIFY(isRefusal(errorOf([&] {
            return m_ruled->commit(accountant, oneWrite(WriteOperation::set("users/ownerA/expenses/e1", {{"amount", 9.0}}, {})));
        })));
        QCOMPARE(m_store->read("users/ownerA/expenses/e1")->data.value("amount").toDouble(), 5.0);
    }

    // A client that lost the answer sends the same commit again: its create stands, so judged
    // anew it would be an update the accountant may not make.
    void aCreateSentAgainIsAnsweredAsItLanded()
    {
        const StoreCaller accountant = callerOf(callerNamed("accountant"));
        write("users/ownerA/members/m-accountant",
              {{"email", "accountant@quelmo.test"}, {"role", "custom"}, {"status", "active"},
               {"customPermissions", QVariantMap{{"/bills", QVariantList{"view", "create"}}}}});
        // The id is what makes a repeated commit recognisable. Both calls below send this same
        // request, so the second can be answered from the first.
        const CommitRequest create{"expense-once", {WriteOperation::set("users/ownerA/expenses/e1", {{"amount", 5.0}}, {})}, {}};
        const CommitResult first = awaitTask(m_ruled->commit(accountant, create));
        const qint64 version = m_store->read("users/ownerA/expenses/e1")->version;
        // The answer has to come before the rules judge the writes, because the expense exists by
        // now and the set would be refused as an update. The same sequence and an unchanged
        // version show that nothing was written a second time.
        const CommitResult again = awaitTask(m_ruled->commit(accountant, create));
        QVERIFY(!first.alreadyApplied);
        QVERIFY(again.alreadyApplied);
        QCOMPARE(again.sequence, first.sequence);
        QCOMPARE(m_store->read("users/ownerA/expenses/e1")->version, version);

        // Only the commit it was: the same writes under a new id are judged as an update.
        CommitRequest renamed = create;
        renamed.id = "expense-twice";
        QVERIFY(isRefusal(errorOf([&] { return m_ruled->commit(accountant, renamed); })));
    }

    // Opens a listen on the bills from the beginning, checks what it catches up with, then commits
    // a bill and a product together and expects to hear of the bill alone.
    void listenFollowsOnlyWhatTheCallerMayRead()
    {
        const StoreCaller cashier = callerOf(callerNamed("cashier"));
        QuerySpec bills;
        bills.path = "users/ownerA/bills";
        // One inner list for each delivery, so the comparisons check how changes are grouped as
        // well as which ones arrive.
        QList<QStringList> delivered;
        std::optional<DatabaseError> ended;
        // The handlers refer to local variables of this function, while the listen is never
        // stopped here. init() drops m_ruled before its first commit, so nothing should be
        // committed between this function's end and that point.
        RuledStore::ListenHandlers handlers{
            [&](const QList<StoreChange>& changes) {
                QStringList paths;
                for (const StoreChange& change : changes)
                    paths.append(change.path);
                delivered.append(paths);
            },
            [&](const DatabaseError& error) { ended = error; }};
        std::optional<qint64> current;
        // Called with the sequence up to which the listen has caught up.
        handlers.current = [&](qint64 sequence) { current = sequence; };
        // Starting at sequence 0 asks for everything since, so the seeded bill b1 arrives at once
        // and the listen then reports that it stands at 1, the seed's own commit.
        awaitTask(m_ruled->listen(cashier, ListenTarget::ofQuery(bills), qint64(0), handlers));
        QCOMPARE(delivered, QList<QStringList>{{"users/ownerA/bills/b1"}});
        QCOMPARE(current, qint64(1));
        // Leaves out the catching up, so that the next comparison sees only what the live commit
        // delivers.
        delivered.clear();
        awaitTask(m_store->commit({QString(),
                                   {WriteOperation::set("users/ownerA/bills/b2", {{"total", 1.0}}, {}),
                                    WriteOperation::set("users/ownerA/products/p9", {{"name", "x"}}, {})},
                                   {}}));
        QCOMPARE(delivered, QList<QStringList>{{"users/ownerA/bills/b2"}});
        QVERIFY(!ended);
    }

    // A listen that was allowed when it opened must end as soon as a commit takes the member's
    // access away, without waiting for the next bill.
    void revokingAMemberEndsTheirListen()
    {
        const StoreCaller cashier = callerOf(callerNamed("cashier"));
        QuerySpec bills;
        bills.path = "users/ownerA/bills";
        int deliveries = 0;
        std::optional<DatabaseError> ended;
        RuledStore::ListenHandlers handlers{[&](const QList<StoreChange>&) { ++deliveries; },
                                            [&](const DatabaseError& error) { ended = error; }};
        // Without a starting sequence the stored bills are not delivered, so the count of
        // deliveries stays at zero until a bill is written.
        awaitTask(m_ruled->listen(cashier, ListenTarget::ofQuery(bills), std::nullopt, handlers));
        // Takes the whole stored record and changes one field, because write() replaces the
        // document: a record with only a status would also lose the member's address and role.
        QVariantMap revoked = m_store->read("users/ownerA/members/m-cashier")->data;
        revoked.insert("status", "disabled");
        // As the member handlers write it, past the rules.
        write("users/ownerA/members/m-cashier", revoked);
        // The end is already known when write() returns. The bill written next must therefore
        // reach no one, and a new query by the same caller is refused too.
        QVERIFY(isRefusal(ended));
        write("users/ownerA/bills/b3", {{"total", 3.0}});
        QCOMPARE(deliveries, 0);
        QVERIFY(isRefusal(errorOf([&] { return m_ruled->runQuery(cashier, bills); })));
    }

    // A commit tells the listens of the documents it writes, each of them, and judges again those
    // whose access a document it writes decides; a stopped listen is told nothing more.
    void documentListensHearOfTheirOwnDocumentOnly()
    {
        const StoreCaller cashier = callerOf(callerNamed("cashier"));
        QMap<QString, int> told;
        QStringList ended;
        // Opens a listen under a name. The handlers copy the name, since they are called long
        // after this call has returned, but share the two records by reference. The returned
        // number is what stopListening() takes.
        const auto open = [&](const QString& name, const QString& path) {
            RuledStore::ListenHandlers handlers{[&told, name](const QList<StoreChange>& changes) { told[name] += changes.size(); },
                                                [&ended, name](const DatabaseError&) { ended.append(name); }};
            return awaitTask(m_ruled->listen(cashier, ListenTarget::ofDocument(path), std::nullopt, handlers));
        };
        const quint64 first = open("first on b1", "users/ownerA/bills/b1");
        open("second on b1", "users/ownerA/bills/b1");
        open("on b2", "users/ownerA/bills/b2");
        write("users/ownerA/bills/b1", {{"total", 2.0}});
        // The map has no entry for b2, because a handler adds its name when it is first called.
        // Two listens on one document are each told once.
        QCOMPARE(told, (QMap<QString, int>{{"first on b1", 1}, {"second on b1", 1}}));
        m_ruled->stopListening(first);
        write("users/ownerA/bills/b1", {{"total", 3.0}});
        write("users/ownerA/bills/b2", {{"total", 4.0}});
        // The stopped listen stays at 1 while the second on b1 goes from 1 to 2, and the listen on
        // b2 hears of its own document for the first time.
        QCOMPARE(told, (QMap<QString, int>{{"first on b1", 1}, {"second on b1", 2}, {"on b2", 1}}));
        QVariantMap revoked = m_store->read("users/ownerA/members/m-cashier")->data;
        revoked.insert("status", "disabled");
        write("users/ownerA/members/m-cashier", revoked);
        // Sorted because the order in which the listens end is not part of what is tested. The
        // stopped one is missing from the list: it is not told of the revocation either.
        ended.sort();
        QCOMPARE(ended, QStringList({"on b2", "second on b1"}));
    }

    // The three commits depend on their order: another field of the store is refused while it is
    // suspended, its status may be set to active, and after that the owner's ordinary writes pass
    // again.
    void suspendedStoreTurnsBackOnlyThroughItsStatus()
    {
        const StoreCaller owner = callerOf(callerNamed("suspended store's owner"));
        QVERIFY(isRefusal(errorOf([&] {
            return m_ruled->commit(owner, oneWrite(WriteOperation::update("users/ownerS", {{"shopName", "Open"}})));
        })));
        QVERIFY(!errorOf([&] {
            return m_ruled->commit(owner, oneWrite(WriteOperation::update("users/ownerS", {{"status", "active"}})));
        }));
        QVERIFY(!errorOf([&] {
            return m_ruled->commit(owner, oneWrite(WriteOperation::update("users/ownerS/products/own1", {{"name", "Again"}})));
        }));
    }

    // The rows are written from the point of view of ownerB, so a document counts as the caller's
    // own when its id or its userId names ownerB.
    void ownEntries_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("merged");
        QTest::newRow("own error log") << "error_logs/e1" << QVariantMap{{"userId", "ownerB"}, {"message", "x"}} << true << false;
        QTest::newRow("error log of another") << "error_logs/e1" << QVariantMap{{"userId", "ownerA"}} << false << false;
        // Adds one to whatever count is stored. The counts are shared by all users, so a client
        // may add to them by a merge but may not replace them: the row that sets the document
        // whole is refused.
        const QVariant one = QVariant::fromValue(FieldTransform{FieldTransform::Kind::Increment, qint64(1)});
        QTest::newRow("error counts") << "error_logs_meta/counts" << QVariantMap{{"severity", QVariantMap{{"error", one}}}} << true
                                      << true;
        QTest::newRow("error counts replaced whole") << "error_logs_meta/counts" << QVariantMap{{"total", qint64(1)}} << false
                                                     << false;
        QTest::newRow("own health") << "app_health/h1" << QVariantMap{{"userId", "ownerB"}} << true << false;
        QTest::newRow("own usage") << "user_usage/ownerB" << QVariantMap{{"userId", "ownerB"}} << true << false;
        QTest::newRow("usage of another") << "user_usage/ownerA" << QVariantMap{{"userId", "ownerB"}} << false << false;
        QTest::newRow("own profile") << "users/ownerB" << QVariantMap{{"shopName", "B"}} << true << false;
        QTest::newRow("own store list") << "user_hotels/ownerB/hotels/ownerB" << QVariantMap{{"name", "B"}} << true << false;
        QTest::newRow("another's store list") << "user_hotels/ownerA/hotels/ownerB" << QVariantMap{{"name", "B"}} << false << false;
        QTest::newRow("image library") << "admin_image_library/i1" << QVariantMap{{"name", "i"}} << false << false;
        QTest::newRow("unnamed root") << "somewhere/x" << QVariantMap{{"a", qint64(1)}} << false << false;
        // An owner may write any collection below their own store, even one the rules do not name.
        // The row before it shows that an unnamed collection at the root is closed.
        QTest::newRow("unnamed store collection, owner's own")
            << "users/ownerB/anything/x" << QVariantMap{{"a", qint64(1)}} << true << false;
    }

    void ownEntries()
    {
        QFETCH(QString, path);
        QFETCH(QVariantMap, data);
        QFETCH(bool, allowed);
        QFETCH(bool, merged);
        const StoreCaller user = callerOf(callerNamed("another owner"));
        // The distinction decides the error count rows: a merge touches the named fields and keeps
        // the rest, a plain set replaces the document.
        const SetOptions options = merged ? SetOptions::merged() : SetOptions{};
        const std::optional<DatabaseError> error =
            errorOf([&] { return m_ruled->commit(user, oneWrite(WriteOperation::set(path, data, options))); });
        // Compares success itself with the row, so one check covers both outcomes; where there is
        // an error it must also be a refusal.
        QCOMPARE(!error, allowed);
        if (error)
            QVERIFY(isRefusal(error));
        // Reading the entries back is for the operator's handlers.
        if (path.startsWith("error_logs/"))
            QVERIFY(isRefusal(errorOf([&] { return m_ruled->getDocument(user, path); })));
    }

    // The operator functions keep the library; no client writes it, an operator neither.
    void imageLibraryIsReadOnlyToClients_data()
    {
        QTest::addColumn<bool>("onTheList");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("operator, verified") << true << true << false;
        QTest::newRow("operator, unverified address") << true << false << false;
        QTest::newRow("verified, not an operator") << false << true << false;
    }
    // Tries the same write with operator status and a verified address varied separately. All rows
    // expect a refusal, so neither of them opens the library to a client.
    void imageLibraryIsReadOnlyToClients()
    {
        QFETCH(bool, onTheList);
        QFETCH(bool, verified);
        QFETCH(bool, allowed);
        // Built by hand because callerOf() does not let a row choose whether the address is
        // verified. Operator status is still asked of the rules, as it is there.
        StoreCaller caller{"op1", onTheList ? StoreRulesTable::operatorEmail() : QStringLiteral("cook@quelmo.test"), false};
        caller.isOperator = m_ruled->rules().isOperator(caller.email);
        caller.emailVerified = verified;
        const std::optional<DatabaseError> error = errorOf([&] {
            return m_ruled->commit(caller, oneWrite(WriteOperation::set("admin_image_library/i1", {{"name", "Dosa"}}, {})));
        });
        QCOMPARE(!error, allowed);
        // Every signed-in user reads the library.
        QVERIFY(!errorOf([&] { return m_ruled->getDocument(callerOf(callerNamed("another owner")), "admin_image_library/i1"); }));
    }

    // A collection the rules do not name falls to the owner alone. The manager is refused although
    // the document lies in the store they work in.
    void unnamedStoreCollectionIsTheOwnersAlone()
    {
        const StoreCaller manager = callerOf(callerNamed("manager"));
        write("users/ownerA/demoState/staffPins", {{"pins", QVariantList{}}});
        QVERIFY(isRefusal(errorOf([&] { return m_ruled->getDocument(manager, "users/ownerA/demoState/staffPins"); })));
        QVERIFY(!errorOf([&] { return m_ruled->getDocument(callerOf(callerNamed("owner")), "users/ownerA/demoState/staffPins"); }));
    }

    void invitationsAreReadByTheirAddressee()
    {
        // The invitation spells the address with capitals and the caller's address has none. The
        // query has to filter on the stored spelling, while the rules must still see both as the
        // same person.
        write("pending_member_invites/i1", {{"email", "Guest@Quelmo.test"}, {"hotelId", "ownerA"}});
        write("users/ownerA/members/invite-1", {{"email", "guest@quelmo.test"}, {"status", "invited"}});
        const StoreCaller guest{"guest", "guest@quelmo.test", false};
        QuerySpec invites;
        invites.path = "pending_member_invites";
        invites.filters.append({FieldPath("email"), FilterOperator::IsEqualTo, "Guest@Quelmo.test"});
        QCOMPARE(awaitTask(m_ruled->runQuery(guest, invites)).size(), 1);
        QuerySpec placeholders;
        // A group query covers the collections called "members" in every store, so the path is a
        // bare collection name. It is allowed here because the filter limits it to records with
        // the caller's own address.
        placeholders.path = "members";
        placeholders.group = true;
        placeholders.filters.append({FieldPath("email"), FilterOperator::IsEqualTo, "guest@quelmo.test"});
        QCOMPARE(awaitTask(m_ruled->runQuery(guest, placeholders)).size(), 1);
        // Without the filter the group holds other people's records.
        placeholders.filters.clear();
        QVERIFY(isRefusal(errorOf([&] { return m_ruled->runQuery(guest, placeholders); })));
    }

    // Invitations are made and spent by the member handlers: the invitee reads theirs and
    // writes none (the owner's member records are in the table above).
    void invitationsAreWrittenByTheHandlersOnly()
    {
        write("pending_member_invites/i2", {{"email", "guest@quelmo.test"}, {"hotelId", "ownerA"}, {"role", "staff"}});
        const StoreCaller guest{"guest", "guest@quelmo.test", false};
        // Maps the kind of change to the data it sends; the delete needs none. Both are aimed at
        // an invitation addressed to the caller, so being the addressee is shown not to be enough.
        const QMap<QString, QVariantMap> changes{{"delete", {}}, {"set", {{"email", "guest@quelmo.test"}, {"role", "manager"}}}};
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            const WriteOperation change = it.key() == "delete" ? WriteOperation::remove("pending_member_invites/i2")
                                                               : WriteOperation::set("pending_member_invites/i2", it.value(), {});
            QVERIFY2(isRefusal(errorOf([&] { return m_ruled->commit(guest, oneWrite(change)); })), qPrintable(it.key()));
        }
        // Checked after both attempts: the role is still "staff", so the invitee neither removed
        // the invitation nor raised themselves to manager.
        QCOMPARE(m_store->read("pending_member_invites/i2")->data.value("role"), QVariant("staff"));
        QVERIFY(!errorOf([&] { return m_ruled->getDocument(guest, "pending_member_invites/i2"); }));
    }

    // A referral code is claimed once, by its owner for themselves, and never changes; anyone
    // signed in looks one up. Rewarded referrals are the server's: an owner counts their own.
    void referralCodesAreClaimedOnceByTheirOwner_data()
    {
        // The who column serves as the caller's id and as the start of their address, so a claim
        // is the caller's own when its userId equals who.
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("own claim") << "guest" << "set" << "referral_codes/GUES0042" << QVariantMap{{"userId", "guest"}} << true;
        QTest::newRow("claim for another") << "guest" << "set" << "referral_codes/OWNE0001" << QVariantMap{{"userId", "ownerA"}}
                                           << false;
        QTest::newRow("claim without owner") << "guest" << "set" << "referral_codes/GUES0043" << QVariantMap{} << false;
        // TAKE0001 is stored for "taker" before each row runs, so this set meets an existing code.
        // Naming oneself as the owner, which is enough for a free code, does not help here.
        QTest::newRow("taking a claimed code") << "guest" << "set" << "referral_codes/TAKE0001" << QVariantMap{{"userId", "guest"}}
                                               << false;
        QTest::newRow("owner changes theirs") << "taker" << "update" << "referral_codes/TAKE0001"
                                              << QVariantMap{{"userId", "taker"}, {"note", "x"}} << false;
        QTest::newRow("owner deletes theirs") << "taker" << "delete" << "referral_codes/TAKE0001" << QVariantMap{} << false;
        QTest::newRow("a reward written by a client") << "guest" << "set" << "referral_rewards/r9"
                                                      << QVariantMap{{"referrerId", "guest"}} << false;
    }

    // Stores one claimed code, sends the row's change, and then checks that the claimed code still
    // belongs to the same user.
    void referralCodesAreClaimedOnceByTheirOwner()
    {
        QFETCH(QString, who);
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QFETCH(QVariantMap, data);
        QFETCH(bool, allowed);
        write("referral_codes/TAKE0001", {{"userId", "taker"}});
        const StoreCaller caller{who, who + "@quelmo.test", false};
        // Anything other than "delete" or "update" is sent as a set, which the rules judge as a
        // claim when the code is still free.
        const WriteOperation change = kind == "delete" ? WriteOperation::remove(path)
                                      : kind == "update" ? WriteOperation::update(path, data)
                                                         : WriteOperation::set(path, data, {});
        const auto error = errorOf([&] { return m_ruled->commit(caller, oneWrite(change)); });
        if (allowed)
            QVERIFY2(!error, error ? qPrintable(error->message()) : "");
        else
            QVERIFY2(isRefusal(error), error ? qPrintable(error->message()) : "allowed");
        // Runs for each row, so it covers a caller who does not own the code as well as the one
        // who does: looking a code up is open to both.
        QVERIFY(!errorOf([&] { return m_ruled->getDocument(caller, "referral_codes/TAKE0001"); }));
        QCOMPARE(m_store->read("referral_codes/TAKE0001")->data.value("userId"), QVariant("taker"));
    }

    // Two rewards belong to the guest and one to ownerA, so a count of 2 shows that the filter was
    // applied and the third was left out.
    void referralRewardsAreCountedByTheirReferrer()
    {
        write("referral_rewards/r1", {{"referrerId", "guest"}});
        write("referral_rewards/r2", {{"referrerId", "guest"}});
        write("referral_rewards/r3", {{"referrerId", "ownerA"}});
        const StoreCaller guest{"guest", "guest@quelmo.test", false};
        QuerySpec mine;
        mine.path = "referral_rewards";
        mine.filters.append({FieldPath("referrerId"), FilterOperator::IsEqualTo, "guest"});
        QCOMPARE(awaitTask(m_ruled->count(guest, mine)), qint64(2));
        QuerySpec theirs = mine;
        // Replaces the copied filter instead of adding to it; with both in place the query would
        // still be limited to the guest's own rewards.
        theirs.filters = {{FieldPath("referrerId"), FilterOperator::IsEqualTo, "ownerA"}};
        QVERIFY(isRefusal(errorOf([&] { return m_ruled->count(guest, theirs); })));
        QuerySpec all;
        all.path = "referral_rewards";
        // A query that could return other people's rewards is refused as a whole, not cut down to
        // the caller's own, so a client has to send the filter itself.
        QVERIFY(isRefusal(errorOf([&] { return m_ruled->runQuery(guest, all); })));
        QVERIFY(isRefusal(errorOf([&] { return m_ruled->getDocument(guest, "referral_rewards/r3"); })));
    }
};

// Runs the tests with a plain core application, without a GUI. The .moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStoreRules)
#include "tst_store_rules.moc"
