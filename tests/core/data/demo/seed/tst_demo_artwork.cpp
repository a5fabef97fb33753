/*
 * Collects the asset keys named by the seeded documents and checks that each one is a readable
 * image file whose bytes differ from the others. The documents are built in memory, so no database
 * is needed, but the pictures must already exist under APP_DATA_DIR.
 */
#include "core/data/demo/seed/restaurant_demo_seed.h"
#include "core/utils/clock.h"
#include "features/permissions/services/demo_staff_link_service.h"

#include "support/test_paths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTest>
#include <QTimeZone>

// Every picture the seed names is drawn at build time beside the program, and no two are alike.
class TestDemoArtwork : public QObject
{
    Q_OBJECT
private slots:
    void everyAssetKeyHasADistinctPicture()
    {
        const SeedDocuments docs = RestaurantDemoSeed::documents(Clock::system().now(), QTimeZone::systemTimeZone(),
                                                                 QStringList(30, QString()), &DemoStaffLinkService::seededMember);
        // A set, because several documents may name the same picture and it should count once.
        QSet<QString> keys;
        for (const QVariantMap& document : docs.documents()) {
            for (const char* field : {"imageUrl", "shopLogoPath", "demoImageAsset"}) {
                const QString key = document.value(QLatin1String(field)).toString();
                if (key.startsWith(QLatin1String("assets/")))
                    keys.insert(key);
            }
        }
        QCOMPARE(keys.size(), 145 + 1 + 20);
        QSet<QByteArray> digests;
        for (const QString& key : keys) {
            QFile file(testPath(APP_DATA_DIR) + QLatin1Char('/') + key);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(key));
            const QByteArray bytes = file.readAll();
            QVERIFY2(!QImage::fromData(bytes).isNull(), qPrintable(key));
            digests.insert(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
        }
        // Equal bytes give equal digests and collapse into one entry, so two identical pictures
        // make this count smaller than the number of keys.
        QCOMPARE(digests.size(), keys.size());
    }
};

QTEST_GUILESS_MAIN(TestDemoArtwork)
#include "tst_demo_artwork.moc"
