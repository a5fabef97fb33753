#pragma once
#include "core/providers/provider.h"
#include "features/menu/models/menu_template.h"

// The chosen store's menu template, live: organic with no store chosen, or for a store whose
// document has no (or no known) "qrMenuTemplate". Made again when the chosen store or the demo
// generation changes.
class MenuTemplateProvider : public StreamProvider<MenuTemplate>
{
public:
    QVariant variantValue() const override;

protected:
    SnapshotStream<MenuTemplate> build(ProviderRef ref) override;
};
