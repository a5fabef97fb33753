#include "core/data/app_database.h"
#include "core/data/db/database_error.h"
#include "features/compliance/screens/licenses_screen_model.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/member_listing.h"
#include "support/served_store_fixture.h"
#include "support/served_till.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

QVariantMap registerMember(const QString& email, const QVariantList& actions)
{
    return {{"email", email},
            {"role", "custom"},
            {"status", "active"},
            {"permissionMode", "custom_only"},
            {"customPermissions", QVariantMap{{"/events", actions}}}};
}

}  // namespace

// The registers from a till on the restaurant's network, through the app's cloud client and
// the local cloud: a member granted "/events" create adds a licence; one with only its view is
// refused by the page, by the guard and by the store of record, and nothing is stored.
class TestServedRegisters : public QObject
{
    Q_OBJECT

    FakeClock m_clock{Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 17), QTime(10, 0)))};
    std::unique_ptr<ServedStoreFixture> m_served;

    std::unique_ptr<ServedTill> tillOf(const QString& uid, const QString& email)
    {
        return std::make_unique<ServedTill>(*m_served, m_clock, uid, email, "ownerA");
    }
    int stored(const QString& collection)
    {
        const auto owner = tillOf("ownerA", "owner@quelmo.test");
        return awaitTask(owner->context->database().database().collection("users/ownerA/" + collection).get(Source::Server))
            .size();
    }
    std::unique_ptr<LicensesScreenModel> licensesOf(ServedTill& till)
    {
        auto page = std::make_unique<LicensesScreenModel>(till.context->services());
        [&] { QTRY_VERIFY(page->resolved()); }();
        [&] { QTRY_VERIFY(page->status() != ScreenModel::Status::Loading); }();
        return page;
    }

private slots:
    void initTestCase()
    {
        m_served = std::make_unique<ServedStoreFixture>(m_clock);
        QList<std::pair<QString, QVariantMap>> documents{
            {"users/ownerA", {{"shopName", "Annapurna"}, {"status", "active"}, {"ownerUid", "ownerA"}}},
            {"users/ownerA/members/m-create", registerMember("create@quelmo.test", {"view", "create"})},
            {"users/ownerA/members/m-view", registerMember("view@quelmo.test", {"view"})},
        };
        for (const auto& [path, member] : QList(documents)) {
            if (const auto entry = storeListEntryFor(path, member))
                documents.append(*entry);
        }
        m_served->put(documents);
    }

    void aMemberWithCreateAddsALicence()
    {
        const auto till = tillOf("m-create", "create@quelmo.test");
        const auto licenses = licensesOf(*till);
        QVERIFY(licenses->canCreate());
        QVERIFY(licenses->openForm());
        QSignalSpy added(licenses.get(), &LicensesScreenModel::licenseAdded);
        licenses->addLicense("FS-1", "FSSAI");
        QTRY_COMPARE_WITH_TIMEOUT(added.size(), 1, 10000);
        QCOMPARE(stored("licenses"), 1);
        QTRY_COMPARE(licenses->shownLicenses().size(), 1);
        QCOMPARE(licenses->shownLicenses().first().numberText, QStringLiteral("FS-1"));
    }

    void withoutCreateTheRefusalShowsAndNothingIsStored()
    {
        const int before = stored("licenses");
        const auto till = tillOf("m-view", "view@quelmo.test");
        const auto licenses = licensesOf(*till);
        QVERIFY(!licenses->canCreate());
        QSignalSpy messages(licenses.get(), &ScreenModel::message);
        QVERIFY(!licenses->openForm());
        QCOMPARE(messages.last().at(0).toString(),
                 QStringLiteral("You do not have permission to create Reservations, Events & Compliance."));
        // A form left open from before the right went: the guard refuses the write.
        licenses->addLicense("FS-2", "");
        QTRY_COMPARE(messages.size(), 2);
        QCOMPARE(messages.last().at(0).toString(),
                 QStringLiteral("You do not have permission to create Reservations, Events & Compliance."));
        QCOMPARE(stored("licenses"), before);
    }

    // The store of record decides, whatever the app's checks: each register refuses a write
    // of a member holding only the view.
    void theStoreRefusesAViewerWrite_data()
    {
        QTest::addColumn<QString>("collection");
        QTest::newRow("licences") << "licenses";
        QTest::newRow("equipment") << "equipment";
        QTest::newRow("complaints") << "complaints";
        QTest::newRow("events") << "events";
    }
    void theStoreRefusesAViewerWrite()
    {
        QFETCH(QString, collection);
        const int before = stored(collection);
        const auto till = tillOf("m-view", "view@quelmo.test");
        const Database database = till->context->database().database();
        QCOMPARE(awaitTask(database.collection("users/ownerA/" + collection).get(Source::Server)).size(), before);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitTask(database.doc("users/ownerA/" + collection + "/x1")
                                                              .set({{"createdAt", QVariant::fromValue(m_clock.now())}})));
        QCOMPARE(stored(collection), before);
    }
};

QTEST_GUILESS_MAIN(TestServedRegisters)
#include "tst_served_registers.moc"
