#include "cloud_suite_engine.h"
#include "network_store_link.h"

#include "support/fake_clock.h"
#include "support/rooted_link.h"
#include "support/served_store_fixture.h"

#include <QCoreApplication>
#include <QTest>

// The shared database API suite on the cloud database client over the network link to the
// local cloud's served store of record: each database on a local cloud of its own, signed in
// as its owner, in the owner's tree.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FakeClock clock(Timestamp::fromMicroseconds(1797304564123456));
    std::vector<std::unique_ptr<ServedStoreFixture>> clouds;
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    DatabaseSuiteEngine engine = cloudSuiteEngine(clock, folders);
    int owners = 0;
    engine.create = [&] {
        folders.push_back(std::make_unique<QTemporaryDir>());
        clouds.push_back(std::make_unique<ServedStoreFixture>(clock));
        ServedStoreFixture& served = *clouds.back();
        const QString uid = QStringLiteral("suite%1").arg(++owners);
        const std::optional<QString> token = served.idTokenFor(uid, uid + QStringLiteral("@quelmo.test"));
        auto network = std::make_shared<NetworkStoreLink>(
            served.origin(), served.http(), [token]() -> QCoro::Task<std::optional<QString>> { co_return token; }, clock);
        auto rooted = std::make_shared<RootedLink>(network, QStringLiteral("users/") + uid);
        return Database(CloudDatabase::open(folders.back()->path() + QStringLiteral("/cache.sqlite"), rooted, clock));
    };
    DatabaseApiSuite suite(engine);
    return QTest::qExec(&suite, argc, argv);
}
