#include "app/engine_services.h"

#include <QQmlEngine>

EngineServices::EngineServices(QQmlEngine& engine) : QObject(&engine)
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
