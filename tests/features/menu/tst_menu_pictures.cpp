#include "core/widgets/qr_code_item.h"
#include "features/menu/widgets/menu_template_background.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(MenuTemplate)

namespace {
QImage paintedBackground(const QString& key, QSize size)
{
    MenuTemplateBackground item;
    item.setTemplateKey(key);
    item.setSize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

int pixelsOtherThan(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != colour ? 1 : 0;
    return count;
}

// The QR code as the preview dialog shows it: inside a white box with 16 pixels around it.
QImage dialogCode(const QString& text, int side)
{
    const QImage code = QrCodeItem::render(text, side, 10);
    if (code.isNull())
        return {};
    QImage boxed(side + 32, side + 32, QImage::Format_RGB32);
    boxed.fill(Qt::white);
    QPainter(&boxed).drawImage(16, 16, code);
    return boxed;
}
}

// What the menu pages paint themselves: the templates' backgrounds and the QR code of the
// menu link, read back by a real QR decoder.
class TestMenuPictures : public QObject
{
    Q_OBJECT

private slots:
    void twoPaintsAtOneSizeAreTheSame_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("decorated"); // the least share of pixels off the page colour, in per mille
        QTest::newRow("heritage") << "heritage" << 20;
        QTest::newRow("premium") << "premium" << 5;
        QTest::newRow("organic") << "organic" << 50;
        QTest::newRow("classic") << "classic" << 0;
    }
    void twoPaintsAtOneSizeAreTheSame()
    {
        QFETCH(QString, key);
        QFETCH(int, decorated);
        const QSize size(520, 700);
        const QImage first = paintedBackground(key, size);
        const QImage second = paintedBackground(key, size);
        QCOMPARE(first, second);
        const QRgb page = MenuTemplates::palette(MenuTemplates::fromKey(key)).page.rgba();
        const int off = pixelsOtherThan(first, page);
        if (decorated == 0)
            QCOMPARE(off, 0); // classic: its page colour and nothing else
        else
            QVERIFY2(off * 1000 >= decorated * size.width() * size.height(), qPrintable(QString::number(off)));
    }

    void anotherSizeSpreadsTheSameDots()
    {
        // The dots follow the size: a wider area is a different picture, yet still the same on repaint.
        const QImage narrow = paintedBackground("premium", QSize(300, 300));
        const QImage wide = paintedBackground("premium", QSize(600, 300));
        QCOMPARE(wide, paintedBackground("premium", QSize(600, 300)));
        QVERIFY(narrow.copy(0, 0, 300, 300) != wide.copy(0, 0, 300, 300));
    }

    void theRenderedCodeDecodesToTheLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("side");
        QTest::newRow("public link") << "https://menu.example.in/app/#/menu/store1?restaurant=Tea%20%26%20Toast" << 296;
        QTest::newRow("demo link") << "http://127.0.0.1:41234/app/#/menu/demo_restaurant?demo=true&template=premium" << 296;
        QTest::newRow("narrow dialog") << "https://menu.example.in/app/#/menu/store1?restaurant=Spice%20Route" << 180;
    }
    void theRenderedCodeDecodesToTheLink()
    {
        QFETCH(QString, text);
        QFETCH(int, side);
        const QString zbar = QStandardPaths::findExecutable("zbarimg");
        if (zbar.isEmpty())
            QFAIL("zbarimg is missing: scripts/setup installs zbar-tools");
        QTemporaryDir folder;
        const QString path = folder.filePath("code.png");
        const QImage image = dialogCode(text, side);
        QVERIFY(!image.isNull());
        QVERIFY(image.save(path));
        QProcess decoder;
        decoder.start(zbar, {"--raw", "-q", path});
        QVERIFY(decoder.waitForFinished(20000));
        QCOMPARE(decoder.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(decoder.readAllStandardOutput()).trimmed(), text);
    }

    void aTextTooLongForAnyVersionIsNotEncodable()
    {
        const QString tooLong(3000, QLatin1Char('a'));
        QVERIFY(!QrCodeItem::encode(tooLong));
        QVERIFY(QrCodeItem::render(tooLong, 296, 10).isNull());
        QrCodeItem item;
        item.setText(tooLong);
        QVERIFY(!item.encodable());
        item.setText("https://menu.example.in/app/#/menu/store1?restaurant=A");
        QVERIFY(item.encodable());
        // Level L picks the smallest version: a short link fits version 4 or below (33 modules).
        QVERIFY(QrCodeItem::encode("https://menu.example.in/app/#/menu/store1?restaurant=A")->width <= 33);
    }
};

QTEST_MAIN(TestMenuPictures)
#include "tst_menu_pictures.moc"
