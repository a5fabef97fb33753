/*
 * Checks the values a product tile draws from, as ProductCardFace::of works them out from a
 * product and a tile width. Three table-driven tests vary the width, the dietary tag or the image
 * address, and a fourth reads the texts, the spice icon and the opacity of one product before and
 * after it becomes unavailable. No test waits for anything, so the runner starts without an
 * application object.
 */
#include "features/billing/models/product_card_face.h"

#include <QTest>

// The test table stores its cells by meta-type, so the enum must be known there for the tag column
// and QFETCH to carry it.
Q_DECLARE_METATYPE(DietaryTag)

// What a product tile of the desktop till shows at its width.
class TestProductCardFace : public QObject
{
    Q_OBJECT
private slots:
    void formByWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<double>("nameSize");
        QTest::addColumn<int>("nameLines");
        QTest::addColumn<double>("priceSize");
        QTest::addColumn<double>("markInset");
        QTest::newRow("narrow") << 90.0 << true << 11.0 << 4 << 12.0 << 4.0;
        // This row and the next pin the switch to one unit: 139 is still compact, while 140
        // already gets the wide form with its larger name on fewer lines.
        QTest::newRow("just below the edge") << 139.0 << true << 11.0 << 4 << 12.0 << 4.0;
        QTest::newRow("at the edge") << 140.0 << false << 13.0 << 2 << 16.0 << 8.0;
        QTest::newRow("wide") << 260.0 << false << 13.0 << 2 << 16.0 << 8.0;
    }

    void formByWidth()
    {
        QFETCH(double, width);
        // The expected columns hold layout values alone, so an empty product is enough here.
        const ProductCardFace face = ProductCardFace::of(ProductModel(), width);
        QTEST(face.compact, "compact");
        QTEST(face.nameSize, "nameSize");
        QTEST(face.nameLines, "nameLines");
        QTEST(face.priceSize, "priceSize");
        QTEST(face.markInset, "markInset");
    }

    void dietaryMark_data()
    {
        QTest::addColumn<DietaryTag>("tag");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QColor>("color");
        const QColor green = QColor::fromRgba(0xFF22C55E);
        const QColor orange = QColor::fromRgba(0xFFF97316);
        const QColor red = QColor::fromRgba(0xFFEF4444);
        QTest::newRow("veg") << DietaryTag::veg << true << green;
        QTest::newRow("jain") << DietaryTag::jain << true << green;
        QTest::newRow("egg") << DietaryTag::egg << true << orange;
        QTest::newRow("non-veg") << DietaryTag::nonVeg << true << red;
        // Without a tag the mark is hidden and its colour must equal a default QColor, which is an
        // invalid colour and not black.
        QTest::newRow("none") << DietaryTag::none << false << QColor();
    }

    void dietaryMark()
    {
        QFETCH(DietaryTag, tag);
        ProductModel product;
        product.dietaryTag = tag;
        const ProductCardFace face = ProductCardFace::of(product, 200);
        QTEST(face.showsMark, "shown");
        QTEST(face.markColor, "color");
    }

    void picture_data()
    {
        QTest::addColumn<QString>("imageUrl");
        QTest::addColumn<QString>("imageSource");
        QTest::newRow("secure web address") << "https://cdn.example.com/a.jpg" << "https://cdn.example.com/a.jpg";
        QTest::newRow("plain web address") << "http://cdn.example.com/a.jpg" << "http://cdn.example.com/a.jpg";
        QTest::newRow("asset") << "assets/images/demo_products/Lassi.jpg" << "assets/images/demo_products/Lassi.jpg";
        // An empty source is what stands for the logo, so a path on the till's own disk must come
        // out as no source at all.
        QTest::newRow("local file: the logo") << "/home/me/a.jpg" << "";
        QTest::newRow("no address: the logo") << "" << "";
    }

    void picture()
    {
        QFETCH(QString, imageUrl);
        ProductModel product;
        // The blank row leaves the field as a new product has it, so it covers a product that was
        // never given an address.
        if (!imageUrl.isEmpty())
            product.imageUrl = imageUrl;
        QTEST(ProductCardFace::of(product, 200).imageSource, "imageSource");
    }

    void textsAndStrength()
    {
        ProductModel product;
        product.price = 1250;
        product.unit = ProductUnit::kg;
        product.isSpecial = true;
        product.spiceLevel = SpiceLevel::extraHot;
        ProductCardFace face = ProductCardFace::of(product, 200);
        QCOMPARE(face.unitLabel, QStringLiteral("Kilogram"));
        // The card groups thousands, so 1250 reads with a comma; the rows of the specials and
        // combos sheets do not.
        QCOMPARE(face.priceText, QStringLiteral("₹1,250"));
        QVERIFY(face.special);
        QCOMPARE(face.spiceIcon, QStringLiteral("🔥"));
        QCOMPARE(face.opacity, 1.0);

        product.isAvailable = false;
        product.spiceLevel = SpiceLevel::na;
        // A face is a snapshot: changing the product does nothing to the one already built, so it
        // is built again before the dimmed opacity and the empty spice icon are read.
        face = ProductCardFace::of(product, 200);
        QCOMPARE(face.opacity, 0.45);
        QCOMPARE(face.spiceIcon, QString());
    }
};

QTEST_APPLESS_MAIN(TestProductCardFace)
#include "tst_product_card_face.moc"
