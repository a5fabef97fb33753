/*
 * Drives the combo screen's model and the form it opens, then reads the resulting documents
 * straight from the store's cloud database. Each case seeds its documents first, builds the model
 * with screen(), which waits for the first load, and then acts as the user would. The form is
 * reached through the model, waits for the product list before products can be chosen, and is
 * closed by an accepted save. Writes finish later than the calls that start them, so their results
 * are awaited with the QTRY macros.
 */
#include "features/permissions/permission_test_store.h"
#include "features/products/product_names.h"
#include "features/products/screens/combo_builder_screen_model.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"

#include <QTest>

namespace {
// The model gets no id here; a seeded product's id is the last part of the path it is written to.
ProductModel product(const QString& name, double price, bool available = true, DietaryTag tag = DietaryTag::none)
{
    ProductModel p;
    p.name = name;
    p.price = price;
    p.isAvailable = available;
    p.dietaryTag = tag;
    return p;
}
}

// The combo screen's model and its form over a store of their own: the list, the form's
// product filter and selection, what a save writes, and refused writes.
class TestComboBuilderScreenModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<PermissionTestStore> m_store;

    // Reads past the screen's model, so it shows what was written and not what the model believes.
    // A missing document gives nullopt, which the delete check relies on; callers that dereference
    // the result need the document to exist.
    std::optional<QVariantMap> stored(const QString& id)
    {
        return awaitTask(Database(m_store->context().database().cloudDatabase()).doc("users/store1/combos/" + id).get()).data();
    }
    QList<QVariantMap> allStored()
    {
        const QuerySnapshot snapshot =
            awaitTask(Database(m_store->context().database().cloudDatabase()).collection("users/store1/combos").get());
        QList<QVariantMap> combos;
        for (const DocumentSnapshot& d : snapshot.docs())
            combos << *d.data();
        return combos;
    }

    // Waits for two things, since either alone can come first: the list has left Loading and the
    // model is resolved. The model is returned even when the wait runs out.
    std::unique_ptr<ComboBuilderScreenModel> screen()
    {
        auto model = std::make_unique<ComboBuilderScreenModel>(m_store->context().services());
        // A helper with a value cannot fail the test; the callers check what they need.
        QTest::qWaitFor([&] { return model->status() != ScreenModel::Status::Loading && model->resolved(); });
        return model;
    }

    // The ids do not follow the names' alphabetical order, so a sort by name can be told from one
    // by id. p4 is the only unavailable product and p1 the only one with a dietary tag.
    void seedMenu()
    {
        m_store->seed("users/store1/products/p1", product("Dal Makhani", 180, true, DietaryTag::veg).toFirestore());
        m_store->seed("users/store1/products/p2", product("Jeera Rice", 90).toFirestore());
        m_store->seed("users/store1/products/p3", product("Butter Naan", 40).toFirestore());
        m_store->seed("users/store1/products/p4", product("Sold Out Kheer", 60, false).toFirestore());
    }

private slots:
    void init()
    {
        m_store = std::make_unique<PermissionTestStore>();
        // The owner may make every change tried below; the refusal case replaces this user with a
        // staff member.
        m_store->openStore1AsOwner();
    }
    void cleanup() { m_store.reset(); }

    void listNewestFirst()
    {
        ComboModel older;
        older.name = "Lunch";
        older.price = 299;
        older.items = {ComboItem{"p1", "Dal", 1, false, std::nullopt}, ComboItem{"p2", "Rice", 1, false, std::nullopt},
                       ComboItem{"p3", "Naan", 1, false, std::nullopt}};
        // One second older than the other combo, which is what puts Lunch last in the list.
        older.createdAt = Timestamp::fromMilliseconds(1000);
        ComboModel newer = older;
        newer.name = "Breakfast";
        newer.items = {ComboItem{"p3", "Naan", 1, false, std::nullopt}};
        // Shown without decimals, so 99.6 reads as ₹100.
        newer.price = 99.6;
        newer.createdAt = Timestamp::fromMilliseconds(2000);
        m_store->seed("users/store1/combos/c1", older.toFirestore());
        m_store->seed("users/store1/combos/c2", newer.toFirestore());
        auto model = screen();
        QCOMPARE(model->status(), ScreenModel::Status::Ready);
        QCOMPARE(model->shownCombos().size(), 2);
        QCOMPARE(model->shownCombos().first().name, QString("Breakfast"));
        // The subtitle is built from a combo wrapped in a QVariant, and the word "items" stays
        // plural for a count of one.
        QCOMPARE(ComboBuilderScreenModel::subtitle(QVariant::fromValue(model->shownCombos().first())), QString("1 items • ₹100"));
        QCOMPARE(ComboBuilderScreenModel::subtitle(QVariant::fromValue(model->shownCombos().last())), QString("3 items • ₹299"));
        QCOMPARE(CataloguePageModel::badge("veg"), QString("🟢"));
        QCOMPARE(CataloguePageModel::badge("none"), QString("🍽️"));
    }

    void emptyList()
    {
        auto model = screen();
        QCOMPARE(model->status(), ScreenModel::Status::Empty);
        QCOMPARE(model->notice(), QString("No combos yet. Create your first combo meal!"));
    }

    void formFiltersAvailableProductsByName()
    {
        seedMenu();
        auto model = screen();
        // An empty id opens the form for a new combo; an existing id opens it for editing.
        model->openForm("");
        ComboFormModel* form = model->form();
        QVERIFY(form);
        QCOMPARE(form->title(), QString("New Combo"));
        QCOMPARE(form->saveLabel(), QString("Create Combo"));
        QTRY_COMPARE(form->status(), ScreenModel::Status::Ready);
        // Sorted by name, with the unavailable p4 left out.
        QCOMPARE(namesOf(form->shownProducts()), (QStringList{"Butter Naan", "Dal Makhani", "Jeera Rice"}));
        // The search ignores case and matches inside the name: "RICE" finds "Jeera Rice".
        form->setSearchText("RICE");
        QCOMPARE(namesOf(form->shownProducts()), QStringList{"Jeera Rice"});
        // Only p4 has this word in its name, and being unavailable it is not found.
        form->setSearchText("kheer");
        QCOMPARE(form->notice(), QString("No items found"));
    }

    void selectionTogglesInOrder()
    {
        seedMenu();
        auto model = screen();
        model->openForm("");
        ComboFormModel* form = model->form();
        QTRY_COMPARE(form->status(), ScreenModel::Status::Ready);
        // In a new combo the selection keeps the order of the toggles: p2 then p1 gives Jeera Rice
        // before Dal Makhani, the reverse of the product list.
        form->toggleProduct("p2");
        form->toggleProduct("p1");
        QCOMPARE(namesOf(form->selectedProducts()), (QStringList{"Jeera Rice", "Dal Makhani"}));
        QCOMPARE(form->selectedTitle(), QString("Selected Items (2)"));
        // A second toggle takes the product out again and leaves the others.
        form->toggleProduct("p2");
        QCOMPARE(namesOf(form->selectedProducts()), QStringList{"Dal Makhani"});
        // The form does not offer p4, so toggling it leaves the selection at one product.
        form->toggleProduct("p4");
        QCOMPARE(form->selectedProducts().size(), 1);
    }

    // Each row gives the typed name and price and whether the save is accepted. The name is
    // trimmed before it is checked and stored, so "  Thali  " is stored as "Thali" and three
    // spaces count as blank. The price must be a number and not negative; 0 is allowed.
    void saveRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("saved");
        QTest::newRow("a combo") << "  Thali  " << "249" << true;
        QTest::newRow("blank name") << "   " << "249" << false;
        QTest::newRow("empty price") << "Thali" << "" << false;
        QTest::newRow("letters") << "Thali" << "abc" << false;
        QTest::newRow("negative") << "Thali" << "-10" << false;
        QTest::newRow("free") << "Thali" << "0" << true;
    }
    void saveRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(bool, saved);
        seedMenu();
        auto model = screen();
        model->openForm("");
        ComboFormModel* form = model->form();
        QTRY_COMPARE(form->status(), ScreenModel::Status::Ready);
        // With a product chosen, only the name or the price is left to decide the outcome of a
        // row.
        form->toggleProduct("p1");
        form->setName(name);
        form->setPriceText(price);
        // The answer comes at once, before the write has finished. An accepted save also closes
        // the form, so the form pointer is not used after this line; a refused one leaves it open.
        QCOMPARE(model->saveForm(), saved);
        QCOMPARE(model->form() == nullptr, saved);
        if (!saved) {
            QVERIFY(allStored().isEmpty());
            return;
        }
        QTRY_COMPARE(allStored().size(), 1);
        const QVariantMap combo = allStored().first();
        QCOMPARE(combo.value("name"), QVariant("Thali"));
        QCOMPARE(combo.value("isAvailable"), QVariant(true));
        // The chosen p1 is veg, yet the combo gets "none": the tag is not worked out from the
        // products.
        QCOMPARE(combo.value("dietaryTag"), QVariant("none"));
        QCOMPARE(combo.value("items").toList().size(), 1);
        QCOMPARE(combo.value("items").toList().first().toMap().value("productId"), QVariant("p1"));
    }

    void editingKeepsWhatTheFormDoesNotShow()
    {
        seedMenu();
        ComboModel existing;
        existing.name = "Lunch";
        existing.description = "Served till 3";
        existing.price = 299;
        existing.isAvailable = false;
        existing.dietaryTag = DietaryTag::veg;
        // Three items for three outcomes: p2 has a quantity and swap settings that the form does
        // not carry, "gone" has no product any more, and p1 is plain.
        existing.items = {ComboItem{"p2", "Rice", 2, true, QStringList{"p3"}}, ComboItem{"gone", "Old", 1, false, std::nullopt},
                          ComboItem{"p1", "Dal", 1, false, std::nullopt}};
        existing.createdAt = Timestamp::fromMilliseconds(1000);
        m_store->seed("users/store1/combos/c1", existing.toFirestore());
        auto model = screen();
        model->openForm("c1");
        ComboFormModel* form = model->form();
        QCOMPARE(form->title(), QString("Edit Combo"));
        // The title and price come from the combo itself and are there before the product list has
        // loaded; the selection below has to wait for it.
        QCOMPARE(form->priceText(), QString("299.0"));
        QTRY_COMPARE(form->status(), ScreenModel::Status::Ready);
        // The product list's order, and only products it still holds.
        QCOMPARE(namesOf(form->selectedProducts()), (QStringList{"Dal Makhani", "Jeera Rice"}));
        QVERIFY(model->saveForm());
        m_store->clock().advance(std::chrono::seconds(1));
        // The seeded document has three items, so a count of two tells that the save has arrived
        // and that "gone" was dropped.
        QTRY_VERIFY(stored("c1")->value("items").toList().size() == 2);
        const QVariantMap combo = *stored("c1");
        QCOMPARE(combo.value("description"), QVariant("Served till 3"));
        QCOMPARE(combo.value("isAvailable"), QVariant(false));
        QCOMPARE(combo.value("dietaryTag"), QVariant("veg"));
        // Rice is now second, after Dal. Saving builds the items anew from the selected products,
        // so its quantity goes from 2 to 1 and its swap settings are cleared, while the
        // description, flag and tag above are kept.
        const QVariantMap rice = combo.value("items").toList().at(1).toMap();
        QCOMPARE(rice.value("quantity"), QVariant(qint64(1)));
        QCOMPARE(rice.value("isSwappable"), QVariant(false));
        QCOMPARE(rice.value("swapOptions"), QVariant());
    }

    void theSwitchWritesOnlyTheFlag()
    {
        ComboModel combo;
        combo.name = "Lunch";
        combo.price = 299;
        m_store->seed("users/store1/combos/c1", combo.toFirestore());
        auto model = screen();
        model->setAvailable("c1", false);
        QTRY_COMPARE(stored("c1")->value("isAvailable"), QVariant(false));
        // The name is still there, so the switch updated the document and did not replace it.
        QCOMPARE(stored("c1")->value("name"), QVariant("Lunch"));
        model->deleteCombo("c1");
        QTRY_VERIFY(!stored("c1"));
    }

    void aRefusedSwitchShowsInRed()
    {
        ComboModel combo;
        combo.name = "Lunch";
        m_store->seed("users/store1/combos/c1", combo.toFirestore());
        // The user, the provider keys and the member record have to agree on member1, and all are
        // set before screen() so that the model resolves the staff role.
        m_store->user.uid = "member1";
        m_store->context().providers().setKeys({"store1", "member1", 0});
        m_store->seed("users/store1/members/member1", memberRecord(StoreRole::staff).toFirestore());
        auto model = screen();
        QVERIFY(!model->canUpdate());
        // Called although canUpdate() is false: the call itself must end in a refusal, whatever
        // the screen disables.
        model->setAvailable("c1", false);
        QTRY_COMPARE(model->snackBar()->tone(), SnackBarTone::error);
        QVERIFY(!model->snackBar()->text().isEmpty());
        // The seed did not set the flag, so true is the model's default, unchanged by the refused
        // switch.
        QCOMPARE(stored("c1")->value("isAvailable"), QVariant(true));
    }
};

QTEST_GUILESS_MAIN(TestComboBuilderScreenModel)
#include "tst_combo_builder_screen_model.moc"
