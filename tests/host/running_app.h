#pragma once
#include "host_entry.h"
#include "main_window.h"
#include "own_home.h"

#include "app/app_context.h"
#include "app/app_router.h"
#include "app_entry.h"
#include "core/data/app_database.h"
#include "core/data/db/database.h"

#include <QQmlEngine>
#include <QQuickView>
#include <QTest>
#include <functional>

// The real program in its window, with the handles the host tests drive it by. `fakes` may
// put test doubles in place of the host's plugins before the logic starts. Every running app of
// the process keeps its data under the process's own home, so a run in another clone cannot
// hold the local cloud's kept port.
class RunningApp : private OwnHome
{
public:
    using Fakes = std::function<void(PlatformRegistry&)>;

    explicit RunningApp(Fakes fakes = {})
        : m_window({}, [fakes](QQmlEngine& engine, PlatformRegistry& platform, const QStringList& arguments) {
              if (fakes)
                  fakes(platform);
              return AppEntry::start(engine, platform, arguments);
          })
    {
    }

    // Creates the window and waits until the root has made its router.
    bool start(QSize size = {1280, 720})
    {
        return open(size) && QTest::qWaitFor([this] { return appRouter() != nullptr; }, 10000);
    }
    // Creates the window; the start runs on.
    bool open(QSize size = {1280, 720}) { return m_window.create(HostEntry::windowTitle, {0, 0}, size) && context(); }

    QQuickView* view() const { return m_window.view(); }
    PlatformRegistry& platform() { return m_window.platform(); }
    AppContext* context() const { return AppContext::of(view()->engine()); }
    Router& router() const { return appRouter()->router(); }

private:
    AppRouter* appRouter() const
    {
        return view()->engine()->singletonInstance<AppRouter*>(qmlTypeId("app", 1, 0, "AppRouter"));
    }

    // Runs, once the window has gone, what its going handed to the event loop (a dialog's
    // waiting check ends there), which no later turn of the loop would run after the last test.
    struct PostedEventsRun
    {
        ~PostedEventsRun() { QCoreApplication::sendPostedEvents(); }
    } m_postedEventsRun;
    MainWindow m_window;

    static QCoro::Task<> drain(Database database, std::shared_ptr<bool> done)
    {
        try {
            co_await database.waitForPendingWrites();
        } catch (...) {
        }
        *done = true;
    }

    // Lets the writes the run left queued (an error entry, a sale's stock) reach the cloud
    // before the window goes: a writer waiting on one holds the database, which then never
    // closes. A cloud the test took away answers none of them, and the wait gives up.
    struct QueuedWritesWait
    {
        RunningApp& app;
        ~QueuedWritesWait()
        {
            AppContext* context = app.view() ? app.context() : nullptr;
            if (!context)
                return;
            const Database database = context->database().database();
            if (!database.isValid())
                return;
            const auto done = std::make_shared<bool>(false);
            drain(database, done);
            [[maybe_unused]] const bool drained = QTest::qWaitFor([&] { return *done; }, 5000);
        }
    } m_queuedWritesWait{*this};
};
