/*
 * Opens the tables pages from their QML files and compares the items, found by object name, with
 * the model behind them. Each test waits until the model is ready before it looks at cards or
 * spots, which depend on the loaded tables. The drag test closes the circle: mouse events move a
 * spot, the model gets new fractions, and the spot is drawn again from those.
 */
#include "features/tables/screens/table_layout_editor_model.h"
#include "features/tables/screens/tables_screen_model.h"
#include "support/database_test_support.h"
#include "support/page_window.h"
#include "support/scene_items.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

// One tables page on its own in a window of the given size, as the router would show it.
struct TablesPage : PageWindow
{
    // The component is a file name with its ending; it is appended to the resource folder of the
    // screens.
    TablesPage(AppContext& context, const QString& component, QSize size)
        : PageWindow(context, QUrl(QStringLiteral("qrc:/qt/qml/features/tables/screens/") + component), size)
    {
    }
    // Climbs from the item through its visual parents until one has the container's name. The item
    // itself counts too, and an item that is not found gives false.
    bool inside(const QString& name, const QString& container) const
    {
        QQuickItem* found = item(name);
        for (QQuickItem* up = found; up; up = up->parentItem())
            if (up->objectName() == container)
                return true;
        return false;
    }
};

}  // namespace

// The tables page and the floor plan in a window over the demo store: where the controls stand
// at each width, the grid of cards, and a drag on the plan stored where it was dropped. Each
// loads without a QML warning.
class TestTablesPages : public QObject
{
    Q_OBJECT

    DemoPageFixture m_page;

private slots:
    void initTestCase() { m_page.initTestCase(); }
    void init() { m_page.init(); }
    void cleanup() { m_page.cleanup(); }

    // 1000 and 1024 lie on either side of the switch; 400 adds a phone's width.
    void theControlsMoveIntoTheStatusBarAt1024_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("inStatusBar");
        QTest::newRow("1000") << 1000 << false;
        QTest::newRow("1024") << 1024 << true;
        QTest::newRow("400") << 400 << false;
    }
    void theControlsMoveIntoTheStatusBarAt1024()
    {
        QFETCH(int, width);
        QFETCH(bool, inStatusBar);
        TablesPage page(m_page.demo(), QStringLiteral("TablesScreen.qml"), QSize(width, 760));
        auto* model = page.model<TablesScreenModel>();
        QVERIFY(model);
        QTRY_COMPARE(model->status(), ScreenModel::Status::Ready);
        QVERIFY(!model->shownTables().isEmpty());
        QTRY_VERIFY(page.shows(QStringLiteral("densityButton")));
        // The app bar and the controls in the status bar exclude each other, so one flag decides
        // both checks.
        QCOMPARE(page.shows(QStringLiteral("tablesAppBar")), !inStatusBar);
        QCOMPARE(page.inside(QStringLiteral("densityButton"), QStringLiteral("statusBar")), inStatusBar);
        QVERIFY(page.shows(QStringLiteral("addTableButton")));
        QVERIFY(page.shows(QStringLiteral("tableActionsButton")));
        QTRY_VERIFY(page.shows(QStringLiteral("tableCard_") + model->shownTables().at(0).id));
        // With the columns a page starts with, the grid fits each of these widths and must not
        // take sideways drags.
        QCOMPARE(page.item(QStringLiteral("gridScroller"))->property("interactive").toBool(), false);
    }

    void tenColumnsScrollSideways()
    {
        TablesPage page(m_page.demo(), QStringLiteral("TablesScreen.qml"), QSize(900, 760));
        auto* model = page.model<TablesScreenModel>();
        QTRY_COMPARE(model->status(), ScreenModel::Status::Ready);
        // Three presses lead from 4 over 6 and 8 to 10 columns.
        for (int press = 0; press < 3; ++press)
            model->cycleDensity(900);
        QCOMPARE(model->columnsFor(900), 10);
        QQuickItem* scroller = page.item(QStringLiteral("gridScroller"));
        // Ten cells of 96, nine spaces of 12 and 16 at either side make 1100, which is 200 more
        // than the page has.
        QTRY_COMPARE(scroller->property("contentWidth").toReal(), 1100.0);
        QVERIFY(scroller->property("interactive").toBool());
        QQuickItem* card = page.item(QStringLiteral("tableCard_") + model->shownTables().at(0).id);
        QVERIFY(card);
        QCOMPARE(card->width(), 96.0);
    }

    void aDragOnTheUnlockedPlanIsStoredWhereItWasDropped()
    {
        TablesPage page(m_page.demo(), QStringLiteral("TableLayoutEditor.qml"), QSize(1000, 700));
        // Mouse events need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&page.view));
        auto* model = page.model<TableLayoutEditorModel>();
        QTRY_COMPARE(model->status(), ScreenModel::Status::Ready);
        QVERIFY(!model->shownTables().isEmpty());
        // The plan starts locked, and a drop on a locked plan is not stored.
        model->toggleLock();
        // The last table lies above the others where they overlap.
        const TableModel table = model->shownTables().constLast();
        QQuickItem* spot = nullptr;
        QTRY_VERIFY((spot = page.item(QStringLiteral("tableSpot_") + table.id)) != nullptr);
        QQuickItem* plan = page.item(QStringLiteral("floorPlan"));
        // A height above 0 shows that the layout has run; the plan must also leave part of the
        // window's 700 to the rest of the page.
        QTRY_VERIFY(plan->height() > 0 && plan->height() < 700);
        const QPointF start = spot->position();
        // 40, 40 is the middle of the 80 by 80 box, given in window coordinates because the events
        // go to the window.
        const QPoint grab = spot->mapToScene(QPointF(40, 40)).toPoint();
        const QPoint offset(-120, 60);
        QTest::mousePress(&page.view, Qt::LeftButton, {}, grab);
        // Ten small moves, the first by -12, 6, with 10 ms before each, so that the press grows
        // into a drag as under a real hand.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(&page.view, grab + offset * step / 10, 10);
        QTest::mouseRelease(&page.view, Qt::LeftButton, {}, grab + offset);
        // Looked up by id on each call, since the shown list changes once the drop is stored; the
        // copy in table keeps the old place to compare with.
        const auto placed = [&] {
            for (const TableModel& shownTable : model->shownTables())
                if (shownTable.id == table.id)
                    return shownTable;
            return TableModel();
        };
        QTRY_VERIFY(placed().posX != table.posX);
        // The same limit and division as for a drop: the corner is held between 0 and the plan's
        // side less 80, then divided by that side.
        const qreal expectedX = std::clamp<qreal>(start.x() + offset.x(), 0, plan->width() - 80) / plan->width();
        const qreal expectedY = std::clamp<qreal>(start.y() + offset.y(), 0, plan->height() - 80) / plan->height();
        // 0.002 is 2 pixels on a plan 1000 wide, enough for the grab point having been rounded to
        // whole pixels.
        QVERIFY2(qAbs(*placed().posX - expectedX) < 0.002, qPrintable(QString::number(*placed().posX)));
        QVERIFY2(qAbs(*placed().posY - expectedY) < 0.002, qPrintable(QString::number(*placed().posY)));
        // The spot has to end where the fractions put it, not merely where the mouse left it.
        QTRY_COMPARE(spot->position(), QPointF(expectedX * plan->width(), expectedY * plan->height()));
    }
};

QTEST_MAIN(TestTablesPages)
#include "tst_tables_pages.moc"
