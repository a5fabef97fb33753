#include "app/app_context.h"
#include "core/data/db/timestamp.h"
#include "core/data/safe_snapshots.h"
#include "features/products/fake_catalogue_tools.h"
#include "features/products/providers/products_provider.h"
#include "features/products/screens/products_web_screen_model.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/store1_cloud_context.h"
#include "core/modules/service_set.h"

#include <QSignalSpy>
#include <QTest>

namespace {
QVariantMap productFields(const QString& name, double price)
{
    QVariantMap fields;
    fields.insert(QStringLiteral("name"), name);
    fields.insert(QStringLiteral("price"), price);
    fields.insert(QStringLiteral("stock"), 10);
    fields.insert(QStringLiteral("createdAt"), QVariant::fromValue(Timestamp::fromMicroseconds(1797300000000000)));
    return fields;
}
}

// Which listed products carry writes the store of record has not confirmed, on the cloud engine
// over the test link: the provider's map and the products screen's badges follow a write made
// while the link is down until the store confirms it.
class TestProductsSyncStatus : public QObject
{
    Q_OBJECT

    FakeClock m_clock{Timestamp::fromMicroseconds(1797304564000000)};
    std::unique_ptr<Store1CloudContext> m_store;
    FakeProductEditor m_editor;
    FakeImageLibrary m_library;
    FakeImageQueue m_queue;

    Database database() const { return m_store->database(); }
    AppContext& context() { return *m_store->context; }
    // The desktop list reads again at its next tick.
    void nextPoll() { m_clock.advance(pollInterval); }

private slots:
    void init()
    {
        m_store = std::make_unique<Store1CloudContext>(m_clock);
        awaitTask(database().doc("users/store1/products/p1").set(productFields("Masala Chai", 30)));
        awaitTask(database().doc("users/store1/products/p2").set(productFields("Samosa", 20)));
    }
    void cleanup() { m_store.reset(); }

    void anUnconfirmedWriteIsFlaggedUntilTheStoreHasIt()
    {
        auto status = context().providers().watch<ProductsSyncStatusProvider>();
        auto list = context().providers().watch<ProductsProvider>();
        ProductsWebScreenModel screen(context().services(), {&m_editor, &m_queue, &m_library, nullptr});
        QTRY_COMPARE(screen.shownProducts().size(), 2);
        QVERIFY(status->hasValue());
        QVERIFY(status->value().isEmpty());
        QVERIFY(screen.pendingWrites().isEmpty());

        m_store->cloud.link->cut();
        QVariantMap price;
        price.insert(QStringLiteral("price"), 35.0);
        auto write = database().doc("users/store1/products/p1").update(price);
        nextPoll();
        QTRY_COMPARE(status->value(), (QMap<QString, bool>{{QStringLiteral("p1"), true}}));
        QTRY_COMPARE(screen.pendingWrites(), (QVariantMap{{QStringLiteral("p1"), true}}));
        // The tick may have read before the device's copy held the write; the next one shows it.
        QVERIFY(QTest::qWaitFor([&] {
            if (list->value().first().price == 35.0)
                return true;
            nextPoll();
            return false;
        }, 5000));

        // Confirmed, the list reads as before; the flag goes all the same, and only the flags'
        // readers hear of it.
        // The client sends again on its own clock, and the list reads at its ticks.
        QSignalSpy listChanged(list.get(), &ProviderBase::changed);
        QSignalSpy flagsChanged(status.get(), &ProviderBase::changed);
        m_store->cloud.link->restore();
        QVERIFY(QTest::qWaitFor([&] {
            m_clock.advance(std::chrono::seconds(1));
            return status->value().isEmpty();
        }, 20000));
        awaitTask(std::move(write));
        QTRY_VERIFY(screen.pendingWrites().isEmpty());
        QCOMPARE(list->value().first().price, 35.0);
        QCOMPARE(listChanged.count(), 0);
        QVERIFY(flagsChanged.count() >= 1);
    }

    void aListThatFailsFailsTheFlags()
    {
        m_store->user.uid.reset();
        context().activeStore().setChosenStoreId(QString());
        context().providers().setKeys({"", "", 0});
        auto status = context().providers().watch<ProductsSyncStatusProvider>();
        QTRY_VERIFY(status->hasError());
        QCOMPARE(status->errorText(), context().providers().watch<ProductsProvider>()->errorText());
    }
};

QTEST_GUILESS_MAIN(TestProductsSyncStatus)
#include "tst_products_sync_status.moc"
