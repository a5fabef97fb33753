#include "features/menu/widgets/menu_template_picker_model.h"

#include "core/modules/service_set.h"
#include "features/menu/models/menu_template.h"
#include "features/menu/services/qr_menu_service.h"
#include "features/permissions/services/module_mutation_guard.h"

MenuTemplatePickerModel::MenuTemplatePickerModel(QObject* parent) : ScreenModel(parent)
{
    m_initial = m_choice = MenuTemplates::key(MenuTemplate::organic);
}

MenuTemplatePickerModel::MenuTemplatePickerModel(const ServiceSet& services, QString storeId, QString initialTemplate,
                                                 QObject* parent)
    : MenuTemplatePickerModel(parent)
{
    m_storeId = std::move(storeId);
    setInitialTemplate(initialTemplate);
    attachTo(&services);
}

void MenuTemplatePickerModel::attach(const ServiceSet* services)
{
    m_services = services;
    setStatus(Status::Ready);
}

void MenuTemplatePickerModel::setInitialTemplate(const QString& key)
{
    m_initial = m_choice = MenuTemplates::key(MenuTemplates::fromKey(key));
    emit inputsChanged();
    emit stateChanged();
}

void MenuTemplatePickerModel::reset()
{
    if (m_saving)
        return;
    m_choice = m_initial;
    m_error.clear();
    emit stateChanged();
}

void MenuTemplatePickerModel::choose(const QString& key)
{
    if (m_saving)
        return;
    m_choice = MenuTemplates::key(MenuTemplates::fromKey(key));
    emit stateChanged();
}

void MenuTemplatePickerModel::save()
{
    if (m_saving || !m_services)
        return;
    m_saving = true;
    m_error.clear();
    emit stateChanged();
    const QString chosen = m_choice;
    run(
        m_services->get<const QrMenuService>().updateTemplate(m_storeId, MenuTemplates::fromKey(chosen)),
        [this, chosen] {
            m_saving = false;
            emit stateChanged();
            emit saved(chosen);
        },
        [this](const QString& error) {
            m_saving = false;
            m_error = QStringLiteral("Could not save template: ") + error;
            emit stateChanged();
        });
}
