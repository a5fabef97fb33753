#include "core/utils/uncaught_errors.h"

#include <QDebug>

namespace UncaughtErrors {
namespace {
Handler& current()
{
    static Handler handler;
    return handler;
}
}

void report(std::exception_ptr error)
{
    if (current()) {
        current()(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qCritical().noquote() << "❌ Uncaught error:" << e.what();
    } catch (...) {
        qCritical().noquote() << "❌ Uncaught error of an unknown kind";
    }
}

Handler setHandler(Handler handler)
{
    Handler previous = std::move(current());
    current() = std::move(handler);
    return previous;
}

}  // namespace UncaughtErrors
