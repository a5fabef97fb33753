/*
 * Serves a store's combos as live lists and writes single combos back. combos() looks the
 * collection up afresh in each call, so a write uses the store that is active once the guard has
 * let it through, and an open stream stays with the store it was made for. The writes share one
 * order, guard first and document second, so a refusal leaves the database untouched.
 */
#include "features/products/services/combo_service.h"

#include "core/providers/stream_values.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "core/data/store_collection.h"
#include "models/read_record.h"

namespace {
const QString productsRoute = QStringLiteral("/products");
}

CollectionReference ComboService::combos() const
{
    return storeCollection(m_database, m_activeStore, QStringLiteral("combos"));
}

SnapshotStream<QList<ComboModel>> ComboService::availableCombosStream() const
{
    // The lambda captures the clock itself and not `this`, so the stream needs the clock, not this
    // service, to stay alive.
    const Clock& clock = m_clock;
    return mapStream<QList<ComboModel>>(combos().snapshots(), [&clock](const QuerySnapshot& snapshot) {
        QList<ComboModel> offered;
        // Filtering the read models instead of the query keeps combos stored without the field in
        // the list.
        for (ComboModel& combo : readRecords<ComboModel>(snapshot, clock))
            if (combo.isAvailable)
                offered.append(std::move(combo));
        return offered;
    });
}

SnapshotStream<QList<ComboModel>> ComboService::combosStream() const
{
    const Clock& clock = m_clock;
    const Query query = combos().orderBy(FieldPath(QStringLiteral("createdAt")), true);
    return mapStream<QList<ComboModel>>(query.snapshots(),
                                        [&clock](const QuerySnapshot& snapshot) { return readRecords<ComboModel>(snapshot, clock); });
}

QCoro::Task<> ComboService::createCombo(ComboModel combo) const
{
    co_await m_guard.requireAction(productsRoute, PermissionAction::create);
    co_await combos().doc(combo.id).set(combo.toFirestore());
}

QCoro::Task<> ComboService::updateCombo(ComboModel combo) const
{
    co_await m_guard.requireAction(productsRoute, PermissionAction::update);
    co_await combos().doc(combo.id).update(combo.toFirestore());
}

QCoro::Task<> ComboService::deleteCombo(QString comboId) const
{
    co_await m_guard.requireAction(productsRoute, PermissionAction::delete_);
    co_await combos().doc(comboId).remove();
}

QCoro::Task<> ComboService::toggleAvailability(QString comboId, bool isAvailable) const
{
    co_await m_guard.requireAction(productsRoute, PermissionAction::update);
    // A map of one key leaves the combo's other fields alone, unlike updateCombo, which writes
    // them all.
    QVariantMap change;
    change.insert(QStringLiteral("isAvailable"), isAvailable);
    co_await combos().doc(comboId).update(change);
}
