// The program started again on the same device: the store chosen in the last run is open at once
// and the last page comes back, without passing through the store list.
#include "live_store_app.h"

#include "router/router.h"
#include "core/data/active_store_manager.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestStoreRestart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void restartReopensTheChosenStore()
    {
        // Both runs are given the same preferences file in this folder, which is what makes them
        // one device. Declared before them, the folder is removed only after both have ended.
        QTemporaryDir device;
        const QString deviceFile = device.filePath(QStringLiteral("preferences.cbor"));
        {
            LiveStoreApp first(deviceFile);
            QVERIFY(first.start());
            first.app().router().go(QStringLiteral("/tables"));
            QTRY_COMPARE(first.app().router().location(), QStringLiteral("/tables"));
            KeyValueStore& kept = first.app().context()->keyValueStore();
            // Polled, since the route may be stored a little after the router has moved. Once both
            // values are kept the block closes, which ends the first run before the second is made
            // on the same file.
            QTRY_COMPARE_WITH_TIMEOUT(kept.string(QStringLiteral("last_route")), std::optional<QString>("/tables"), 5000);
            QCOMPARE(kept.string(QStringLiteral("last_hotel_id")), std::optional<QString>(LiveStoreApp::ownerUid));
        }

        LiveStoreApp second(deviceFile);
        QVERIFY(second.app().start());
        // Polling could miss a page shown for a moment, so each router change is recorded,
        // beginning with the location right after the start. A run through "/hotels?auto=1" and
        // then "/tables" ends on the right page and still fails below.
        QStringList seen{second.app().router().location()};
        QObject::connect(&second.app().router(), &Router::changed, &second.app().router(),
                         [&] { seen << second.app().router().location(); });
        QTRY_COMPARE_WITH_TIMEOUT(second.app().router().location(), QStringLiteral("/tables"), 20000);
        QVERIFY2(!seen.contains(QStringLiteral("/hotels?auto=1")), qPrintable(seen.join(", ")));
        QCOMPARE(second.app().context()->activeStore().storeId(), std::optional<QString>(LiveStoreApp::ownerUid));
    }
};

QTEST_MAIN(TestStoreRestart)
#include "tst_store_restart.moc"
