#include "core/widgets/shell_overlay.h"

void ShellOverlay::show(const QUrl& component, const QVariantMap& properties)
{
    emit requested(component, properties);
}
