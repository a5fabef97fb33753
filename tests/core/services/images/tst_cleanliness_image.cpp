/*
 * Feeds generated pictures to the evidence photo preparation and checks the size, the orientation,
 * the refusals and the byte limit. The awaited prepareCleanlinessImage() covers the whole path,
 * while boundedSize() and prepare() are called directly for the arithmetic and the exceptions. For
 * the byte limit an encoder made by the test takes the place of the real one.
 */
#include "core/data/db/database_error.h"
#include "core/services/images/cleanliness_image.h"
#include "core/services/images/image_fixtures.h"
#include "support/task_failure.h"

#include <QTest>

// The evidence photo: at most 1280 on its longer side, upright, JPEG; refused when empty,
// undecodable or over 2,097,152 bytes once encoded (not encoded again smaller).
class TestCleanlinessImage : public QObject
{
    Q_OBJECT

private slots:
    void keptWithinTheBound_data()
    {
        QTest::addColumn<QSize>("taken");
        QTest::addColumn<QSize>("kept");
        QTest::newRow("1280 by 960 as it is") << QSize(1280, 960) << QSize(1280, 960);
        // 100 x 1280 / 1281 is 99.92, so the shorter side has to be rounded; cutting off the
        // fraction would give 99.
        QTest::newRow("1281 wide") << QSize(1281, 100) << QSize(1280, 100);
        QTest::newRow("1281 high") << QSize(100, 1281) << QSize(100, 1280);
        QTest::newRow("a 2000 square") << QSize(2000, 2000) << QSize(1280, 1280);
        QTest::newRow("small") << QSize(64, 48) << QSize(64, 48);
    }
    void keptWithinTheBound()
    {
        QFETCH(QSize, taken);
        QFETCH(QSize, kept);
        QCOMPARE(CleanlinessImage::boundedSize(taken), kept);
        const QByteArray prepared = awaitTask(prepareCleanlinessImage(encoded(banded(taken.width(), taken.height()), "png")));
        QVERIFY(prepared.startsWith("\xFF\xD8\xFF"));
        QCOMPARE(decoded(prepared).size(), kept);
    }

    void turnedUprightByItsTag()
    {
        // Orientation 6 asks for a quarter turn clockwise, so 40 by 20 becomes 20 by 40. The red
        // left third ends up on top, in rows 0 to 12, and row 3 lies within it.
        const QByteArray jpeg = withOrientation(encoded(banded(40, 20), "jpeg"), 6);
        const QImage upright = decoded(awaitTask(prepareCleanlinessImage(jpeg)));
        QCOMPARE(upright.size(), QSize(20, 40));
        QVERIFY(near(upright.pixel(10, 3), qRgb(220, 0, 0)));
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << QByteArray() << "Bad state: Camera image is empty or incomplete.";
        // These are the opening bytes of a JPEG, yet so short an input is reported as incomplete,
        // not as undecodable.
        QTest::newRow("three bytes") << QByteArray("\xFF\xD8\xFF", 3) << "Bad state: Camera image is empty or incomplete.";
        QTest::newRow("not an image") << QByteArray("this is no picture") << "Bad state: Camera image cannot be decoded.";
    }
    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        try {
            CleanlinessImage::prepare(bytes);
            QFAIL("prepared");
        } catch (...) {
            QCOMPARE(shownErrorText(std::current_exception()), message);
        }
    }

    // The limit is on the encoded bytes, as the encoder gives them.
    void theByteLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("taken");
        QTest::newRow("2,097,152 bytes") << qint64(2097152) << true;
        QTest::newRow("one more") << qint64(2097153) << false;
    }
    void theByteLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, taken);
        int quality = 0;
        // Returns filler of an exact length, which a real encoder could not be made to hit, and
        // notes the quality it was asked for.
        const CleanlinessImage::Encoder sized = [size, &quality](const QImage&, int asked) {
            quality = asked;
            return QByteArray(size, 'j');
        };
        const QByteArray picture = encoded(banded(64, 48), "png");
        QCOMPARE(failureText(prepareCleanlinessImage(picture, sized)),
                 taken ? QStringLiteral("no failure") : QStringLiteral("Photo exceeds the 2 MB evidence limit."));
        // Holds for the refused size too: a second attempt at a lower quality would leave another
        // number here.
        QCOMPARE(quality, 80);
    }
};

QTEST_GUILESS_MAIN(TestCleanlinessImage)
#include "tst_cleanliness_image.moc"
