#pragma once
#include <QString>

// Who asks the store of record: the user a verified ID token names, or nobody. Never taken
// from what the request says about itself.
struct StoreCaller
{
    QString uid;            // empty: no token, or one that did not verify
    QString email;          // the token's "email", lower-cased; may be empty
    bool isOperator = false;   // the e-mail is on the server's operator list
    bool emailVerified = false;   // the token's "email_verified"

    // An operator whose address was proven; what writes of operator-curated records need.
    bool isVerifiedOperator() const { return isOperator && emailVerified; }

    bool isSignedIn() const { return !uid.isEmpty(); }
};
