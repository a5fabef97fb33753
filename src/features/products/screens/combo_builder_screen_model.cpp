#include "features/products/screens/combo_builder_screen_model.h"

#include "app/app_context.h"
#include "core/utils/formatters.h"
#include "features/permissions/permissions_module.h"

ComboBuilderScreenModel::ComboBuilderScreenModel(QObject* parent) : CataloguePageModel(parent) {}

ComboBuilderScreenModel::ComboBuilderScreenModel(AppContext& context, QObject* parent) : ComboBuilderScreenModel(parent)
{
    attachTo(&context);
}

ComboBuilderScreenModel::~ComboBuilderScreenModel() = default;

void ComboBuilderScreenModel::attach(AppContext* context)
{
    if (!context)
        return;
    followRights(*context);
    m_list = context->providers().watch<CombosStreamProvider>();
    connect(m_list.get(), &ProviderBase::changed, this, [this] { showList(*m_list, m_combos); });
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

ComboService ComboBuilderScreenModel::service() const
{
    return ComboService(context()->database(), context()->activeStore(), context()->clock(), context()->permissions().guard());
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
    if (context())
        startWrite(toggled(service(), comboId, available));
}

void ComboBuilderScreenModel::deleteCombo(const QString& comboId)
{
    if (context())
        startWrite(removed(service(), comboId));
}

void ComboBuilderScreenModel::openForm(const QString& comboId)
{
    if (!context())
        return;
    std::optional<ComboModel> editing;
    for (const ComboModel& combo : m_combos.records())
        if (combo.id == comboId)
            editing = combo;
    if (!comboId.isEmpty() && !editing)
        return;
    m_form = std::make_unique<ComboFormModel>(*context(), editing);
    emit formChanged();
}

bool ComboBuilderScreenModel::saveForm()
{
    if (!m_form)
        return false;
    const std::optional<ComboModel> combo = m_form->combo(context()->clock());
    if (!combo)
        return false;
    startWrite(saved(service(), *combo, !m_form->editing()));
    closeForm();
    return true;
}

void ComboBuilderScreenModel::closeForm()
{
    if (!m_form)
        return;
    // The sheet may be closing from inside one of the form's own signals.
    m_form.release()->deleteLater();
    emit formChanged();
}
