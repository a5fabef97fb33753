#pragma once
#include "router/redirect_sources.h"

// The redirect's view of a build in which nobody can sign in yet: signed out, nothing loading,
// no store, no staff session, no member record. The sign-in, store, staff and member services
// take its place as they join the build.
class SignedOutSources final : public RedirectSources
{
    Q_OBJECT
public:
    using RedirectSources::RedirectSources;

    SignIn signIn() const override { return {}; }
    Operators operators() const override { return {}; }
    Store store() const override { return {}; }
    Access staff() const override { return {}; }
    Access member() const override { return {}; }
};
