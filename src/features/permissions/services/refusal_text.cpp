/*
 * Awaits a write and turns its outcome into text; the specific catch must precede the catch-all,
 * or refusals would gain the error prefix.
 */
#include "features/permissions/services/refusal_text.h"

#include "core/utils/error_text.h"
#include "features/permissions/services/module_permission_denied.h"

QCoro::Task<QString> refusalText(QCoro::Task<> write)
{
    try {
        co_await std::move(write);
    } catch (const ModulePermissionDenied& denied) {
        co_return denied.message();
    } catch (...) {
        co_return QStringLiteral("Error: ") + errorText(std::current_exception());
    }
    co_return QString();
}
