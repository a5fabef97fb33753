#include "cloud_database.h"

#include "store/document_store_thread.h"

#include "core/data/db/app_field_value.h"
#include "core/data/db/database.h"
#include "core/utils/clock.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>
#include <cstdio>

// The child of the crash test: writes a bill and raises the bill counter in one batch, again
// and again, without waiting for one write before the next, and says on stdout when a write is
// queued ("queued <n>") and when its task completed ("done <n>"), until it is killed.
namespace {

QCoro::Task<> writeBill(Database database, int n)
{
    WriteBatch batch = database.batch();
    batch.set(database.doc(QStringLiteral("bills/b%1").arg(n, 6, 10, QLatin1Char('0'))), {{"n", n}});
    batch.set(database.doc("counters/billing"), {{"count", AppFieldValue::increment(database, 1)}},
              SetOptions::merged());
    QCoro::Task<> commit = batch.commit();
    std::printf("queued %d\n", n);
    std::fflush(stdout);
    co_await std::move(commit);
    std::printf("done %d\n", n);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = app.arguments().value(1);
    auto store = std::make_shared<DocumentStoreThread>(folder + "/store.sqlite", Clock::system());
    const Database database(CloudDatabase::open(folder + "/cache.sqlite", store, Clock::system()));
    int next = 0;
    QTimer writer;
    QObject::connect(&writer, &QTimer::timeout, [&] {
        // A few at a time, so some are always queued when the kill comes.
        for (int i = 0; i < 5; ++i)
            writeBill(database, next++);
    });
    writer.start(0);
    return app.exec();
}
