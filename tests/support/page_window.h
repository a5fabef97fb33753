#pragma once
#include "app/app_context.h"
#include "app/app_context_parts.h"
#include "core/data/offline_storage_service.h"
#include "core/providers/provider_scope.h"
#include "core/services/demo/demo_data_service.h"
#include "support/database_test_support.h"
#include "support/memory_key_value_store.h"
#include "support/qml_warnings.h"
#include "support/scene_items.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <memory>

// The demo store loaded into a context, as opening it from the store list leaves it.
inline void loadDemoStore(AppContext& context)
{
    awaitTask(context.offlineStorage().initialize());
    awaitTask(context.demoData().loadDemoData());
    context.providers().advanceDemoGeneration();
    context.syncScopeKeys();
}

// A page test's fixture: the warning check's slots and one context over a device of its own.
// The test holds one as a member and calls it from its slots of the same names.
struct DemoPageFixture : QmlWarningCheck
{
    MemoryKeyValueStore device;
    std::unique_ptr<AppContext> context;

    AppContext::Parts parts() { return {Clock::system(), device, {}}; }
    AppContext& demo() const { return *context; }

    // The check started and the demo store loaded into a context of parts().
    void initTestCase()
    {
        initTestCase(parts());
        loadDemoStore(*context);
    }
    // The check started and a context of the given parts, as it was made.
    AppContext& initTestCase(AppContext::Parts given)
    {
        QmlWarningCheck::initTestCase();
        context = std::make_unique<AppContext>(std::move(given));
        return *context;
    }
};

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
    QQuickItem* item(const QString& name) const { return itemNamed(view.rootObject(), name); }
    // The item is there and it and every item above it are visible.
    bool shows(const QString& name) const
    {
        QQuickItem* found = item(name);
        for (QQuickItem* up = found; up; up = up->parentItem())
            if (!up->isVisible())
                return false;
        return found != nullptr;
    }

    QQuickView view;
};
