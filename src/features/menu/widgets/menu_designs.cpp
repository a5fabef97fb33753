/*
 * Describes the menu templates as variant maps for QML, as a full list or singly by key.
 */
#include "features/menu/widgets/menu_designs.h"

QVariantList MenuDesigns::all()
{
    QVariantList designs;
    for (MenuTemplate menuTemplate : MenuTemplates::all())
        designs.append(MenuTemplates::describe(menuTemplate));
    return designs;
}

QVariantMap MenuDesigns::of(const QVariant& key)
{
    return MenuTemplates::describe(MenuTemplates::fromKey(key));
}
