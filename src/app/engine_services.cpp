#include "app/engine_services.h"

#include <QQmlEngine>

EngineServices::EngineServices(QQmlEngine& engine, Clock& clockRef) : QObject(&engine), clock(clockRef)
{
}

EngineServices* EngineServices::of(QQmlEngine* engine)
{
    return engine ? engine->findChild<EngineServices*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

EngineServices* EngineServices::of(const QObject* qmlObject)
{
    return of(qmlEngine(qmlObject));
}
