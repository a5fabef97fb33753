/*
 * Works out a menu header's glow and palette from its template key on each read.
 */
#include "features/menu/widgets/menu_header_model.h"

#include "features/menu/models/menu_template.h"

bool MenuHeaderModel::glows() const
{
    return MenuTemplates::fromKey(m_templateKey) == MenuTemplate::premium;
}

QVariantMap MenuHeaderModel::palette() const
{
    return MenuTemplates::describe(MenuTemplates::fromKey(m_templateKey));
}
