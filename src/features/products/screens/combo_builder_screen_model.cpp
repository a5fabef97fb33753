/*
 * Mirrors the store's combo stream into a record list and turns the page's actions into combo
 * writes. Attaching services starts the watch, and each change of the stream refreshes the list,
 * which is also where the form finds the combo to edit. Writes run as coroutines under action
 * names while the page carries on. The page owns the form from opening to closing, and a save
 * builds its record before letting the form go.
 */
#include "features/products/screens/combo_builder_screen_model.h"

#include "core/modules/service_set.h"
#include "core/utils/formatters.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "features/products/services/combo_service.h"

ComboBuilderScreenModel::ComboBuilderScreenModel(QObject* parent) : CataloguePageModel(parent) {}

ComboBuilderScreenModel::ComboBuilderScreenModel(const ServiceSet& services, QObject* parent) : ComboBuilderScreenModel(parent)
{
    attachTo(&services);
}

ComboBuilderScreenModel::~ComboBuilderScreenModel() = default;

void ComboBuilderScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    followRights(*services);
    m_list = services->get<ProviderScope>().watch<CombosStreamProvider>();
    connect(m_list.get(), &ProviderBase::changed, this, [this] { showList(*m_list, m_combos); });
    // The signal only reports later changes, so whatever state the stream already has is shown
    // once by hand.
    showList(*m_list, m_combos);
}

QString ComboBuilderScreenModel::notice() const
{
    return listNotice(QStringLiteral("No combos yet. Create your first combo meal!"));
}

QString ComboBuilderScreenModel::subtitle(const QVariant& value)
{
    const ComboModel combo = value.value<ComboModel>();
    return QString::number(combo.items.size()) + QStringLiteral(" items • ") + Formatters::wholeRupees(combo.price);
}

const ComboService& ComboBuilderScreenModel::service() const
{
    return services()->get<const ComboService>();
}

namespace {
// The write owns its service, so it outlives the screen that started it.
QCoro::Task<> toggled(ComboService service, QString id, bool available)
{
    co_await service.toggleAvailability(std::move(id), available);
}

QCoro::Task<> removed(ComboService service, QString id)
{
    co_await service.deleteCombo(std::move(id));
}

QCoro::Task<> saved(ComboService service, ComboModel combo, bool isNew)
{
    if (isNew)
        co_await service.createCombo(std::move(combo));
    else
        co_await service.updateCombo(std::move(combo));
}
}

void ComboBuilderScreenModel::setAvailable(const QString& comboId, bool available)
{
    // The id is part of the action name, so switches of different combos can run side by side,
    // while a second one for the same combo does not start until the first has ended.
    if (services())
        startWrite(QStringLiteral("available/") + comboId, [&] { return toggled(service(), comboId, available); });
}

void ComboBuilderScreenModel::deleteCombo(const QString& comboId)
{
    if (services())
        startWrite(QStringLiteral("delete/") + comboId, [&] { return removed(service(), comboId); });
}

void ComboBuilderScreenModel::openForm(const QString& comboId)
{
    if (!services())
        return;
    std::optional<ComboModel> editing;
    for (const ComboModel& combo : m_combos.records())
        if (combo.id == comboId)
            editing = combo;
    // An empty id matches no combo and goes on to a blank form; an id the list does not hold
    // changes nothing, and a form already open stays.
    if (!comboId.isEmpty() && !editing)
        return;
    m_form = std::make_unique<ComboFormModel>(*services(), editing);
    emit formChanged();
}

bool ComboBuilderScreenModel::saveForm()
{
    if (!m_form)
        return false;
    const std::optional<ComboModel> combo = m_form->combo(services()->get<Clock>());
    if (!combo)
        return false;
    // This comes before closeForm because the lambda reads m_form, which closing empties.
    startWrite(QStringLiteral("saveCombo"), [&] { return saved(service(), *combo, !m_form->editing()); });
    closeForm();
    return true;
}

void ComboBuilderScreenModel::closeForm()
{
    if (!m_form)
        return;
    // The sheet may be closing from inside one of the form's own signals.
    m_form.release()->deleteLater();
    // The pointer is already null here, so listeners that read the form again get none, although
    // the old object lives until its deferred deletion.
    emit formChanged();
}
