/*
 * Keeps the handlers by function name, filled through add and looked up by the host on each call.
 */
#include "functions/function_registry.h"

#include <stdexcept>

void FunctionRegistry::add(const CallableFunction& function, Handler handler)
{
    const QString& name = function.name;
    // Tested before inserting, because QHash::insert would replace the earlier handler.
    if (name.isEmpty() || m_handlers.contains(name))
        throw std::logic_error(QStringLiteral("Function \"%1\" is registered twice or has no name").arg(name).toStdString());
    m_handlers.insert(name, std::move(handler));
}

const FunctionRegistry::Handler* FunctionRegistry::find(const QString& name) const
{
    const auto it = m_handlers.constFind(name);
    // Points into the hash, so a later add may invalidate it.
    return it == m_handlers.constEnd() ? nullptr : &it.value();
}

QStringList FunctionRegistry::names() const
{
    QStringList names = m_handlers.keys();
    names.sort();
    return names;
}
