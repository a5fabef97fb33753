#include "app/engine_services.h"

#include "app/app_router.h"
#include "core/routing/navigator.h"

#include <QQmlComponent>
#include <QQmlEngine>

EngineServices::EngineServices(QQmlEngine& engine) : QObject(&engine)
{
    // Screens move through core's navigator; the router it moves is this engine's, made on first use.
    Navigator::lend(engine, [&engine]() -> NavigationTarget* {
        // A page shown without the root (a screen's own test) has not imported the application's
        // module yet; importing it registers the router's type, so the engine makes its one router.
        if (qmlTypeId("app", 1, 0, "AppRouter") < 0) {
            QQmlComponent importer(&engine);
            importer.setData("import QtQml\nimport app\nQtObject {}", QUrl());
        }
        auto* router = engine.singletonInstance<AppRouter*>(qmlTypeId("app", 1, 0, "AppRouter"));
        return router ? &router->router() : nullptr;
    });
}

EngineServices* EngineServices::of(QQmlEngine* engine)
{
    return engine ? engine->findChild<EngineServices*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

EngineServices* EngineServices::of(const QObject* qmlObject)
{
    return of(qmlEngine(qmlObject));
}
