/*
 * Keeps the chosen template as a key that has been through the MenuTemplates conversion and back,
 * from opening to save. Setting the initial template also replaces the choice, and a reset copies
 * it back. A save does nothing until services are attached, and while it runs both reset and a new
 * choice are ignored.
 */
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
    // Goes through the setter so that the given key is converted like any other and the choice
    // starts out equal to it.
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
    if (saving())
        return;
    m_choice = m_initial;
    m_error.clear();
    emit stateChanged();
}

void MenuTemplatePickerModel::choose(const QString& key)
{
    if (saving())
        return;
    m_choice = MenuTemplates::key(MenuTemplates::fromKey(key));
    emit stateChanged();
}

void MenuTemplatePickerModel::save()
{
    if (!m_services || saving())
        return;
    m_error.clear();
    emit stateChanged();
    // setInitialTemplate does not check for a running save, so m_choice can change meanwhile; the
    // success handler keeps this copy and reports the key chosen when the save began.
    const QString chosen = m_choice;
    run(
        saveAction, [&] { return m_services->get<const QrMenuService>().updateTemplate(m_storeId, MenuTemplates::fromKey(chosen)); },
        [this, chosen] { emit saved(chosen); },
        [this](const QString& error) {
            m_error = QStringLiteral("Could not save template: ") + error;
            emit stateChanged();
        });
}
