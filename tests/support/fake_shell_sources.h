#pragma once
#include "app/shell/shell_sources.h"

// Shell sources a test sets by hand; it counts what the shell asked of it.
class FakeShellSources final : public ShellSources
{
public:
    using ShellSources::ShellSources;

    ShellSession current;
    int retryQueue = 0;
    int staffLogouts = 0;
    int signOuts = 0;
    int activityStamps = 0;

    void set(ShellSession session)
    {
        current = std::move(session);
        emit sessionChanged();
    }

    ShellSession session() const override { return current; }
    void staffLogout() override
    {
        ++staffLogouts;
        current.staff.reset();
        emit sessionChanged();
    }
    QCoro::Task<> signOut() override
    {
        ++signOuts;
        co_return;
    }
    int retryQueueCount() const override { return retryQueue; }
    void trackActivity() override { ++activityStamps; }
};
