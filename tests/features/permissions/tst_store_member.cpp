/*
 * Checks how a member's role, permission mode and three optional maps combine into the panels and
 * actions the member ends up with, and how the record is read from and written to its stored form.
 * Expected maps are written out by hand, with fullMap() shared as the complete set. The permission
 * rows fill a StoreMember directly, while the reading tests go through fromMap(), so a parsing
 * fault does not show up as a permission fault. The last tests pin labels and enum texts, which
 * stored records and screens depend on.
 */
#include "domain/permissions/permission_policy.h"
#include "domain/permissions/store_member.h"
#include "permission_test_support.h"
#include "support/fake_clock.h"

#include <QTest>

// Registered with the meta-type system so that test columns can hold these enums and QFETCH can
// take them out again.
Q_DECLARE_METATYPE(StoreRole)
Q_DECLARE_METATYPE(PermissionMode)

namespace {

// Shorthands for the action lists. Expected maps keep the order view, create, update, delete,
// including where a list is spelled out.
const QStringList all{"view", "create", "update", "delete"};
const QStringList vc{"view", "create"};
const QStringList vu{"view", "update"};
const QStringList v{"view"};

// The 20 panels with the most a member can hold on each, expected for owner and manager alike. It
// is returned by value, so a row can change its own copy.
PermissionMap fullMap()
{
    return {{"/billing", all},        {"/products", all},       {"/dashboard", v},
            {"/bills", vc},           {"/qr-menu", vu},         {"/kitchen", vu},
            {"/tables", all},         {"/khata", all},          {"/staff", all},
            {"/my-attendance", vc},   {"/cash-register", {"view", "create", "update"}},
            {"/vendors", all},        {"/wastage", vc},         {"/cleanliness", vc},
            {"/coupons", all},        {"/feedback", v},         {"/reports", v},
            {"/events", all},         {"/settings", v},         {"/settings/hardware", vu}};
}

// Leaves everything but uid, role and mode at its default. The uid has to match the one
// roundTrips() hands to fromMap(), because the final comparison covers the whole record.
StoreMember member(StoreRole role, PermissionMode mode)
{
    StoreMember m;
    m.uid = "u1";
    m.role = role;
    m.permissionMode = mode;
    return m;
}

}

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name.
class TestStoreMember : public QObject
{
    Q_OBJECT
private slots:
    void memberRoleDefaults_data()
    {
        QTest::addColumn<StoreRole>("role");
        QTest::addColumn<PermissionMap>("expected");
        QTest::newRow("owner") << StoreRole::owner << fullMap();
        QTest::newRow("manager") << StoreRole::manager << fullMap();
        QTest::newRow("accountant")
            << StoreRole::accountant
            << PermissionMap{{"/billing", v}, {"/khata", all}, {"/bills", vc}, {"/dashboard", v},
                             {"/reports", v}, {"/my-attendance", vc}, {"/settings", v}};
        QTest::newRow("cashier")
            << StoreRole::cashier
            << PermissionMap{{"/billing", all}, {"/khata", all},
                             {"/cash-register", {"view", "create", "update"}}, {"/bills", vc},
                             {"/tables", v}, {"/my-attendance", vc}};
        QTest::newRow("staff") << StoreRole::staff
                               << PermissionMap{{"/tables", v}, {"/kitchen", v}, {"/my-attendance", vc}};
        // The custom role has no defaults of its own, so what such a member may do has to come
        // from the member's maps.
        QTest::newRow("custom") << StoreRole::custom << PermissionMap{};
    }

    void memberRoleDefaults()
    {
        QFETCH(StoreRole, role);
        QFETCH(PermissionMap, expected);
        QCOMPARE(PermissionPolicy::memberRoleDefaults(role), expected);
    }

    // The columns custom, plain and revoked become customPermissions, permissions and
    // revokedPermissions. Each row isolates one rule of precedence or merging.
    void effectivePermissions_data()
    {
        QTest::addColumn<StoreRole>("role");
        QTest::addColumn<PermissionMode>("mode");
        QTest::addColumn<std::optional<PermissionMap>>("custom");
        QTest::addColumn<std::optional<PermissionMap>>("plain");
        QTest::addColumn<std::optional<PermissionMap>>("revoked");
        QTest::addColumn<PermissionMap>("expected");
        using Opt = std::optional<PermissionMap>;
        // An unset map and an empty map mean different things here: unset lets the next source
        // decide, while empty is itself a decision.
        const Opt none;
        // With neither map set, customOnly falls back to attendance alone and not to the role:
        // staff defaults would also give /tables and /kitchen.
        QTest::newRow("no maps gives minimal")
            << StoreRole::staff << PermissionMode::customOnly << none << none << none
            << PermissionMap{{"/my-attendance", vc}};
        QTest::newRow("manager role only has all 20")
            << StoreRole::manager << PermissionMode::roleOnly << none << none << none << fullMap();
        // The attendance fallback belongs to customOnly. A role without defaults yields nothing at
        // all under roleOnly.
        QTest::newRow("custom role only is empty")
            << StoreRole::custom << PermissionMode::roleOnly << none << none << none << PermissionMap{};
        // The custom map is present though empty, so neither the plain map's /billing nor the
        // attendance fallback comes through.
        QTest::newRow("empty custom map wins")
            << StoreRole::cashier << PermissionMode::customOnly << Opt(PermissionMap{})
            << Opt(PermissionMap{{"/billing", v}}) << none << PermissionMap{};
        // Two adjustments show in one row: the path /orders/o1 is counted as the panel /tables,
        // and update on its own gains view, which gives view and update.
        QTest::newRow("plain map when no custom")
            << StoreRole::cashier << PermissionMode::customOnly << none
            << Opt(PermissionMap{{"/orders/o1", {"update"}}}) << none
            << PermissionMap{{"/tables", vu}};
        // Revocations are not subtracted under customOnly: /khata is granted and revoked in full,
        // and still stays whole.
        QTest::newRow("custom only ignores revoked")
            << StoreRole::cashier << PermissionMode::customOnly << Opt(PermissionMap{{"/khata", all}})
            << none << Opt(PermissionMap{{"/khata", all}}) << PermissionMap{{"/khata", all}};
        // The cashier holds all four actions on /khata. Taking away view leaves create, update and
        // delete, and a panel with those still has view, so the result equals the untouched
        // defaults.
        QTest::newRow("revoking view alone is void")
            << StoreRole::cashier << PermissionMode::rolePlusCustom << none << none
            << Opt(PermissionMap{{"/khata", v}})
            << PermissionMap{{"/billing", all}, {"/khata", all},
                             {"/cash-register", {"view", "create", "update"}}, {"/bills", vc},
                             {"/tables", v}, {"/my-attendance", vc}};
        // With all four actions gone the key itself must vanish. An entry with an empty list would
        // not equal the expected map.
        QTest::newRow("revoking everything removes the panel")
            << StoreRole::cashier << PermissionMode::rolePlusCustom << none << none
            << Opt(PermissionMap{{"/khata", all}})
            << PermissionMap{{"/billing", all}, {"/cash-register", {"view", "create", "update"}},
                             {"/bills", vc}, {"/tables", v}, {"/my-attendance", vc}};
        // Revoking a change action keeps view: the runtime shows what the editor showed.
        QTest::newRow("revoking update keeps view")
            << StoreRole::manager << PermissionMode::rolePlusCustom << Opt(PermissionMap{}) << none
            << Opt(PermissionMap{{"/qr-menu", {"update"}}, {"/settings/hardware", {"update"}}})
            << [] {
                   // Starts from the manager's defaults and lowers two panels from view and update
                   // to view, since insert() replaces the value under an existing key. The empty
                   // custom map in this row adds nothing.
                   PermissionMap m = fullMap();
                   m.insert("/qr-menu", v);
                   m.insert("/settings/hardware", v);
                   return m;
               }();
        // The union works per panel: /tables goes from view to view and update, /billing is new
        // and gains view beside create, and the other staff defaults carry over.
        QTest::newRow("role plus custom unites both maps")
            << StoreRole::staff << PermissionMode::rolePlusCustom
            << Opt(PermissionMap{{"/billing", {"create"}}, {"/tables", {"update"}}}) << none << none
            << PermissionMap{{"/tables", vu}, {"/kitchen", v}, {"/my-attendance", vc},
                             {"/billing", vc}};
        // Here /orders again means /tables. Staff hold just view on both panels, so revoking view
        // leaves no action to bring it back and both panels go, unlike the /khata row above.
        QTest::newRow("revocation through an alias")
            << StoreRole::staff << PermissionMode::rolePlusCustom << none << none
            << Opt(PermissionMap{{"/orders", v}, {"/kitchen", v}})
            << PermissionMap{{"/my-attendance", vc}};
        // For an owner the role settles the matter before mode or maps count: neither the empty
        // custom map nor the revoked /billing narrows the result.
        QTest::newRow("owner record ignores its maps")
            << StoreRole::owner << PermissionMode::customOnly << Opt(PermissionMap{}) << none
            << Opt(PermissionMap{{"/billing", all}}) << fullMap();
    }

    void effectivePermissions()
    {
        QFETCH(StoreRole, role);
        QFETCH(PermissionMode, mode);
        QFETCH(std::optional<PermissionMap>, custom);
        QFETCH(std::optional<PermissionMap>, plain);
        QFETCH(std::optional<PermissionMap>, revoked);
        QFETCH(PermissionMap, expected);
        // The maps are assigned as optionals, so the difference between unset and empty reaches
        // effectivePermissions() intact.
        StoreMember m = member(role, mode);
        m.customPermissions = custom;
        m.permissions = plain;
        m.revokedPermissions = revoked;
        QCOMPARE(m.effectivePermissions(), expected);
    }

    void readsWithDefaults()
    {
        // A fixed clock makes the fallback for a missing joinedAt predictable: the record must
        // carry exactly 1234567 microseconds.
        FakeClock clock(Timestamp::fromMicroseconds(1234567));
        const auto read = StoreMember::fromMap("u7", {}, clock);
        QVERIFY2(read.ok(), qPrintable(read.error()));
        QCOMPARE(read->uid, QString("u7"));
        QCOMPARE(read->email, QString());
        QCOMPARE(read->displayName, QString());
        QCOMPARE(read->role, StoreRole::staff);
        QCOMPARE(read->status, MemberStatus::invited);
        QCOMPARE(read->permissionMode, PermissionMode::customOnly);
        QCOMPARE(read->joinedAt, Timestamp::fromMicroseconds(1234567));
        // Missing maps must stay unset. Read as empty ones, they would count as a decision and
        // take away the attendance fallback checked below.
        QVERIFY(!read->permissions && !read->customPermissions && !read->revokedPermissions);
        QVERIFY(!read->customRoleName && !read->invitedBy);
        QCOMPARE(read->effectivePermissions(), (PermissionMap{{"/my-attendance", vc}}));
    }

    // An unknown name falls back to the same default as a missing one, so a record holding values
    // this code does not know can still be read. The fallbacks are the modest choices: staff,
    // invited and customOnly.
    void readsUnknownNamesLeniently()
    {
        const auto read = StoreMember::fromMap(
            "u1", {{"role", "supervisor"}, {"status", "paused"}, {"permissionMode", "everything"},
                   {"permissions", QVariantList{"x"}}, {"customPermissions", "text"}});
        QVERIFY2(read.ok(), qPrintable(read.error()));
        QCOMPARE(read->role, StoreRole::staff);
        QCOMPARE(read->status, MemberStatus::invited);
        QCOMPARE(read->permissionMode, PermissionMode::customOnly);
        // A permission field that is not a map at all, here a list and a text, is treated as unset
        // and does not fail the read.
        QVERIFY(!read->permissions);
        QVERIFY(!read->customPermissions);
    }

    // The counterpart of the lenient test: a wrong kind of value in a plain field, or inside a
    // permission map, fails the whole read.
    void rejectsWrongKinds_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::newRow("number email") << QVariantMap{{"email", qint64(5)}};
        QTest::newRow("list role") << QVariantMap{{"role", QVariantList{"owner"}}};
        QTest::newRow("text joined") << QVariantMap{{"joinedAt", "yesterday"}};
        // The field is a proper map this time, so its contents are checked, and a bare text is not
        // accepted in place of a list of actions.
        QTest::newRow("map value not a list")
            << QVariantMap{{"permissions", QVariantMap{{"/billing", "view"}}}};
        // A stored null under a panel is an error too; it is not taken for an empty list.
        QTest::newRow("map value null")
            << QVariantMap{{"revokedPermissions", QVariantMap{{"/billing", QVariant::fromValue(nullptr)}}}};
        QTest::newRow("action not a text")
            << QVariantMap{{"customPermissions", QVariantMap{{"/billing", QVariantList{qint64(1)}}}}};
    }

    void rejectsWrongKinds()
    {
        QFETCH(QVariantMap, data);
        const auto read = StoreMember::fromMap("u1", data);
        QVERIFY(!read.ok());
        // The prefix is compared rather than the full message, which leaves the details of the
        // wording free to change.
        QVERIFY2(read.error().startsWith("Type error"), qPrintable(read.error()));
    }

    // Gives the optional fields values as well, so one that is dropped or misread on either side
    // breaks the final comparison.
    void roundTrips()
    {
        StoreMember m = member(StoreRole::custom, PermissionMode::rolePlusCustom);
        m.email = "a@b.in";
        m.displayName = "Asha";
        m.customRoleName = "Captain";
        m.status = MemberStatus::disabled;
        m.permissions = PermissionMap{{"/billing", v}};
        m.customPermissions = PermissionMap{{"/billing", v}};
        m.revokedPermissions = PermissionMap{{"/tables", {"update"}}};
        // The digits 123456 at the end are a fraction of a second, so the comparison fails if the
        // time is cut to milliseconds or seconds.
        m.joinedAt = Timestamp::fromMicroseconds(1797304564123456);
        m.invitedBy = "owner1";
        const QVariantMap stored = m.toFirestore();
        QCOMPARE(stored.value("role").toString(), QString("custom"));
        QCOMPARE(stored.value("status").toString(), QString("disabled"));
        // The stored spelling differs from the enumerator's name, and existing records depend on
        // it.
        QCOMPARE(stored.value("permissionMode").toString(), QString("role_plus_custom"));
        QCOMPARE(stored.value("joinedAt").value<Timestamp>(), m.joinedAt);
        // The uid is passed separately because toFirestore() does not write it among the fields.
        const auto read = StoreMember::fromMap("u1", stored);
        QVERIFY2(read.ok(), qPrintable(read.error()));
        QCOMPARE(*read, m);
    }

    void omitsUnsetFields()
    {
        const QVariantMap stored = member(StoreRole::manager, PermissionMode::roleOnly).toFirestore();
        // Comparing key sets catches a surplus key as well as a missing one. Optional fields
        // without a value get no key, whereas email and displayName are written even though
        // nothing was assigned to them.
        QCOMPARE(QSet<QString>(stored.keyBegin(), stored.keyEnd()),
                 (QSet<QString>{"email", "displayName", "role", "status", "permissionMode", "joinedAt"}));
    }

    // The custom name counts only for the custom role and only when it has text. Otherwise the
    // role's own label is used, so a manager with the name Captain is still shown as Manager.
    void roleLabels_data()
    {
        QTest::addColumn<StoreRole>("role");
        QTest::addColumn<std::optional<QString>>("customName");
        QTest::addColumn<QString>("label");
        QTest::newRow("named custom") << StoreRole::custom << std::optional<QString>("Captain") << "Captain";
        QTest::newRow("unnamed custom") << StoreRole::custom << std::optional<QString>("") << "Custom";
        QTest::newRow("custom no name") << StoreRole::custom << std::optional<QString>() << "Custom";
        QTest::newRow("manager with name") << StoreRole::manager << std::optional<QString>("Captain")
                                           << "Manager";
    }

    void roleLabels()
    {
        QFETCH(StoreRole, role);
        QFETCH(std::optional<QString>, customName);
        QFETCH(QString, label);
        StoreMember m = member(role, PermissionMode::customOnly);
        m.customRoleName = customName;
        QCOMPARE(m.roleLabel(), label);
    }

    void enumTexts()
    {
        QCOMPARE(storeRoleDescription(StoreRole::owner), QString("Full access — cannot be removed"));
        QCOMPARE(enumLabel(StoreRole::accountant), QString("Accountant"));
        QCOMPARE(enumLabel(MemberStatus::disabled), QString("Disabled"));
        QCOMPARE(permissionModeKey(PermissionMode::rolePlusCustom), QString("role_plus_custom"));
        QCOMPARE(permissionModeFromKey(QString("role_only")), PermissionMode::roleOnly);
        // A missing key and an unknown one lead to the same mode, customOnly.
        QCOMPARE(permissionModeFromKey(std::nullopt), PermissionMode::customOnly);
        // Names are matched with their case: the capital in Owner makes it unknown, and the result
        // is staff, not owner.
        QCOMPARE(enumFromString<StoreRole>("Owner"), StoreRole::staff);
    }
};

// Starts a QCoreApplication without a GUI. The moc include after it is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestStoreMember)
#include "tst_store_member.moc"
