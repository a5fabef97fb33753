#pragma once
#include "app/shell/shell_sources.h"

// The shells' view until the sign-in, staff and member providers feed them: nobody signed in,
// nothing queued, nothing to sign out.
class SignedOutShellSources final : public ShellSources
{
    Q_OBJECT
public:
    using ShellSources::ShellSources;

    ShellSession session() const override { return {}; }
    void staffLogout() override {}
    QCoro::Task<> signOut() override { co_return; }
    int retryQueueCount() const override { return 0; }
    void trackActivity() override {}
};
