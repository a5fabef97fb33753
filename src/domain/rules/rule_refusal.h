#pragma once
#include "core/data/db/database_error.h"

// A rule of the domain refusing a change because of what the store holds (an offer gone, a bill
// of another customer). Its text is what the caller shows. On the client it is the state error
// of the database the rules ran on; the local cloud answers it as a failed precondition. A
// figure of the caller's own outside what a rule takes is an std::invalid_argument instead.
class RuleRefusal : public DatabaseError
{
public:
    explicit RuleRefusal(const QString& message) : DatabaseError(Kind::State, message) {}
};
