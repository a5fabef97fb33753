/*
 * Checks two sets of plain functions that need no application: filtering products by search text,
 * and wording the rows of the coupon picker. The filter works on one fixed menu, and the expected
 * ids are compared in menu order.
 */
#include "features/billing/models/coupon_picker_texts.h"
#include "features/billing/models/pos_product_filter.h"

#include <QTest>

namespace {

ProductModel product(const QString& id, const QString& name, std::optional<QString> barcode = std::nullopt,
                     bool available = true, bool special = false)
{
    ProductModel p;
    p.id = id;
    p.name = name;
    p.barcode = std::move(barcode);
    p.isAvailable = available;
    p.isSpecial = special;
    return p;
}

// Keeps the order of the list, so comparing ids also checks that filtering does not reorder the
// products.
QStringList ids(const QList<ProductModel>& products)
{
    QStringList list;
    for (const ProductModel& p : products)
        list.append(p.id);
    return list;
}

// Each product has its part: p1 and p5 share a word, p3 is a special that is not available, p4 is
// one that is, and p2 and p4 have no barcode.
const QList<ProductModel> menu{
    product("p1", "Butter Naan", QString("NAAN01")),
    product("p2", "Paneer Tikka"),
    product("p3", "Masala Dosa", QString("DOS 22"), false, true),
    product("p4", "Mango Lassi", std::nullopt, true, true),
    product("p5", "Naan Basket", QString("X9")),
};

}  // namespace

// The desktop till's product search and the coupon picker's row texts.
class TestPosSearchAndCouponRows : public QObject
{
    Q_OBJECT

private slots:
    void filter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("empty: every available one") << "" << QStringList{"p1", "p2", "p4", "p5"};
        QTest::newRow("mixed case by name") << "NaAn" << QStringList{"p1", "p5"};
        // No name contains naan01, so the hit can only come from the barcode NAAN01, with case
        // ignored.
        QTest::newRow("by barcode") << "naan01" << QStringList{"p1"};
        QTest::newRow("unavailable never shown") << "dosa" << QStringList{};
        QTest::newRow("unavailable by barcode neither") << "dos 22" << QStringList{};
        // The space must match too: it is found inside "Naan Basket" but not in "Butter Naan",
        // where the word ends the name. Trimming would bring p1 back.
        QTest::newRow("trailing space not trimmed") << "naan " << QStringList{"p5"};
        QTest::newRow("nothing matches") << "biryani" << QStringList{};
    }

    void filter()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        QCOMPARE(ids(filterPosProducts(menu, search)), shown);
    }

    // p3 is a special as well, but it is left out because it is not available.
    void specialsAreAvailableOnly() { QCOMPARE(ids(posSpecials(menu)), QStringList{"p4"}); }

    void couponRow_data()
    {
        QTest::addColumn<CouponType>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("used");
        QTest::addColumn<std::optional<qint64>>("maxUses");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("detail");

        // The value is shown in whole numbers: 10.4 gives 10, and 49.5 in the next row gives 50. A
        // coupon without a limit shows ∞ in place of the maximum.
        QTest::newRow("percentage, limited") << CouponType::percentage << 10.4 << qint64(3) << std::optional<qint64>(100)
                                             << "%" << "10% off • Used 3/100";
        QTest::newRow("flat, unlimited") << CouponType::flat << 49.5 << qint64(0) << std::optional<qint64>() << "₹"
                                         << "₹50 off • Used 0/∞";
    }

    void couponRow()
    {
        QFETCH(CouponType, type);
        QFETCH(double, value);
        QFETCH(qint64, used);
        QFETCH(std::optional<qint64>, maxUses);
        CouponModel coupon;
        coupon.type = type;
        coupon.value = value;
        coupon.usedCount = used;
        coupon.maxUses = maxUses;
        // QTEST reads the expected value from the named column itself, so badge and detail are not
        // fetched above.
        QTEST(CouponPickerTexts::badge(coupon), "badge");
        QTEST(CouponPickerTexts::detail(coupon), "detail");
    }
};

QTEST_APPLESS_MAIN(TestPosSearchAndCouponRows)
#include "tst_pos_search_and_coupon_rows.moc"
