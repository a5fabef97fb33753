/*
 * Encodes generated pictures, sends them through the square and library photo preparation and
 * decodes the results to check their size and colours. The coloured bands show which part of a
 * picture was kept, and an added EXIF tag shows whether it was turned. The awaited calls report a
 * refusal as a failure with a text, while squareJpeg() and libraryJpeg() simply return nothing
 * usable.
 */
#include "core/services/images/image_preparation.h"
#include "core/services/images/image_fixtures.h"
#include "support/task_failure.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTest>

// The photos the cloud keeps: squares of the centre, upright, JPEG; library photos at most 900
// wide.
class TestImagePreparation : public QObject
{
    Q_OBJECT

private slots:
    void squares_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("side");
        // The centre square spans columns 500 to 3500. Red ends at column 1333, so at a side of
        // 150 it fills about the first 42 pixels, and blue starts near 108.
        QTest::newRow("wide photo for a product") << 4000 << 3000 << 150;
        QTest::newRow("wide photo for a profile") << 4000 << 3000 << 200;
        // The 80 pixel centre is scaled up to 150, so a square has the asked side even when the
        // photo is smaller.
        QTest::newRow("small image enlarged") << 100 << 80 << 150;
    }
    void squares()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, side);
        const QByteArray prepared = awaitTask(ImagePreparation::prepareSquare(encoded(banded(width, height), "png"), side));
        QVERIFY(prepared.startsWith("\xFF\xD8\xFF"));
        const QImage image = decoded(prepared);
        QCOMPARE(image.size(), QSize(side, side));
        // The centre square is mostly the green band, with red and blue only at its edges.
        QVERIFY(near(image.pixel(side / 2, side / 2), qRgb(0, 200, 0)));
        QVERIFY(near(image.pixel(1, side / 2), qRgb(220, 0, 0)));
        QVERIFY(near(image.pixel(side - 2, side / 2), qRgb(0, 0, 220)));
    }

    void turnsAPhotoUpright()
    {
        // Stored as 40 wide, 20 high, with the tag saying "turn a quarter clockwise" (6).
        QImage stored(40, 20, QImage::Format_RGB32);
        stored.fill(qRgb(0, 0, 220));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                stored.setPixel(x, y, qRgb(220, 0, 0));
        const QByteArray jpeg = withOrientation(encoded(stored, "jpeg"), 6);
        QBuffer probe;
        probe.setData(jpeg);
        QImageReader tag(&probe);
        // Checks the fixture itself first: if Qt did not see the tag, the failures below would
        // wrongly point at decode().
        QCOMPARE(tag.transformation(), QImageIOHandler::TransformationRotate90);

        const std::optional<QImage> upright = ImagePreparation::decode(jpeg);
        QVERIFY(upright);
        QCOMPARE(upright->size(), QSize(20, 40));
        // The red left half is now the top half.
        QVERIFY(near(upright->pixel(10, 5), qRgb(220, 0, 0)));
        QVERIFY(near(upright->pixel(10, 35), qRgb(0, 0, 220)));

        const QImage square = decoded(awaitTask(ImagePreparation::prepareSquare(jpeg, 150)));
        QCOMPARE(square.size(), QSize(150, 150));
    }

    // A library photo stored sideways is kept at most 900 wide as it stands upright.
    void aTurnedLibraryPhotoIsMeasuredUpright_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("kept");
        // Upright this is 900 by 1800 and already fits. Measuring the stored width of 1800 would
        // halve it for no reason.
        QTest::newRow("900 wide once upright") << QSize(1800, 900) << QSize(900, 1800);
        // Upright this is 3600 by 900, four times too wide, so both sides are divided by 4, giving
        // 900 by 225.
        QTest::newRow("3600 wide once upright") << QSize(900, 3600) << QSize(3600 / 4, 900 / 4);
    }
    void aTurnedLibraryPhotoIsMeasuredUpright()
    {
        QFETCH(QSize, stored);
        QFETCH(QSize, kept);
        const QByteArray jpeg = withOrientation(encoded(banded(stored.width(), stored.height()), "jpeg"), 6);
        const QImage photo = decoded(awaitTask(ImagePreparation::prepareLibraryPhoto(jpeg, "x")));
        QCOMPARE(photo.size(), kept);
    }

    // Phone photos beyond the codecs' usual 128 MB decode: a 48 MP and a 200 MP JPEG, and a PNG
    // that must decode whole, become the same small pictures as any other.
    void largePhotosAreTaken_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("imageFormat");
        // At 4 bytes a pixel this decodes to 192,000,000 bytes, beyond 128 MB.
        QTest::newRow("48 MP JPEG") << QSize(8000, 6000) << QByteArray("jpeg") << int(QImage::Format_RGB32);
        // Grey at one byte a pixel keeps the test's own picture near 200 MB, where RGB32 would
        // take about 800 MB.
        QTest::newRow("200 MP JPEG") << QSize(16320, 12240) << QByteArray("jpeg") << int(QImage::Format_Grayscale8);
        QTest::newRow("36 MP PNG decoded whole") << QSize(6000, 6000) << QByteArray("png") << int(QImage::Format_RGB32);
    }
    void largePhotosAreTaken()
    {
        QFETCH(QSize, size);
        QFETCH(QByteArray, format);
        QFETCH(int, imageFormat);
        QByteArray bytes;
        {
            // The inner block frees this large picture before the preparation allocates its own.
            QImage photo(size, QImage::Format(imageFormat));
            photo.fill(Qt::gray);
            bytes = encoded(photo, format.constData());
        }
        // One flat colour compresses well, so the file stays below the limit for picked files
        // although its decoded size is huge.
        QVERIFY(bytes.size() < ImagePreparation::maxPickedBytes);
        const QImage square = decoded(awaitTask(ImagePreparation::prepareSquare(bytes, ImagePreparation::productSide)));
        QCOMPARE(square.size(), QSize(150, 150));
        const QImage library = decoded(awaitTask(ImagePreparation::prepareLibraryPhoto(bytes, "x")));
        QCOMPARE(library.width(), 900);
        QCOMPARE(library.height(), qRound(900.0 * size.height() / size.width()));
    }

    void readsOtherFormats_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("webp") << QByteArray("webp");
        QTest::newRow("tiff") << QByteArray("tiff");
        QTest::newRow("bmp") << QByteArray("bmp");
    }
    void readsOtherFormats()
    {
        QFETCH(QByteArray, format);
        // WebP and TIFF come from image plugins. Where one is absent, encoded() would return no
        // bytes and the failure below would look like a decoding fault.
        QVERIFY2(QImageWriter::supportedImageFormats().contains(format), format.constData());
        const QByteArray prepared = awaitTask(ImagePreparation::prepareSquare(encoded(banded(60, 30), format), 150));
        QCOMPARE(decoded(prepared).size(), QSize(150, 150));
    }

    void refusesWhatIsNoImage()
    {
        QVERIFY(!ImagePreparation::squareJpeg(QByteArray("just some text"), 150));
        QVERIFY(!ImagePreparation::libraryJpeg(QByteArray("just some text")));
        // The square has a fixed message, while the library photo fails with the text its caller
        // passed in.
        QCOMPARE(failureText(ImagePreparation::prepareSquare(QByteArray("just some text"), 150)),
                 QStringLiteral("The selected file is not a supported image."));
        QCOMPARE(failureText(ImagePreparation::prepareLibraryPhoto(QByteArray("just some text"), "Not an image.")),
                 QStringLiteral("Not an image."));
    }

    void libraryPhotos_data()
    {
        QTest::addColumn<QSize>("picked");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("wide photo scaled to 900") << QSize(1800, 1200) << QSize(900, 600);
        // Only the width is bounded: a height of 1200 stays, and a narrow photo is not enlarged as
        // a square would be.
        QTest::newRow("narrow photo kept") << QSize(800, 1200) << QSize(800, 1200);
        QTest::newRow("exactly 900") << QSize(900, 300) << QSize(900, 300);
    }
    void libraryPhotos()
    {
        QFETCH(QSize, picked);
        QFETCH(QSize, stored);
        const QByteArray prepared =
            awaitTask(ImagePreparation::prepareLibraryPhoto(encoded(banded(picked.width(), picked.height()), "png"), "x"));
        QVERIFY(prepared.startsWith("\xFF\xD8\xFF"));
        QCOMPARE(decoded(prepared).size(), stored);
    }

    void tooLargeMessage()
    {
        // One byte over 15 x 1024 x 1024. Rounded to one decimal it still reads 15.0 MB, so the
        // shown size can equal the maximum.
        QCOMPARE(ImagePreparation::tooLargeMessage(15728641), QStringLiteral("Image too large (15.0 MB). Maximum size is 15 MB."));
        // 300,000 bytes are about 0.29 MB, which rounds up to 20.3.
        QCOMPARE(ImagePreparation::tooLargeMessage(20 * 1024 * 1024 + 300000),
                 QStringLiteral("Image too large (20.3 MB). Maximum size is 15 MB."));
    }
};

QTEST_GUILESS_MAIN(TestImagePreparation)
#include "tst_image_preparation.moc"
