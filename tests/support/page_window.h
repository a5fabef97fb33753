#pragma once
#include "app/app_context.h"
#include "core/data/offline_storage_service.h"
#include "core/providers/provider_scope.h"
#include "core/services/demo/demo_data_service.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStringList>

// What the pages of a test logged beyond debug and info lines; a page test requires none.
inline QStringList& pageWarnings()
{
    static QStringList logged;
    return logged;
}

inline void collectPageWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        pageWarnings() << message;
}

// The demo store loaded into a context, as opening it from the store list leaves it.
inline void loadDemoStore(AppContext& context)
{
    awaitTask(context.offlineStorage().initialize());
    awaitTask(context.demoData().loadDemoData());
    context.providers().advanceDemoGeneration();
    context.syncScopeKeys();
}

// One page on its own in a window of the given size, as the router would show it.
struct PageWindow
{
    PageWindow(AppContext& context, const QUrl& source, QSize size, const QVariantMap& properties = {})
    {
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        context.attachTo(*view.engine());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setInitialProperties(properties);
        view.setSource(source);
        view.resize(size);
        view.show();
    }
    template <typename Model>
    Model* model() const
    {
        return view.rootObject()->property("viewModel").value<Model*>();
    }

    QQuickView view;
};
