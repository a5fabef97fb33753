#include "core/utils/error_text.h"

QString errorText(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

QString errorFirstLine(const std::exception_ptr& error)
{
    return errorText(error).section(QLatin1Char('\n'), 0, 0);
}
