// The Menu page as a new store and a search with no match show it: the empty state fills the
// list's place with its title, message and, for a new store, "Add Menu Item".
#include "features/permissions/permission_test_store.h"
#include "features/products/product_names.h"
#include "support/page_window.h"
#include "support/qml_warnings.h"
#include "support/scene_items.h"

#include <QQuickItem>
#include <QTest>

// Each data row opens the real page in a window and compares the texts visible inside its empty
// state with two lists: those that must appear and those that must not.
class TestMenuEmptyViews : public QObject
{
    Q_OBJECT

    QmlWarningCheck m_warnings;
    std::unique_ptr<PermissionTestStore> m_store;

    // The texts the visible items under `item` show.
    static QStringList textsUnder(QQuickItem* item)
    {
        // Walks the visual children depth first, leaving out `item` itself, and keeps each text
        // once. An item without a text property yields an empty string and is skipped.
        QStringList texts;
        for (QQuickItem* child : item->childItems()) {
            // Skipping a hidden child skips its whole subtree, so a hidden button's label does not
            // count as shown.
            if (!child->isVisible())
                continue;
            const QString text = child->property("text").toString();
            if (!text.isEmpty() && !texts.contains(text))
                texts << text;
            for (const QString& below : textsUnder(child))
                if (!texts.contains(below))
                    texts << below;
        }
        return texts;
    }

private slots:
    void initTestCase() { m_warnings.initTestCase(); }
    void init()
    {
        // The warning check encloses the store's life: it starts before the store is built and
        // ends after it is destroyed.
        m_warnings.init();
        m_store = std::make_unique<PermissionTestStore>();
        m_store->openStore1AsOwner();
    }
    void cleanup()
    {
        m_store.reset();
        m_warnings.cleanup();
    }

    void emptyStates_data()
    {
        QTest::addColumn<bool>("withProduct");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("a new store") << false << ""
                                     << QStringList{"No menu items yet", "Add your first menu item to get started", "Add Menu Item"}
                                     << QStringList{"No data available"};
        // The product exists but does not match "zzz", so the empty list is due to the search and
        // the invitation to add a first item must be gone.
        QTest::newRow("a search with no match") << true << "zzz" << QStringList{"No menu items yet", "No data available"}
                                                << QStringList{"Add Menu Item", "Add your first menu item to get started"};
    }
    void emptyStates()
    {
        QFETCH(bool, withProduct);
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);
        // Seeded before the page opens, so the menu has an item from the start.
        if (withProduct)
            m_store->seed("users/store1/products/p1", {{"name", "Paneer Tikka"}, {"price", 180.0}});
        PageWindow page(m_store->context(), QUrl("qrc:/qt/qml/features/products/screens/ProductsWebScreen.qml"), {1280, 800});
        QQuickItem* root = page.view.rootObject();
        if (!search.isEmpty()) {
            QQuickItem* field = nullptr;
            QTRY_VERIFY((field = itemNamed(root, "searchField")));
            // The footer may not exist yet on early tries; the first lookup keeps isVisible() off
            // a null pointer.
            QTRY_VERIFY(itemNamed(root, "footerText") && itemNamed(root, "footerText")->isVisible());
            field->setProperty("text", search);
        }
        QQuickItem* empty = nullptr;
        // The lookup is repeated on every try, so `empty` ends up pointing at the item that was
        // found visible.
        QTRY_VERIFY((empty = itemNamed(root, "emptyState")) && empty->isVisible());
        // It takes the list's whole place, not a point in its middle.
        QVERIFY(empty->width() > 600);
        // With the first bound, this asks for over 600 x 300 in a 1280 x 800 window, which a
        // collapsed item would fail.
        QVERIFY(empty->height() > 300);
        const QStringList texts = textsUnder(empty);
        for (const QString& text : shown)
            QVERIFY2(texts.contains(text), qPrintable(texts.join(" | ")));
        for (const QString& text : absent)
            QVERIFY2(!texts.contains(text), qPrintable(texts.join(" | ")));
        // The button must be found in both rows; a search only hides it, which is also why
        // textsUnder() leaves out its label.
        QQuickItem* add = itemNamed(empty, "emptyStateAction");
        QCOMPARE(add->isVisible(), search.isEmpty());
        if (add->isVisible())
            QVERIFY(add->width() > 0 && add->mapToScene(QPointF(0, 0)).y() > 0);
    }
};

// The page needs a real window, so this uses the main function that creates a GUI application.
QTEST_MAIN(TestMenuEmptyViews)
#include "tst_menu_empty_views.moc"
