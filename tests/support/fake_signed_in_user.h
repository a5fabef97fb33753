#pragma once
#include "core/data/signed_in_user_source.h"

// A signed-in user the test sets directly.
class FakeSignedInUser final : public SignedInUserSource
{
public:
    std::optional<QString> uid;

    std::optional<QString> signedInUid() const override { return uid; }
};
