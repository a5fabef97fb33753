/*
 * Trims before testing for emptiness, so spaces alone give none rather than an empty string.
 */
#include "features/compliance/screens/register_texts.h"

std::optional<QString> registerText(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}
