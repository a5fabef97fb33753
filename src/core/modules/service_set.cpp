#include "core/modules/service_set.h"

#include <QPointer>
#include <QQmlEngine>

namespace {
constexpr auto engineProperty = "_serviceSet";
ServiceSet* currentSet = nullptr;
}

ServiceSet::~ServiceSet()
{
    if (currentSet == this)
        currentSet = nullptr;
}

ServiceSet& ServiceSet::current()
{
    if (!currentSet)
        throw std::logic_error("No app context is current.");
    return *currentSet;
}

bool ServiceSet::hasCurrent()
{
    return currentSet != nullptr;
}

void ServiceSet::setCurrent(ServiceSet* services)
{
    currentSet = services;
}

void ServiceSet::attachTo(QQmlEngine& engine)
{
    engine.setProperty(engineProperty, QVariant::fromValue(QPointer<QObject>(this)));
}

ServiceSet* ServiceSet::of(const QObject* qmlObject)
{
    return qmlObject ? of(qmlEngine(qmlObject)) : nullptr;
}

ServiceSet* ServiceSet::of(const QQmlEngine* engine)
{
    if (!engine)
        return nullptr;
    return qobject_cast<ServiceSet*>(engine->property(engineProperty).value<QPointer<QObject>>().data());
}
