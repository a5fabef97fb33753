#include "store/rules/store_rules.h"

#include "core/data/db/field_transform.h"
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/permissions/permission_modules.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Stands for every active member of the store in a grant.
const QString everyMember = QStringLiteral("*");

// One module whose rights reach a collection, and which of its actions do there.
struct Grant
{
    QString module;       // a permission module, or everyMember
    const char* actions;  // action keys, blank-separated
};

// The collections of a store and the permission modules whose rights reach them. An owner
// reaches every collection of their store; a collection missing here is the owner's alone.
const QHash<QString, QList<Grant>>& storeCollections()
{
    static const char* all = "view create update delete";
    static const QList<Grant> events{{PermissionModules::events, all}};
    static const QList<Grant> staff{{PermissionModules::staff, all}};
    static const QList<Grant> vendors{{PermissionModules::vendors, all}};
    static const QList<Grant> menuExtras{{PermissionModules::products, all}, {PermissionModules::billing, "view"},
                                         {PermissionModules::tables, "view"}, {PermissionModules::qrMenu, "view"}};
    static const QList<Grant> loyaltyReads{{PermissionModules::coupons, "view"}, {PermissionModules::billing, "view"}};
    static const QHash<QString, QList<Grant>> table{
        // Bills are never deleted by members.
        {"bills",
         {{PermissionModules::billing, "view create update"}, {PermissionModules::bills, "view"},
          {PermissionModules::dashboard, "view"}, {PermissionModules::reports, "view"}}},
        {"counters", {{PermissionModules::billing, "view create update"}}},
        // The kitchen's line states and billing's mark are judged on their own
        // (recordFollowUpChange, allowsOrderFlow), not as edits.
        {"orders",
         {{PermissionModules::tables, all}, {PermissionModules::kitchen, "view"}, {PermissionModules::billing, "view"},
          {PermissionModules::reports, "view"}}},
        {"tables", {{PermissionModules::tables, all}, {PermissionModules::billing, "view update"}}},
        // A sale's and a wastage entry's stock changes, and the QR menu's visibility switch, are
        // judged on their own (recordFollowUpChange), not as edits.
        {"products",
         {{PermissionModules::products, all}, {PermissionModules::qrMenu, "view"}, {PermissionModules::billing, "view"},
          {PermissionModules::tables, "view"}, {PermissionModules::kitchen, "view"},
          {PermissionModules::dashboard, "view"}, {PermissionModules::reports, "view"},
          {PermissionModules::wastage, "view"}}},
        {"combos", menuExtras},
        {"daily_specials", menuExtras},
        {"ingredients",
         {{PermissionModules::products, all}, {PermissionModules::wastage, "view"}, {PermissionModules::vendors, "view"}}},
        {"customers",
         {{PermissionModules::khata, all}, {PermissionModules::billing, "view create update"},
          {PermissionModules::reports, "view"}}},
        {"transactions",
         {{PermissionModules::khata, all}, {PermissionModules::billing, "view create"},
          {PermissionModules::reports, "view"}}},
        // Set and cleared with the delete right, judged on their own (allowsDocument).
        {"deletedCustomers", {{PermissionModules::khata, "view"}}},
        {"expenses",
         {{PermissionModules::bills, "view create"}, {PermissionModules::dashboard, "view"},
          {PermissionModules::reports, "view"}}},
        {"staff", staff},
        {"shifts", staff},
        {"payrollPayments", staff},
        {"tasks", staff},
        {"messages", staff},
        // Judged on their own below "/staff" (allowsAttendance).
        {"attendance", {{PermissionModules::staff, all}, {PermissionModules::myAttendance, "view create"}}},
        {"cashRegisters", {{PermissionModules::cashRegister, "view create update"}}},
        {"cleanliness_checks", {{PermissionModules::cleanliness, "view create"}}},
        {"reservations", events},
        {"events", events},
        {"licenses", events},
        {"equipment", events},
        {"complaints", events},
        // Offers, points, the ledger and the programme change through the loyalty handlers,
        // which recompute them; an offer's switch is judged on its own (recordFollowUpChange).
        {"coupons", loyaltyReads},
        {"loyaltyCustomers", loyaltyReads},
        {"loyaltyLedger", loyaltyReads},
        {"loyaltySettings", loyaltyReads},
        {"vendors", vendors},
        {"purchases", vendors},
        {"vendorSettlements", vendors},
        {"wastage", {{PermissionModules::wastage, "view create"}}},
        {"feedback", {{PermissionModules::feedback, "view"}, {PermissionModules::reports, "view"}}},
        {"notifications", {{everyMember, "view create update"}}},
        {"settings", {{everyMember, "view"}}},
    };
    return table;
}

// Root collections whose entries a signed-in user adds about themselves; reading them is for
// the operator's handlers.
const QSet<QString>& ownEntryCollections()
{
    static const QSet<QString> names{"error_logs", "app_health", "screen_performance", "network_metrics"};
    return names;
}

// Operator records: read by operators, written by function handlers only.
const QSet<QString>& operatorCollections()
{
    static const QSet<QString> names{"app_config", "admins"};
    return names;
}

QString actionOf(StoreOperation operation)
{
    switch (operation) {
    case StoreOperation::Get:
    case StoreOperation::Query:
    case StoreOperation::Listen:
        return QStringLiteral("view");
    case StoreOperation::Create:
        return QStringLiteral("create");
    case StoreOperation::Update:
        return QStringLiteral("update");
    case StoreOperation::Delete:
        return QStringLiteral("delete");
    }
    return {};
}

bool isRead(StoreOperation operation)
{
    return operation == StoreOperation::Get || operation == StoreOperation::Query ||
           operation == StoreOperation::Listen;
}

QString normalised(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? value.toString().trimmed().toLower() : QString();
}

bool isOwner(const StoreCaller& caller, const QString& storeId, const StoreRules::StoreFacts& facts)
{
    if (storeId == caller.uid)
        return true;
    return facts.store && facts.store->value(QStringLiteral("ownerUid")) == QVariant(caller.uid);
}

bool isSuspended(const StoreRules::StoreFacts& facts)
{
    if (!facts.store)
        return false;
    const QString status = normalised(facts.store->value(QStringLiteral("status")));
    return status == QLatin1String("suspended") || status == QLatin1String("inactive") ||
           status == QLatin1String("locked");
}

// A merge of `field` (and the time stamp, and any of `alongside`) into a document, nothing else.
bool changesOnly(const WriteOperation* write, const QString& field, const QStringList& alongside = {})
{
    if (!write || write->kind == WriteOperation::Kind::Delete || !write->merge)
        return false;
    for (auto it = write->data.constBegin(); it != write->data.constEnd(); ++it) {
        if (it.key() != field && it.key() != QLatin1String("updatedAt") && !alongside.contains(it.key()))
            return false;
    }
    return write->data.contains(field);
}

// The one write an owner makes to a suspended store: turning its status back.
bool changesStatusOnly(const WriteOperation* write)
{
    return changesOnly(write, QStringLiteral("status"));
}

// The kitchen's change of an order: the same lines in the same order, each with its product, name,
// price and quantity as stored, in one of the line states; the order's status, when it comes too,
// one the line states give, and only while the order is open.
bool movesOnlyLineStates(const std::optional<QVariantMap>& stored, const WriteOperation& write)
{
    static const QStringList kept{QStringLiteral("productId"), QStringLiteral("name"), QStringLiteral("price"),
                                  QStringLiteral("quantity")};
    static const QStringList lineStates{QStringLiteral("pending"), QStringLiteral("preparing"), QStringLiteral("ready"),
                                        QStringLiteral("served")};
    static const QStringList derivedStates{QStringLiteral("preparing"), QStringLiteral("ready"), QStringLiteral("served")};
    const QVariant written = write.data.value(QStringLiteral("items"));
    if (!stored || written.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList before = stored->value(QStringLiteral("items")).toList();
    const QVariantList after = written.toList();
    if (before.size() != after.size())
        return false;
    for (qsizetype i = 0; i < after.size(); ++i) {
        const QVariantMap was = before.at(i).toMap();
        const QVariantMap now = after.at(i).toMap();
        if (std::any_of(kept.begin(), kept.end(), [&](const QString& key) { return was.value(key) != now.value(key); })
            || !lineStates.contains(now.value(QStringLiteral("status")).toString()))
            return false;
    }
    if (!write.data.contains(QStringLiteral("status")))
        return true;
    const QString open = normalised(stored->value(QStringLiteral("status")));
    return derivedStates.contains(write.data.value(QStringLiteral("status")).toString())
        && open != QLatin1String("billed") && open != QLatin1String("cancelled");
}

// Changes of one field under a right other than the record's own, as the services' guards check
// them: a sale (create on "/billing") lowers the stock of the products it sold, a wastage entry
// (create on "/wastage") that of the ingredient it names, the QR menu (update on "/qr-menu") shows or
// hides a product, the offers' page (update on "/coupons") switches an offer on or off, and the
// kitchen (update on "/kitchen") moves an order's line states. Any
// other change to them needs their own right.
bool recordFollowUpChange(const QString& collection, StoreOperation operation, const WriteOperation* write,
                          const std::optional<QVariantMap>& stored, const StoreRules::ModuleRights& rights)
{
    struct FollowUp
    {
        QString collection;
        QString field;
        QStringList alongside;
        QString route;
        QString action;
        // What the change must keep besides its fields; none: nothing more.
        bool (*keeps)(const std::optional<QVariantMap>& stored, const WriteOperation& write) = nullptr;
    };
    static const QString create = QStringLiteral("create");
    static const QList<FollowUp> followUps{
        {QStringLiteral("products"), QStringLiteral("stock"), {}, PermissionModules::billing, create},
        {QStringLiteral("ingredients"), QStringLiteral("currentStock"), {}, PermissionModules::wastage, create},
        {QStringLiteral("products"), QStringLiteral("showInQrMenu"), {}, PermissionModules::qrMenu,
         QStringLiteral("update")},
        {QStringLiteral("coupons"), QStringLiteral("isActive"), {}, PermissionModules::coupons, QStringLiteral("update")},
        {QStringLiteral("orders"), QStringLiteral("items"), {QStringLiteral("status")}, PermissionModules::kitchen,
         QStringLiteral("update"), movesOnlyLineStates},
    };
    if (operation != StoreOperation::Update)
        return false;
    for (const FollowUp& followUp : followUps) {
        if (collection == followUp.collection && changesOnly(write, followUp.field, followUp.alongside))
            return rights.value(followUp.route).contains(followUp.action)
                && (!followUp.keeps || followUp.keeps(stored, *write));
    }
    return false;
}

// A member's change of a stored bill (a payment, a status, a sync mark) keeps what was sold and
// charged: its lines, amounts, number and tax are as they were, written again or left out of a
// merge. A whole set that leaves one out would remove it.
bool keepsBillFigures(const std::optional<QVariantMap>& stored, const WriteOperation* write)
{
    static const QStringList figures{
        QStringLiteral("items"), QStringLiteral("subtotal"), QStringLiteral("total"), QStringLiteral("totalTax"),
        QStringLiteral("taxableAmount"), QStringLiteral("cgst"), QStringLiteral("sgst"), QStringLiteral("gstRate"),
        QStringLiteral("gstBreakdown"), QStringLiteral("discount"), QStringLiteral("loyaltyDiscount"),
        QStringLiteral("serviceCharge"), QStringLiteral("billNumber")};
    if (!stored || !write || write->kind == WriteOperation::Kind::Delete)
        return true;
    for (auto it = write->data.constBegin(); it != write->data.constEnd(); ++it) {
        const QString top = it.key().section(QLatin1Char('.'), 0, 0);
        if (!figures.contains(top))
            continue;
        if (top != it.key() || !stored->contains(top) || it.value() != stored->value(top))
            return false;
    }
    if (write->kind != WriteOperation::Kind::Set || write->merge)
        return true;
    return std::none_of(figures.begin(), figures.end(),
                        [&](const QString& field) { return stored->contains(field) && !write->data.contains(field); });
}

// A table is deleted only when it is available: one holding guests, an order or a reservation
// stays. A table without a status reads as available.
bool isFreeTable(const std::optional<QVariantMap>& stored)
{
    if (!stored)
        return true;
    const QVariant status = stored->value(QStringLiteral("status"));
    return !status.isValid() || status.isNull() || normalised(status) == QLatin1String("available");
}

// An order billed or cancelled is closed for good: a write that closes it again (another till's
// bill queued while it was offline) is refused, and the commit carrying it with it, so that
// bill's balance and ledger entry never land either.
bool closesClosedOrder(const std::optional<QVariantMap>& stored, const WriteOperation* write)
{
    if (!stored || !write || write->kind == WriteOperation::Kind::Delete)
        return false;
    const auto closed = [](const QVariant& status) {
        const QString name = normalised(status);
        return name == QLatin1String("billed") || name == QLatin1String("cancelled");
    };
    return write->data.contains(QStringLiteral("status")) && closed(write->data.value(QStringLiteral("status")))
        && closed(stored->value(QStringLiteral("status")));
}

// A record addressed to the caller's verified e-mail (an invitation).
bool namesCallerEmail(const StoreCaller& caller, const std::optional<QVariantMap>& stored)
{
    return !caller.email.isEmpty() && stored && normalised(stored->value(QStringLiteral("email"))) == caller.email;
}

// A staff record's own PIN, hashed or in clear: the PIN handlers move it out at the record's
// first good sign-in, and no client reads or writes it. A null or a delete holds none.
bool holdsPinMaterial(const QVariantMap& data)
{
    static const QString hash = QStringLiteral("pinHash");
    static const QString clear = QStringLiteral("pin");
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        const QString field = it.key().section(QLatin1Char('.'), 0, 0);
        if (field != hash && field != clear)
            continue;
        const bool deleted = it->metaType() == QMetaType::fromType<FieldTransform>()
            && it->value<FieldTransform>().kind == FieldTransform::Kind::Delete;
        if (!it->isNull() && !deleted)
            return true;
    }
    return false;
}

// The error counters move only by counting: every value written, at any depth of the groups
// they sit in, is an increment by a whole number above zero, merged into what is there.
bool countsOnly(const WriteOperation* write)
{
    if (!write || write->kind == WriteOperation::Kind::Delete || !write->merge || write->data.isEmpty())
        return false;
    const std::function<bool(const QVariantMap&)> increments = [&](const QVariantMap& fields) {
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
            if (it->typeId() == QMetaType::QVariantMap) {
                if (it->toMap().isEmpty() || !increments(it->toMap()))
                    return false;
                continue;
            }
            if (it->metaType() != QMetaType::fromType<FieldTransform>())
                return false;
            const FieldTransform transform = it->value<FieldTransform>();
            const QVariant by = transform.operand;
            if (transform.kind != FieldTransform::Kind::Increment
                || (by.typeId() != QMetaType::LongLong && by.typeId() != QMetaType::Int) || by.toLongLong() <= 0)
                return false;
        }
        return true;
    };
    return increments(write->data);
}

// An entry the caller adds about themselves names nobody else.
bool isCallersEntry(const StoreCaller& caller, const WriteOperation* write)
{
    if (!write)
        return false;
    const QVariant user = write->data.value(QStringLiteral("userId"));
    return !user.isValid() || user.isNull() || user == QVariant(caller.uid);
}

bool grants(const QList<Grant>& grants, const StoreRules::ModuleRights& rights, const QString& action)
{
    if (rights.isEmpty())
        return false;
    for (const Grant& grant : grants) {
        if (!QString::fromLatin1(grant.actions).split(QLatin1Char(' ')).contains(action))
            continue;
        if (grant.module == everyMember || rights.value(grant.module).contains(action))
            return true;
    }
    return false;
}

// An update naming no field but these.
bool updatesOnly(const WriteOperation* write, std::initializer_list<const char*> fields)
{
    if (!write || write->kind != WriteOperation::Kind::Update || write->data.isEmpty())
        return false;
    for (auto it = write->data.constBegin(); it != write->data.constEnd(); ++it) {
        if (std::none_of(fields.begin(), fields.end(), [&](const char* field) { return it.key() == QLatin1String(field); }))
            return false;
    }
    return true;
}

bool holds(const StoreRules::ModuleRights& rights, const QString& module, const char* action)
{
    return rights.value(module).contains(QString::fromLatin1(action));
}

// Whether a record's staff id is the caller's own: their account's, or the staff record their
// member record links.
bool isOwnStaffId(const StoreCaller& caller, const StoreRules::StoreFacts& facts, const QVariant& staffId)
{
    if (staffId.typeId() != QMetaType::QString || staffId.toString().isEmpty())
        return false;
    if (staffId.toString() == caller.uid)
        return true;
    const QVariant linked = facts.member ? facts.member->value(QStringLiteral("staffId")) : QVariant();
    return linked.typeId() == QMetaType::QString && linked.toString() == staffId.toString();
}

bool isTimestamp(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<Timestamp>();
}

bool isBlank(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// A clock-in's time is the server's, give or take the two clocks' drift and the trip.
bool isServerTime(const QVariant& value, const Clock* clock)
{
    static constexpr qint64 slackMicros = 5LL * 60 * 1000 * 1000;
    if (!clock || !isTimestamp(value))
        return false;
    const qint64 off = value.value<Timestamp>().microsecondsSinceEpoch() - clock->now().microsecondsSinceEpoch();
    return off <= slackMicros && off >= -slackMicros;
}

const QStringList& trailFields()
{
    static const QStringList fields{QStringLiteral("editedBy"), QStringLiteral("editNote"), QStringLiteral("editedAt")};
    return fields;
}

bool writesTrail(const WriteOperation& write)
{
    return std::any_of(trailFields().begin(), trailFields().end(),
                       [&](const QString& field) { return write.data.contains(field); });
}

// A correction moves a stored record's clock-in or writes its trail; it names who made it, why
// and when.
bool isCorrection(const WriteOperation& write)
{
    return write.data.contains(QStringLiteral("clockIn")) || writesTrail(write);
}

bool carriesTrail(const WriteOperation& write)
{
    const QVariant by = write.data.value(QStringLiteral("editedBy"));
    const QVariant note = write.data.value(QStringLiteral("editNote"));
    return by.typeId() == QMetaType::QString && !by.toString().trimmed().isEmpty()
        && note.typeId() == QMetaType::QString && !note.toString().trimmed().isEmpty()
        && isTimestamp(write.data.value(QStringLiteral("editedAt")));
}

// A member's attendance write or read. Under "/staff" every record, a correction only under its
// update right and with its trail; under "/my-attendance" only the records of the caller's own
// staff id: a clock-in at the server's time, and its clock-out while it is open, which whoever
// may clock others in ("/staff" create) also makes.
bool allowsAttendance(const StoreCaller& caller, StoreOperation operation, const StoreRules::StoreFacts& facts,
                      const std::optional<QVariantMap>& stored, const WriteOperation* write, const Clock* clock)
{
    const StoreRules::ModuleRights& rights = facts.rights;
    const bool ownStored = stored && isOwnStaffId(caller, facts, stored->value(QStringLiteral("staffId")));
    switch (operation) {
    case StoreOperation::Get:
    case StoreOperation::Query:
    case StoreOperation::Listen:
        return holds(rights, PermissionModules::staff, "view")
            || (holds(rights, PermissionModules::myAttendance, "view") && ownStored);
    case StoreOperation::Delete:
        return holds(rights, PermissionModules::staff, "delete");
    case StoreOperation::Create: {
        if (!write)
            return false;
        if (holds(rights, PermissionModules::staff, "create"))
            return !writesTrail(*write)
                || (holds(rights, PermissionModules::staff, "update") && carriesTrail(*write));
        const QVariant status = write->data.value(QStringLiteral("status"));
        return holds(rights, PermissionModules::myAttendance, "create")
            && isOwnStaffId(caller, facts, write->data.value(QStringLiteral("staffId")))
            && isServerTime(write->data.value(QStringLiteral("clockIn")), clock)
            && (isBlank(status) || status == QVariant(QStringLiteral("clockedIn")))
            && isBlank(write->data.value(QStringLiteral("clockOut"))) && !writesTrail(*write);
    }
    case StoreOperation::Update:
        break;
    }
    if (!write)
        return false;
    if (isCorrection(*write))
        return holds(rights, PermissionModules::staff, "update") && carriesTrail(*write);
    if (holds(rights, PermissionModules::staff, "update"))
        return true;
    static const QStringList clockOutFields{
        QStringLiteral("status"), QStringLiteral("clockOutSource"), QStringLiteral("clockOutLat"),
        QStringLiteral("clockOutLng"), QStringLiteral("clockOutInside"), QStringLiteral("clockOutAddress")};
    if (!changesOnly(write, QStringLiteral("clockOut"), clockOutFields) || !stored)
        return false;
    const QVariant was = stored->value(QStringLiteral("status"));
    const QVariant now = write->data.value(QStringLiteral("status"));
    return (holds(rights, PermissionModules::staff, "create")
            || (holds(rights, PermissionModules::myAttendance, "create") && ownStored))
        && (isBlank(was) || was == QVariant(QStringLiteral("clockedIn")))
        && (isBlank(now) || now == QVariant(QStringLiteral("clockedOut")));
}

// A cleanliness check's evidence is written once, in order, by the account that started it:
// the start (awaiting its capture, in the caller's name), its lock, then the reservation of
// its upload with the photo's digest. The confirmation ("submitted", "receivedAt") is the
// upload watcher's alone, and no check is deleted, an owner's neither.
bool allowsCleanlinessWrite(const StoreCaller& caller, StoreOperation operation, bool owner,
                            const StoreRules::ModuleRights& rights, const std::optional<QVariantMap>& stored,
                            const WriteOperation* write)
{
    static const QString awaiting = QStringLiteral("awaitingCapture");
    // The server's time as the client asks for it.
    const auto serverTime = [](const QVariant& value) {
        return value.metaType() == QMetaType::fromType<FieldTransform>()
            && value.value<FieldTransform>().kind == FieldTransform::Kind::ServerTimestamp;
    };
    static const QString locked = QStringLiteral("captureLocked");
    if (!write || operation == StoreOperation::Delete || (!owner && !holds(rights, PermissionModules::cleanliness, "create")))
        return false;
    const QVariant status = write->data.value(QStringLiteral("status"));
    if (operation == StoreOperation::Create) {
        static const QStringList startFields{QStringLiteral("staffId"), QStringLiteral("staffName"),
                                             QStringLiteral("contributorType"), QStringLiteral("authUid"),
                                             QStringLiteral("area"), QStringLiteral("status"), QStringLiteral("startedAt")};
        const auto started = [&](const QString& key) { return startFields.contains(key); };
        const QStringList keys = write->data.keys();
        return std::all_of(keys.begin(), keys.end(), started)
            && write->data.value(QStringLiteral("authUid")) == QVariant(caller.uid) && status == QVariant(awaiting)
            && serverTime(write->data.value(QStringLiteral("startedAt")));
    }
    if (!stored || stored->value(QStringLiteral("authUid")) != QVariant(caller.uid))
        return false;
    const QVariant was = stored->value(QStringLiteral("status"));
    if (was == QVariant(awaiting))
        return changesOnly(write, QStringLiteral("status"), {QStringLiteral("lockedAt")}) && status == QVariant(locked)
            && serverTime(write->data.value(QStringLiteral("lockedAt")));
    static const QRegularExpression digest(QStringLiteral("^[0-9a-f]{64}$"));
    static const QStringList reservation{QStringLiteral("imageHash"),  QStringLiteral("capturedAt"),
                                         QStringLiteral("locationAt"), QStringLiteral("latitude"),
                                         QStringLiteral("longitude"),  QStringLiteral("accuracy"),
                                         QStringLiteral("reservedAt")};
    const QVariant hash = write->data.value(QStringLiteral("imageHash"));
    return was == QVariant(locked) && changesOnly(write, QStringLiteral("status"), reservation)
        && status == QVariant(QStringLiteral("uploading")) && hash.typeId() == QMetaType::QString
        && digest.match(hash.toString()).hasMatch() && serverTime(write->data.value(QStringLiteral("reservedAt")));
}

// What the order flows write past the collection's own grants, each under the right its flow
// was let through with: placing or cancelling an order moves its table's status and link, and
// billing it from the till marks it billed and frees the table.
bool allowsOrderFlow(const QString& collection, const StoreRules::ModuleRights& rights, const WriteOperation* write)
{
    if (collection == QLatin1String("tables"))
        return updatesOnly(write, {"status", "currentOrderId", "updatedAt"}) &&
               (holds(rights, PermissionModules::tables, "create") || holds(rights, PermissionModules::tables, "delete")
                || holds(rights, PermissionModules::billing, "create"));
    if (collection == QLatin1String("orders"))
        return updatesOnly(write, {"status", "updatedAt"}) &&
               write->data.value(QStringLiteral("status")) == QVariant(QStringLiteral("billed")) &&
               holds(rights, PermissionModules::billing, "create");
    return false;
}

// A ledger figure in paise; none for what is not a finite number.
std::optional<qint64> paiseOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        break;
    default:
        return std::nullopt;
    }
    const double figure = value.toDouble();
    if (!std::isfinite(figure) || std::abs(figure) > 1e13)
        return std::nullopt;
    return qRound64(figure * 100);
}

// A customer's balance after the write, in paise; none for a balance written in another form.
std::optional<qint64> balanceAfter(const WriteOperation& write, qint64 before)
{
    const bool replaces = write.kind == WriteOperation::Kind::Set && !write.merge;
    const qint64 base = replaces ? 0 : before;
    for (auto it = write.data.constBegin(); it != write.data.constEnd(); ++it) {
        if (it.key().startsWith(QLatin1String("balance.")))
            return std::nullopt;
    }
    const auto found = write.data.constFind(QStringLiteral("balance"));
    if (found == write.data.constEnd())
        return base;
    if (found->metaType() != QMetaType::fromType<FieldTransform>())
        return paiseOf(*found);
    const FieldTransform transform = found->value<FieldTransform>();
    const std::optional<qint64> by = paiseOf(transform.operand);
    if (transform.kind != FieldTransform::Kind::Increment || !by)
        return std::nullopt;
    return base + *by;
}

// A new entry's signed amount in paise: a purchase raises the balance, a payment lowers it.
std::optional<qint64> bookedBy(const QVariantMap& entry)
{
    const std::optional<qint64> amount = paiseOf(entry.value(QStringLiteral("amount")));
    if (!amount || *amount <= 0)
        return std::nullopt;
    const QVariant type = entry.value(QStringLiteral("type"));
    if (type == QVariant(QStringLiteral("purchase")))
        return *amount;
    if (type == QVariant(QStringLiteral("payment")))
        return -*amount;
    return std::nullopt;
}

// A write over a stored entry that leaves its customer, type and amount as they were.
bool keepsEntry(const WriteOperation& write, const QVariantMap& stored)
{
    static const QStringList figures{QStringLiteral("customerId"), QStringLiteral("type"), QStringLiteral("amount")};
    const bool replaces = write.kind == WriteOperation::Kind::Set && !write.merge;
    for (auto it = write.data.constBegin(); it != write.data.constEnd(); ++it) {
        if (figures.contains(it.key().section(QLatin1Char('.'), 0, 0)) && it.key().contains(QLatin1Char('.')))
            return false;
    }
    return std::all_of(figures.begin(), figures.end(), [&](const QString& field) {
        if (!replaces && !write.data.contains(field))
            return true;
        return write.data.value(field) == stored.value(field);
    });
}

// A query of the stores whose "ownerUid" is the caller.
// A query that keeps only documents whose `field` is the caller's uid.
bool asksOwn(const StoreCaller& caller, const QuerySpec& query, const QString& field)
{
    return std::any_of(query.filters.begin(), query.filters.end(), [&](const FieldFilter& filter) {
        return filter.field == FieldPath(field) && filter.op == FilterOperator::IsEqualTo &&
               filter.operand == QVariant(caller.uid);
    });
}

// A ticket the caller's account raised.
bool raisedBy(const StoreCaller& caller, const std::optional<QVariantMap>& ticket)
{
    return ticket && ticket->value(QStringLiteral("storeId")) == QVariant(caller.uid);
}

bool asksOwnStores(const StoreCaller& caller, const QuerySpec& query)
{
    return asksOwn(caller, query, QStringLiteral("ownerUid"));
}

// A claimed referral code names its owner; only they claim it, and it never changes hands.
bool claimsOwnReferralCode(const StoreCaller& caller, const WriteOperation* write)
{
    return write && write->data.value(QStringLiteral("userId")) == QVariant(caller.uid);
}

}  // namespace

StoreRules::StoreRules(Options options) : m_options(std::move(options))
{
}

bool StoreRules::isOperator(const QString& email) const
{
    const QString address = email.trimmed().toLower();
    return !address.isEmpty() && m_options.isOperator && m_options.isOperator(address);
}

std::optional<QString> StoreRules::ticketOf(const QString& path)
{
    static const QLatin1String tickets("support_tickets/");
    if (!path.startsWith(tickets))
        return std::nullopt;
    const qsizetype end = path.indexOf(QLatin1Char('/'), tickets.size());
    if (end < 0)
        return std::nullopt;
    return path.left(end);
}

std::optional<QString> StoreRules::storeOf(const QString& path)
{
    // Asked for every write of a commit: the second segment, found without splitting the path.
    static const QLatin1String users("users/");
    if (!path.startsWith(users))
        return std::nullopt;
    const qsizetype end = path.indexOf(QLatin1Char('/'), users.size());
    const QString store = path.mid(users.size(), end < 0 ? -1 : end - users.size());
    if (store.isEmpty())
        return std::nullopt;
    return store;
}

StoreRules::StoreFacts StoreRules::factsOf(std::optional<QVariantMap> store, std::optional<QVariantMap> member) const
{
    StoreFacts facts{std::move(store), std::move(member), {}};
    if (facts.member && m_options.memberRights)
        facts.rights = m_options.memberRights(*facts.member);
    return facts;
}

bool StoreRules::judgesFieldsOf(const QString& path, const WriteOperation& write, bool exists)
{
    // Every field rule (changesOnly, updatesOnly, allowsOrderFlow) is about a merge or an
    // update; of whole sets only those below are judged by what they name.
    if (write.kind != WriteOperation::Kind::Set || write.merge)
        return true;
    // A set over a stored bill must keep its figures; an attendance record is judged by whose
    // it is and its times; a staff record by whether it carries a PIN.
    const QStringList segments = path.split(QLatin1Char('/'));
    if (segments.size() == 4 && segments.at(0) == QLatin1String("users")) {
        if (segments.at(2) == QLatin1String("attendance") || segments.at(2) == QLatin1String("staff")
            || segments.at(2) == QLatin1String("customers") || segments.at(2) == QLatin1String("transactions")
            || (exists && segments.at(2) == QLatin1String("bills")))
            return true;
    }
    const QString root = path.left(path.indexOf(QLatin1Char('/')));
    return ownEntryCollections().contains(root) || root == QLatin1String("referral_codes");
}

bool StoreRules::allowsDocument(const StoreCaller& caller, StoreOperation operation, const QString& path,
                                const StoreFacts& facts, const std::optional<QVariantMap>& stored,
                                const WriteOperation* write) const
{
    if (!caller.isSignedIn())
        return false;
    const QStringList segments = path.split(QLatin1Char('/'));
    if (segments.size() < 2 || segments.size() % 2 != 0)
        return false;
    const QString& root = segments.at(0);
    const bool reading = isRead(operation);

    if (root == QLatin1String("users")) {
        const QString& storeId = segments.at(1);
        const bool owner = isOwner(caller, storeId, facts);
        const bool suspended = isSuspended(facts);
        const ModuleRights& rights = facts.rights;
        if (segments.size() == 2) {
            if (reading)
                return owner || !rights.isEmpty();
            if (owner)
                return !suspended || changesStatusOnly(write);
            // The QR menu's template is the one field of the store's document a member sets.
            return !suspended && changesOnly(write, QStringLiteral("qrMenuTemplate"))
                && rights.value(PermissionModules::qrMenu).contains(QStringLiteral("update"));
        }
        if (!reading && suspended)
            return false;
        const QString& collection = segments.at(2);
        // PIN hashes and attempt counts are the PIN handlers' alone, the owner's tills' too.
        if (collection == QLatin1String("staffPins"))
            return false;
        if (collection == QLatin1String("staff") && segments.size() == 4
            && ((reading && stored && holdsPinMaterial(*stored)) || (write && holdsPinMaterial(write->data))))
            return false;
        if (operation == StoreOperation::Delete && collection == QLatin1String("tables") && segments.size() == 4
            && !isFreeTable(stored))
            return false;
        if (collection == QLatin1String("orders") && segments.size() == 4 && !reading
            && closesClosedOrder(stored, write))
            return false;
        if (collection == QLatin1String("cleanliness_checks") && segments.size() == 4 && !reading)
            return allowsCleanlinessWrite(caller, operation, owner, rights, stored, write);
        // Member records change only through the member handlers, which check the rights.
        if (owner)
            return reading || collection != QLatin1String("members");
        if (collection == QLatin1String("members"))
            return reading && segments.size() == 4 && (segments.at(3) == caller.uid || namesCallerEmail(caller, stored));
        // A customer's deletion mark, through which any till finishes removing a gone customer's
        // entries, is set and cleared with the right to delete customers.
        if (collection == QLatin1String("deletedCustomers") && segments.size() == 4)
            return holds(rights, PermissionModules::khata, reading ? "view" : "delete");
        if (collection == QLatin1String("bills") && operation == StoreOperation::Update && segments.size() == 4
            && !keepsBillFigures(stored, write))
            return false;
        if (collection == QLatin1String("attendance") && segments.size() == 4)
            return allowsAttendance(caller, operation, facts, stored, write, m_options.clock);
        // A member with their own attendance reads the payments, shifts and registers naming them.
        if ((collection == QLatin1String("payrollPayments") || collection == QLatin1String("shifts")
             || collection == QLatin1String("cashRegisters"))
            && segments.size() == 4 && reading
            && holds(rights, PermissionModules::myAttendance, "view") && stored
            && isOwnStaffId(caller, facts, stored->value(QStringLiteral("staffId"))))
            return true;
        // A member with their own attendance reads the staff record it is kept under, which
        // the device's staff session follows.
        if (collection == QLatin1String("staff") && segments.size() == 4 && reading && holds(rights, "/my-attendance", "view")
            && isOwnStaffId(caller, facts, segments.at(3)))
            return true;
        if (recordFollowUpChange(collection, operation, write, stored, rights))
            return true;
        const auto row = storeCollections().constFind(collection);
        if (row != storeCollections().constEnd() && grants(*row, rights, actionOf(operation)))
            return true;
        return operation == StoreOperation::Update && allowsOrderFlow(collection, rights, write);
    }
    if (root == QLatin1String("user_hotels"))
        return segments.at(1) == caller.uid && (segments.size() == 2 || segments.at(2) == QLatin1String("hotels"));
    // A store reads its own tickets and their messages; the support handlers write them.
    if (root == QLatin1String("support_tickets")) {
        if (!reading)
            return false;
        if (segments.size() == 2)
            return raisedBy(caller, stored);
        return segments.size() == 4 && segments.at(2) == QLatin1String("messages") && raisedBy(caller, facts.ticket);
    }
    if (segments.size() != 2)
        return false;
    if (ownEntryCollections().contains(root))
        return operation == StoreOperation::Create && isCallersEntry(caller, write);
    if (root == QLatin1String("user_usage"))
        return segments.at(1) == caller.uid &&
               (operation == StoreOperation::Create || operation == StoreOperation::Update);
    if (root == QLatin1String("error_logs_meta"))
        return segments.at(1) == QLatin1String("counts") &&
               (operation == StoreOperation::Create || operation == StoreOperation::Update) && countsOnly(write);
    // Invitations are made and spent by the member handlers; the addressee only reads them.
    if (root == QLatin1String("pending_member_invites"))
        return reading && namesCallerEmail(caller, stored);
    // Anyone signed in may look a code up (a new code must not be taken); none is changed.
    if (root == QLatin1String("referral_codes"))
        return operation == StoreOperation::Get
            || (operation == StoreOperation::Create && claimsOwnReferralCode(caller, write));
    // Rewarded referrals are the server's; an owner reads their own.
    if (root == QLatin1String("referral_rewards"))
        return reading && stored && stored->value(QStringLiteral("referrerId")) == QVariant(caller.uid);
    // The shared photo library: every signed-in user reads it; the operator functions keep it.
    if (root == QLatin1String("admin_image_library"))
        return reading;
    if (operatorCollections().contains(root))
        return reading && caller.isVerifiedOperator();
    return false;
}

StoreRules::Verdict StoreRules::allowsCollection(const StoreCaller& caller, StoreOperation operation,
                                                 const QString& path, bool group, const StoreFacts& facts,
                                                 const QuerySpec* query) const
{
    if (!caller.isSignedIn() || !isRead(operation))
        return Verdict::Denied;
    // A group spans stores: each document it gives is judged on its own.
    if (group)
        return Verdict::EachDocument;
    const QStringList segments = path.split(QLatin1Char('/'));
    if (segments.size() % 2 != 1)
        return Verdict::Denied;
    const QString& root = segments.at(0);
    if (root == QLatin1String("users")) {
        // An owner finds the stores they own at sign-in, and only those.
        if (segments.size() == 1)
            return query && asksOwnStores(caller, *query) ? Verdict::EachDocument : Verdict::Denied;
        const QString& storeId = segments.at(1);
        const QString& collection = segments.at(2);
        const bool owner = isOwner(caller, storeId, facts);
        if (collection == QLatin1String("staffPins"))
            return Verdict::Denied;
        // A staff list is judged record by record: one still holding its own PIN is refused.
        if (collection == QLatin1String("staff") && segments.size() == 3)
            return owner || grants(storeCollections().value(collection), facts.rights, actionOf(operation))
                       ? Verdict::EachDocument
                       : Verdict::Denied;
        if (owner)
            return Verdict::Allowed;
        if (collection == QLatin1String("members"))
            return segments.size() == 3 ? Verdict::EachDocument : Verdict::Denied;
        const ModuleRights& rights = facts.rights;
        // Own attendance and payments only: each record is judged.
        if ((collection == QLatin1String("attendance") || collection == QLatin1String("payrollPayments"))
            && segments.size() == 3 && !holds(rights, PermissionModules::staff, "view"))
            return holds(rights, PermissionModules::myAttendance, "view") ? Verdict::EachDocument : Verdict::Denied;
        const auto row = storeCollections().constFind(collection);
        const bool granted = row != storeCollections().constEnd() && grants(*row, rights, actionOf(operation));
        // Own shifts and registers only, without the rights on the whole list: each is judged.
        if (!granted && (collection == QLatin1String("shifts") || collection == QLatin1String("cashRegisters"))
            && segments.size() == 3 && holds(rights, PermissionModules::myAttendance, "view"))
            return Verdict::EachDocument;
        return granted ? Verdict::Allowed : Verdict::Denied;
    }
    if (root == QLatin1String("user_hotels"))
        return segments.size() == 3 && segments.at(1) == caller.uid && segments.at(2) == QLatin1String("hotels")
                   ? Verdict::Allowed
                   : Verdict::Denied;
    if (root == QLatin1String("support_tickets")) {
        if (segments.size() == 1)
            return query && asksOwn(caller, *query, QStringLiteral("storeId")) ? Verdict::Allowed : Verdict::Denied;
        return segments.size() == 3 && segments.at(2) == QLatin1String("messages") && raisedBy(caller, facts.ticket)
                   ? Verdict::Allowed
                   : Verdict::Denied;
    }
    if (segments.size() != 1)
        return Verdict::Denied;
    if (root == QLatin1String("pending_member_invites"))
        return Verdict::EachDocument;
    if (root == QLatin1String("referral_rewards"))
        return query && asksOwn(caller, *query, QStringLiteral("referrerId")) ? Verdict::Allowed : Verdict::Denied;
    if (root == QLatin1String("admin_image_library"))
        return Verdict::Allowed;
    if (operatorCollections().contains(root))
        return caller.isVerifiedOperator() ? Verdict::Allowed : Verdict::Denied;
    return Verdict::Denied;
}

std::optional<QString> StoreRules::unbalancedCustomer(const QList<WriteOperation>& writes,
                                                     const QList<std::optional<QVariantMap>>& stored)
{
    struct Account
    {
        qint64 moved = 0;    // the balance's change, in paise
        qint64 booked = 0;   // the new entries' sum
        bool removed = false;
        bool entryRemoved = false;
    };
    QHash<QString, Account> accounts;   // by the customer's path
    for (qsizetype i = 0; i < writes.size(); ++i) {
        const WriteOperation& write = writes.at(i);
        const std::optional<QVariantMap>& was = stored.value(i);
        const QStringList segments = write.path.split(QLatin1Char('/'));
        if (segments.size() != 4 || segments.at(0) != QLatin1String("users"))
            continue;
        const QString customers = QStringLiteral("users/") + segments.at(1) + QStringLiteral("/customers/");
        if (segments.at(2) == QLatin1String("customers")) {
            Account& account = accounts[write.path];
            if (write.kind == WriteOperation::Kind::Delete) {
                account.removed = true;
                continue;
            }
            const qint64 before = was ? paiseOf(was->value(QStringLiteral("balance"))).value_or(0) : 0;
            const std::optional<qint64> after = balanceAfter(write, before);
            if (!after)
                return write.path;
            account.moved += *after - before;
            continue;
        }
        if (segments.at(2) != QLatin1String("transactions"))
            continue;
        if (write.kind == WriteOperation::Kind::Delete) {
            if (was)
                accounts[customers + was->value(QStringLiteral("customerId")).toString()].entryRemoved = true;
            continue;
        }
        if (was) {
            if (!keepsEntry(write, *was))
                return customers + was->value(QStringLiteral("customerId")).toString();
            continue;
        }
        // An update of a missing entry fails in the store itself.
        if (write.kind == WriteOperation::Kind::Update)
            continue;
        const QVariant customer = write.data.value(QStringLiteral("customerId"));
        const std::optional<qint64> by = bookedBy(write.data);
        if (customer.typeId() != QMetaType::QString || customer.toString().isEmpty() || !by)
            return write.path;
        accounts[customers + customer.toString()].booked += *by;
    }
    for (auto it = accounts.constBegin(); it != accounts.constEnd(); ++it) {
        if (!it->removed && (it->moved != it->booked || it->entryRemoved))
            return it.key();
    }
    return std::nullopt;
}

DatabaseError StoreRules::denied(StoreOperation operation, const QString& path)
{
    static const char* names[] = {"get", "query", "listen", "create", "update", "delete"};
    return {DatabaseError::Kind::PermissionDenied,
            QStringLiteral("permission-denied: the caller may not %1 %2")
                .arg(QLatin1String(names[int(operation)]), path)};
}
