/*
 * Checks who may read, query, follow and write which documents, by sending real requests to a
 * local cloud over network links. Before each test or table row the store is put back to the seed
 * documents. A row then picks a caller and a path, sends one request through that caller's link,
 * and compares the answer with the expected verdict. The remaining tests change a membership, an
 * account or a sign-in while a follow is open and wait for the store to end it. State is set up
 * and inspected through the cloud's own store object, past the links under test.
 */
#include "network_store_link.h"

#include "store/document_store_thread.h"

#include "core/data/db/database_error.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/served_store_fixture.h"
#include "support/store_rules_requests.h"
#include "support/store_rules_table.h"

#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using StoreRulesTable::Caller;
using StoreRulesTable::collectionOf;
using StoreRulesTable::isRefusal;
using StoreRulesTable::oneWrite;

// The rules table against the running local cloud: each caller with an ID token of its own
// (none for the anonymous one), through the network link the tills use.
class TestServedStoreRules : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    // Declared after the clock and before the links, so on destruction the links go first, then
    // the cloud, then the clock it was given.
    std::unique_ptr<ServedStoreFixture> m_served;
    QHash<QString, std::shared_ptr<NetworkStoreLink>> m_links;

    // One link per caller name, made on first use and kept for later rows. operator[] inserts an
    // empty pointer for a new name, which is then filled in through the reference.
    NetworkStoreLink& linkOf(const Caller& caller)
    {
        auto& link = m_links[caller.name];
        if (!link)
            link = m_served->linkAs(caller.uid, caller.email, m_clock);
        return *link;
    }

    // A comparable picture of the watched documents: path mapped to version and JSON text. A
    // missing document has no entry, so a create or a delete shows as a changed key set, and a
    // change of version shows even where the data is equal.
    QMap<QString, QString> dump()
    {
        QMap<QString, QString> documents;
        for (const QString& path : StoreRulesTable::watchedPaths()) {
            if (const std::optional<StoredDocument> document = awaitTask(m_served->cloud().store()->getDocument(path)))
                documents.insert(path, QString::number(document->version) + QLatin1Char(' ') +
                                           QString::fromUtf8(QJsonDocument::fromVariant(document->data).toJson()));
        }
        return documents;
    }

    // Whether the follow became current (true) or was ended by the store (its error).
    std::optional<DatabaseError> followOutcome(NetworkStoreLink& link, const ListenTarget& target)
    {
        std::optional<DatabaseError> ended;
        // The spy looks at the whole link and not at one follow, so no other follow on this link
        // may become current meanwhile.
        QSignalSpy current(&link, &NetworkStoreLink::followCurrent);
        bool over = false;
        const quint64 id = link.follow(target, [&](const DatabaseError& error) {
            ended = error;
            over = true;
        });
        // Gives up after 200 rounds of 100 ms, about 20 seconds. The signal ends a wait early,
        // while an error is noticed when the running round is over, at most 100 ms later.
        for (int round = 0; round < 200 && !over && current.isEmpty(); ++round)
            current.wait(100);
        // The callback writes to locals of this function, so the follow has to be dropped before
        // returning.
        link.unfollow(id);
        // Silence is reported as an error of its own, because an empty result means the follow was
        // accepted.
        if (!ended && current.isEmpty())
            return DatabaseError(DatabaseError::Kind::DeadlineExceeded, "no answer");
        return ended;
    }

private slots:
    void initTestCase() { m_served = std::make_unique<ServedStoreFixture>(m_clock); }

    // Qt Test runs this before each test function and before each data row, so a row never sees
    // what an earlier one wrote to the watched paths.
    void init()
    {
        // Back to the table's starting point: its documents, and nothing where creates go.
        QList<WriteOperation> writes;
        const auto seed = StoreRulesTable::seed();
        QStringList seeded;
        for (const auto& [path, data] : seed) {
            writes.append(WriteOperation::set(path, data, {}));
            seeded.append(path);
        }
        for (const QString& path : StoreRulesTable::watchedPaths()) {
            // A watched path outside the seed is one a create may have filled. Removing it lets
            // the next create start from nothing.
            if (!seeded.contains(path))
                writes.append(WriteOperation::remove(path));
        }
        // Sets and removes travel in one commit, straight to the store, so no caller's rights are
        // involved in the reset.
        const CommitRequest reset{QString(), writes, {}};
        awaitTask(m_served->cloud().store()->commit(reset));
    }

    void table_data() { StoreRulesTable::addRows(); }

    // Sends the one request a row describes. An allowed row needs an answer without error; a
    // refused row needs an error that counts as a refusal and an unchanged store.
    void table()
    {
        QFETCH(QString, caller);
        QFETCH(QString, path);
        QFETCH(char, operation);
        QFETCH(bool, allowed);
        const Caller& who = StoreRulesTable::callerNamed(caller);
        const StoreRulesTable::Path& where = StoreRulesTable::pathNamed(path);
        NetworkStoreLink& link = linkOf(who);
        // Paths are resolved against the caller, so the same table row can name a different
        // document for each of them.
        const QString document = StoreRulesTable::resolved(where.document, who);
        const QString created = StoreRulesTable::resolved(where.newDocument, who);
        // Taken before the request, since a refused row is compared with it afterwards.
        const QMap<QString, QString> before = dump();

        std::optional<DatabaseError> error;
        switch (operation) {
        case 'g':
            error = errorOf([&] { return link.getDocument(document); });
            break;
        // A query covers the collection the document lies in, not the document alone.
        case 'q':
            error = errorOf([&] { return link.runQuery(collectionOf(document)); });
            break;
        case 'l':
            error = followOutcome(link, ListenTarget::ofDocument(document));
            break;
        // Creates go to a path of their own, while the other operations use the existing document.
        case 'c':
            error = errorOf([&] { return link.commit(oneWrite(WriteOperation::set(created, {{"name", "New"}}, {}))); });
            break;
        case 'u':
            error = errorOf([&] { return link.commit(oneWrite(WriteOperation::update(document, {{"touched", true}}))); });
            break;
        case 'd':
            error = errorOf([&] { return link.commit(oneWrite(WriteOperation::remove(document))); });
            break;
        }
        if (allowed) {
            QVERIFY2(!error, error ? qPrintable(error->message()) : "");
        } else {
            // A plain failure such as a timeout must not pass for a refusal, so the kind of error
            // is checked and not just its presence.
            QVERIFY2(isRefusal(error), error ? qPrintable(error->message()) : "allowed");
            QCOMPARE(dump(), before);
        }
    }

    void revokingAMemberEndsTheirOpenListen()
    {
        // The caller is picked by position, and the name check below catches a reordered table.
        const Caller& cashier = StoreRulesTable::callers().at(4);
        QCOMPARE(cashier.name, QStringLiteral("cashier"));
        NetworkStoreLink& link = linkOf(cashier);
        QList<StoreChange> heard;
        // The listener hears changes for the whole link, and this link is shared with the table
        // rows. It is added before the follow so that the first result is counted.
        const quint64 listener = link.addChangeListener([&](const QList<StoreChange>& changes) { heard += changes; });
        QSignalSpy current(&link, &NetworkStoreLink::followCurrent);
        std::optional<DatabaseError> ended;
        QuerySpec bills;
        bills.path = "users/ownerA/bills";
        const quint64 id = link.follow(ListenTarget::ofQuery(bills), [&](const DatabaseError& error) { ended = error; });
        // The link outlives this test: a failed check must not leave it calling into this frame.
        const auto forget = qScopeGuard([&] {
            link.unfollow(id);
            link.removeChangeListener(listener);
        });
        QVERIFY(current.wait(10000));
        // b1, as it is, once: the commit that wrote it just before is not told again.
        QCOMPARE(heard.size(), 1);

        // The result is dereferenced unchecked, so the member document must exist at this point.
        // The whole document is read first because the set below writes back the full map, with
        // one field changed.
        QVariantMap revoked = awaitTask(m_served->cloud().store()->getDocument("users/ownerA/members/m-cashier"))->data;
        revoked.insert("status", "disabled");
        // As the member handlers write it, past the rules.
        awaitTask(m_served->cloud().store()->commit(oneWrite(WriteOperation::set("users/ownerA/members/m-cashier", revoked, {}))));
        // The link sends nothing here: the end of the follow has to come from the server noticing
        // the changed membership.
        QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 10000);
        QVERIFY(isRefusal(ended));
        // A fresh query must be refused too, which shows that the access itself is gone and not
        // just the open follow.
        QVERIFY(isRefusal(errorOf([&] { return link.runQuery(bills); })));
    }

    void disablingAnAccountEndsItsOpenListenAndItsNextRequest()
    {
        m_served->put({{"users/ownerD/products/p1", {{"name", "Filter Coffee"}}}});
        // The token is fetched once and captured by value, so the link keeps presenting the same
        // one after the account is disabled. The refusals below therefore come from the account's
        // state, not from a missing token.
        const std::optional<QString> token = m_served->idTokenFor("ownerD", "d@quelmo.test");
        NetworkStoreLink link(m_served->origin(), m_served->http(),
                              [token]() -> QCoro::Task<std::optional<QString>> { co_return token; }, m_clock);
        QSignalSpy current(&link, &NetworkStoreLink::followCurrent);
        std::optional<DatabaseError> ended;
        QuerySpec products;
        products.path = "users/ownerD/products";
        link.follow(ListenTarget::ofQuery(products), [&](const DatabaseError& error) { ended = error; });
        QVERIFY(current.wait(10000));

        // Nothing in this class enables the account again, so it stays disabled for the tests that
        // follow.
        m_served->disableAccount("ownerD");
        QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 10000);
        QVERIFY2(isRefusal(ended), qPrintable(ended->message()));
        QVERIFY(isRefusal(errorOf([&] { return link.getDocument("users/ownerD/products/p1"); })));
        // A listen asked for afterwards on the same channel is refused at once.
        std::optional<DatabaseError> refused;
        link.follow(ListenTarget::ofDocument("users/ownerD/products/p1"), [&](const DatabaseError& error) { refused = error; });
        QTRY_VERIFY_WITH_TIMEOUT(refused.has_value(), 10000);
        QVERIFY(isRefusal(refused));
    }

    // The program's link follows its sign-in: a listen opened for one account ends when another
    // signs in on the same channel, and the channel then reads as the new one.
    void aLinkFollowsTheSignedInAccount()
    {
        const Caller& ownerA = StoreRulesTable::callerNamed("owner");
        const Caller& ownerB = StoreRulesTable::callerNamed("another owner");
        m_served->put({{"users/ownerB/products/p1", {{"name", "Rava Dosa"}}}});
        // The token sits behind a shared pointer that the link's token function reads on each
        // call. Assigning a new value signs the link in as someone else without rebuilding it.
        auto token = std::make_shared<std::optional<QString>>(m_served->idTokenFor(ownerA.uid, ownerA.email));
        NetworkStoreLink link(m_served->origin(), m_served->http(),
                              [token]() -> QCoro::Task<std::optional<QString>> { co_return *token; }, m_clock);
        QSignalSpy current(&link, &NetworkStoreLink::followCurrent);
        std::optional<DatabaseError> endedA;
        QuerySpec billsA;
        billsA.path = "users/ownerA/bills";
        link.follow(ListenTarget::ofQuery(billsA), [&](const DatabaseError& error) { endedA = error; });
        QVERIFY(current.wait(10000));

        *token = m_served->idTokenFor(ownerB.uid, ownerB.email);
        // This request makes the link ask for a token again and present the new account, after
        // which the old account's follow is expected to end.
        QVERIFY(awaitTask(link.getDocument("users/ownerB/products/p1")).has_value());
        QTRY_VERIFY_WITH_TIMEOUT(endedA.has_value(), 10000);
        QVERIFY2(isRefusal(endedA), qPrintable(endedA->message()));
        const std::optional<DatabaseError> asB = followOutcome(link, ListenTarget::ofDocument("users/ownerB/products/p1"));
        QVERIFY2(!asB, asB ? qPrintable(asB->message()) : "");
        // The channel must have lost the first owner's rights as well as gained the second's, so a
        // bill of the first is now refused.
        QVERIFY(isRefusal(followOutcome(link, ListenTarget::ofDocument("users/ownerA/bills/b1"))));

        // Signed out with nothing else asked: the periodic check takes the channel's caller away.
        std::optional<DatabaseError> endedB;
        // followOutcome dropped its own follow, so a lasting one is opened here for the sign-out
        // to end.
        link.follow(ListenTarget::ofDocument("users/ownerB/products/p1"), [&](const DatabaseError& error) { endedB = error; });
        current.clear();
        QVERIFY(current.wait(10000));
        *token = std::nullopt;
        // A second a step, so the tokens of the other tests stay well inside their hour.
        for (int step = 0; step < 300 && !endedB; ++step) {
            // The link and the cloud share this clock. At most 300 fake seconds pass in about 6
            // real ones, and the loop stops as soon as the follow ends.
            m_clock.advance(std::chrono::seconds(1));
            // Runs the event loop, without which neither timers nor network answers would be
            // handled between steps.
            QTest::qWait(20);
        }
        QVERIFY(isRefusal(endedB));
    }
};

QTEST_MAIN(TestServedStoreRules)
#include "tst_served_store_rules.moc"
