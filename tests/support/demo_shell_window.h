#pragma once
#include "app/app_context.h"
#include "app/engine_services.h"
#include "core/routing/navigator.h"
#include "core/data/app_database.h"
#include "core/routing/navigator.h"
#include "router/app_routes.h"
#include "router/router.h"
#include "support/demo_shell_sources.h"
#include "support/page_window.h"
#include "support/scene_items.h"

#include <QCursor>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <functional>
#include <memory>

// The demo restaurant in the app's own router and shells, in a window of the given size, as a
// person at the till sees it: a test reaches its pages by pressing what the person presses.
struct DemoShellWindow
{
    DemoShellWindow(AppContext& context, const QString& start, QSize size)
        : context(context), demo(context.database().beginDemo()), sources(*demo, context.clock().now()),
          router(AppRoutes::table(), nullptr)
    {
        router.go(start);
        QQmlEngine& engine = *view.engine();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        context.attachTo(engine);
        auto* services = new EngineServices(engine);
        services->shellSources = &sources;
        // Pages move this window's router, as the app's pages move the app's.
        Navigator::lend(engine, [this]() -> NavigationTarget* { return &router; });
        view.setInitialProperties({{"router", QVariant::fromValue<QObject*>(&router)}});
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(size);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/app/RouterView.qml")));
        // The offscreen platform's pointer rests near a new window's corner, over the desktop
        // shell's logo row, whose tooltip would then open on its own after the shell has gone
        // with a test's first move out of it. A test's pointer is only where the test moves it.
        QCursor::setPos(QPoint(-1, -1));
        view.show();
    }

    // The pages go first, then the demo ends, so the next window starts one afresh.
    ~DemoShellWindow()
    {
        view.setSource(QUrl());
        QCoreApplication::processEvents();
        context.database().endDemo();
    }

    // The first item of the scene, popups included, that `matches`; nullptr when none.
    QQuickItem* find(const std::function<bool(QQuickItem*)>& matches) const { return findIn(view.contentItem(), matches); }
    QQuickItem* named(const QString& name) const
    {
        return find([&name](QQuickItem* item) { return item->objectName() == name; });
    }
    // A visible item showing `text` as its text or its label.
    QQuickItem* showing(const QString& text) const
    {
        return find([&text](QQuickItem* item) {
            return item->isVisible() && (item->property("text").toString() == text || item->property("label").toString() == text);
        });
    }
    // A popup or other object by its name, wherever it was declared.
    QObject* object(const QString& name) const { return view.rootObject()->findChild<QObject*>(name); }
    // The routed page on show, once its loader has made it.
    QObject* page() const
    {
        for (QObject* loader : view.rootObject()->findChildren<QObject*>(QStringLiteral("routedPage")))
            if (!loader->property("source").toUrl().isEmpty() && loader->property("status").toInt() == 1)
                return loader->property("item").value<QObject*>();
        return nullptr;
    }
    // The page a press on the shell's entry showing `entry` leads to, at `location`, once its
    // view-model of type Model is there; nullptr when it is not.
    template <typename Model>
    Model* openFromShell(const QString& entry, const QString& location)
    {
        QQuickItem* shown = nullptr;
        if (!QTest::qWaitFor([&] { return (shown = showing(entry)) != nullptr; }))
            return nullptr;
        click(shown);
        return pageAt<Model>(location);
    }

    // The page at `location` once its view-model of type Model is there; nullptr when not.
    template <typename Model>
    Model* pageAt(const QString& location)
    {
        Model* model = nullptr;
        QTest::qWaitFor([&] {
            return router.location() == location && page() && (model = page()->property("viewModel").value<Model*>());
        }, 10000);
        return model;
    }

    // Presses the item once it is shown, takes presses and has stood still for a moment (a page
    // or a list still sliding in would take the press elsewhere).
    bool press(const std::function<QQuickItem*()>& find)
    {
        QQuickItem* item = nullptr;
        QPoint last(-1, -1);
        int still = 0;
        const bool ready = QTest::qWaitFor([&] {
            item = find();
            if (!item || !item->isEnabled())
                return false;
            const QPoint at = centreOf(item);
            still = at == last ? still + 1 : 0;
            last = at;
            return still >= 3;
        }, 10000);
        if (!ready)
            return false;
        click(item);
        return true;
    }

    // A press and release at the middle of `item`, in the window.
    void click(QQuickItem* item)
    {
        QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(item));
    }
    QPoint centreOf(QQuickItem* item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    AppContext& context;
    std::shared_ptr<LocalDemoDatabase> demo;
    DemoShellSources sources;
    Router router;
    QQuickView view;

private:
    static QQuickItem* findIn(QQuickItem* item, const std::function<bool(QQuickItem*)>& matches)
    {
        if (!item)
            return nullptr;
        if (matches(item))
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findIn(child, matches))
                return found;
        return nullptr;
    }
};

// A shell test's fixture: the page fixture with its context current, as the app's own is, for
// the static-looking calls; each test makes its window.
struct DemoShellFixture : DemoPageFixture
{
    void initTestCase() { AppContext::setCurrent(&DemoPageFixture::initTestCase(parts())); }
};
