#pragma once
#include <QString>
#include <optional>

// Who is signed in to the cloud, as the active store needs to know it.
class SignedInUserSource
{
public:
    virtual ~SignedInUserSource() = default;

    // The signed-in user's uid; nothing while the cloud client is not set up or nobody is
    // signed in.
    virtual std::optional<QString> signedInUid() const = 0;
};
