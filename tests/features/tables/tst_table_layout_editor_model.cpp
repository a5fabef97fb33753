/*
 * Checks the way from pixels on the floor plan to stored fractions and back. The first tests call
 * the two static conversions, droppedFractions() and drawnAt(), with plain numbers; the last one
 * sends drops through a live model and reads the table's document afterwards. Both conversions
 * keep a box of 80 by 80 inside the plan, so the limits in the rows are the plan's side less 80.
 */
#include "../orders/order_tills.h"

#include "features/tables/screens/table_layout_editor_model.h"

#include <QtTest>

// The floor plan: where a stored place is drawn, what a drop stores, and that a locked plan or
// a place beyond a narrower plan writes nothing.
class TableLayoutEditorModelTest : public QObject
{
    Q_OBJECT

    OneTillPerEngine m_store;

    Till& till() { return *m_store.till; }
    // A missing document gives an empty map, so looking up a field yields an invalid value instead
    // of failing.
    QVariantMap stored(const QString& id) { return till().stored("tables/" + id).value_or(QVariantMap()); }

private slots:
    void init() { m_store.open(Engine::demo); }

    void cleanup() { m_store.close(); }

    void dropsBecomeFractionsOfThePlan_data()
    {
        QTest::addColumn<QPointF>("corner");
        QTest::addColumn<QSizeF>("plan");
        QTest::addColumn<QPointF>("fractions");
        const QSizeF plan(1080, 580);
        // 540 / 1080 = 0.5 and 145 / 580 = 0.25: the box's top-left corner is stored, not its
        // centre.
        QTest::newRow("inside") << QPointF(540, 145) << plan << QPointF(0.5, 0.25);
        QTest::newRow("top-left corner") << QPointF(0, 0) << plan << QPointF(0, 0);
        QTest::newRow("beyond the left and top") << QPointF(-40, -300) << plan << QPointF(0, 0);
        // The box's far side stays on the plan: its corner at most 80 in from the right and bottom.
        QTest::newRow("beyond the right and bottom") << QPointF(5000, 900) << plan << QPointF(1000.0 / 1080, 500.0 / 580);
        // 1080 - 80 = 1000 and 580 - 80 = 500, so this corner sits exactly on the limit and is not
        // moved.
        QTest::newRow("just fits") << QPointF(1000, 500) << plan << QPointF(1000.0 / 1080, 500.0 / 580);
        // 60 - 80 would give a negative limit; x is held at 0 instead, while y is still 10 / 580.
        QTest::newRow("a plan narrower than the box") << QPointF(30, 10) << QSizeF(60, 580) << QPointF(0, 10.0 / 580);
    }
    void dropsBecomeFractionsOfThePlan()
    {
        QFETCH(QPointF, corner);
        QFETCH(QSizeF, plan);
        QFETCH(QPointF, fractions);
        const std::optional<QPointF> stored = TableLayoutEditorModel::droppedFractions(corner, plan);
        QVERIFY(stored);
        QVERIFY2(qAbs(stored->x() - fractions.x()) < 1e-9 && qAbs(stored->y() - fractions.y()) < 1e-9,
                 qPrintable(QStringLiteral("%1, %2").arg(stored->x()).arg(stored->y())));
        // What is stored is drawn where it was dropped, clamped.
        const QPointF drawn = TableLayoutEditorModel::drawnAt(stored->x(), stored->y(), plan.width(), plan.height());
        // On the plan 60 wide the box at 0 reaches to 80, past the edge, so the bound is never
        // taken below the box itself.
        QVERIFY(drawn.x() >= 0 && drawn.x() + TableLayoutEditorModel::box <= std::max(plan.width(), 80.0));
        QVERIFY(drawn.y() >= 0 && drawn.y() + TableLayoutEditorModel::box <= plan.height());
    }

    // With a side of 0 there is nothing to divide by, so no place is returned at all.
    void aPlanNotLaidOutStoresNothing()
    {
        QVERIFY(!TableLayoutEditorModel::droppedFractions(QPointF(10, 10), QSizeF(0, 400)));
        QVERIFY(!TableLayoutEditorModel::droppedFractions(QPointF(10, 10), QSizeF(400, 0)));
    }

    // The places are QVariants so that an invalid one can stand for a field the document lacks.
    void storedPlacesAreDrawnInside_data()
    {
        QTest::addColumn<QVariant>("posX");
        QTest::addColumn<QVariant>("posY");
        QTest::addColumn<QSizeF>("plan");
        QTest::addColumn<QPointF>("drawn");
        // A missing place is drawn a tenth in from the left and top: 100 of 1000 and 60 of 600.
        // The next row shows that each axis falls back by itself.
        QTest::newRow("unplaced") << QVariant() << QVariant() << QSizeF(1000, 600) << QPointF(100, 60);
        QTest::newRow("only posX") << QVariant(0.5) << QVariant() << QSizeF(1000, 600) << QPointF(500, 60);
        QTest::newRow("fractions") << QVariant(0.25) << QVariant(0.5) << QSizeF(1000, 600) << QPointF(250, 300);
        // 1.0 would put the corner at 1000, 600; less the box that becomes 920, 520.
        QTest::newRow("stored at 1") << QVariant(1.0) << QVariant(1.0) << QSizeF(1000, 600) << QPointF(920, 520);
        // 0.9 × 400 = 360, pulled back to 400 - 80 = 320; 0.1 × 600 = 60 fits as it is.
        QTest::newRow("placed on a wider plan") << QVariant(0.9) << QVariant(0.1) << QSizeF(400, 600) << QPointF(320, 60);
    }
    void storedPlacesAreDrawnInside()
    {
        QFETCH(QVariant, posX);
        QFETCH(QVariant, posY);
        QFETCH(QSizeF, plan);
        QFETCH(QPointF, drawn);
        QCOMPARE(TableLayoutEditorModel::drawnAt(posX, posY, plan.width(), plan.height()), drawn);
    }

    void aDropWhileUnlockedWritesThePlaceAndNothingElse()
    {
        till().seed("tables/t1", {{"number", qint64(1)}, {"capacity", qint64(4)}, {"floor", qint64(0)},
                                  {"status", "occupied"}, {"currentOrderId", "o1"}, {"posX", 0.9}, {"posY", 0.1}});
        TableLayoutEditorModel model(till().context->services());
        QTRY_COMPARE(model.status(), ScreenModel::Status::Ready);
        // Only t1 is written here; the second table comes with the store that init() opens.
        QCOMPARE(model.shownTables().size(), 2);
        // Drawn pulled inside a narrow plan; nothing is written for it.
        QCOMPARE(model.drawnAt(model.shownTables().at(0).posX.value(), 0.1, 400, 600), QPointF(320, 60));

        model.drop("t1", 100, 100, 1000, 500);
        // No signal tells that nothing was written, so a wrong write gets 50 ms to show up.
        QTest::qWait(50);
        QCOMPARE(stored("t1").value("posX").toDouble(), 0.9);

        model.toggleLock();
        QVERIFY(model.unlocked());
        // 500 / 1000 = 0.5; 5000 is held at 500 - 80 = 420, so y is stored as 420 / 500 = 0.84.
        model.drop("t1", 500, 5000, 1000, 500);
        QTRY_COMPARE(stored("t1").value("posX").toDouble(), 0.5);
        QCOMPARE(stored("t1").value("posY").toDouble(), 420.0 / 500);
        QCOMPARE(stored("t1").value("status").toString(), QString("occupied"));
        QCOMPARE(stored("t1").value("currentOrderId").toString(), QString("o1"));
        QTRY_COMPARE(model.shownTables().at(0).posX, std::optional<double>(0.5));

        // The plan is unlocked by now, so only its missing size keeps this drop from being stored.
        model.drop("t2", 0, 0, 0, 0);
        QTest::qWait(50);
        QVERIFY(!stored("t2").contains("posX"));
    }
};

QTEST_MAIN(TableLayoutEditorModelTest)
#include "tst_table_layout_editor_model.moc"
