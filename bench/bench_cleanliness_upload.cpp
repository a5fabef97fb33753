// A cleanliness photo's upload over loopback through the app's cloud and storage clients and
// the local cloud: a 2 MB capture's reservation (one transaction), put (after the metadata read)
// and confirmation by the cloud's upload watcher, as CleanlinessService::upload runs them
// (median, p99 of 20), beside its floor: a bare put of the same bytes plus one document write
// on the same clients.
#include "round_figures.h"

#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "features/cleanliness/services/cleanliness_services.h"
#include "plugins/storage/cloud_storage_client.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_identity.h"
#include "support/served_store_fixture.h"
#include "support/served_till.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

namespace {

constexpr int rounds = 20;
const QString store = QStringLiteral("ownerA");

QByteArray twoMegabyteJpeg()
{
    QByteArray bytes("\xFF\xD8\xFF\xE0", 4);
    bytes.resize(2000000);
    QRandomGenerator random(7);
    for (qsizetype i = 4; i < bytes.size(); ++i)
        bytes[i] = char(random.bounded(256));
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    FakeClock clock(Timestamp::fromDateTime(QDateTime::currentDateTimeUtc()));
    ServedStoreFixture served(clock);
    served.put({{"users/ownerA", {{"shopName", "Annapurna"}, {"status", "active"}, {"ownerUid", "ownerA"}}}});
    FakeIdentity identity;
    identity.setCurrentUser(identityUser("ownerA", "owner@quelmo.test"));
    identity.token = served.idTokenFor("ownerA", "owner@quelmo.test");
    CloudStorageClient storage(served.cloud().origin(), served.cloud().storageBucket(), served.http(), &identity);
    ServedTill till(served, clock, "ownerA", "owner@quelmo.test", store, ServedTillDevice{&storage});
    const auto service = till.context->services().get<const CleanlinessServices>().open(store, "ownerA");
    const Database database = till.context->database().database();

    PendingCapture capture;
    capture.bytes = twoMegabyteJpeg();
    capture.capturedAt = clock.now();
    capture.locationAt = clock.now();
    IdentityUser owner = identityUser("ownerA", "owner@quelmo.test");

    // Each round's check started and locked before the clock runs: only the upload is timed.
    std::vector<double> uploads;
    for (int i = 0; i <= rounds; ++i) {
        const QString id = awaitTask(service->startForAdmin(owner, QStringLiteral("Kitchen %1").arg(i)));
        awaitTask(service->lockCapture(id));
        capture.bytes[100] = char(i);
        const double took = timeOnce([&] { awaitTask(service->upload(id, capture)); });
        if (i > 0)
            uploads.push_back(took);
    }
    std::vector<double> floors;
    for (int i = 0; i <= rounds; ++i) {
        StorageMetadata metadata;
        metadata.contentType = QStringLiteral("image/jpeg");
        const QString path = QStringLiteral("users/ownerA/bench/photo_%1.jpg").arg(i);
        QVariantMap row{{"name", QStringLiteral("photo %1").arg(i)}};
        const double took = timeOnce([&] {
            awaitTask(storage.putData(path, capture.bytes, metadata));
            awaitTask(database.collection(QStringLiteral("users/ownerA/bench_rows")).doc().set(row));
        });
        if (i > 0)
            floors.push_back(took);
    }
    const RoundFigures upload = figuresOf(uploads);
    const RoundFigures floor = figuresOf(floors);
    std::printf("cleanliness upload of a 2 MB capture (reserve, put, confirm), %d rounds: median %.1f ms, p99 %.1f ms\n",
                rounds, upload.median, upload.p99);
    std::printf("floor: bare put of the same bytes plus one document write:        median %.1f ms, p99 %.1f ms\n",
                floor.median, floor.p99);
    std::printf("upload over floor: median %.2f x, p99 %.2f x\n", upload.median / floor.median, upload.p99 / floor.p99);
    return 0;
}
