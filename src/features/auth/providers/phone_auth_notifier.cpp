/*
 * Refuses each phone code by putting a fixed error text into the state; a reset brings back the
 * defaults.
 */
#include "features/auth/providers/phone_auth_notifier.h"

PhoneAuthState PhoneAuthNotifier::build(ProviderRef)
{
    return {};
}

bool PhoneAuthNotifier::verifyAndLinkPhone(const QString&)
{
    PhoneAuthState state = value();
    state.status = PhoneAuthStatus::error;
    state.error = unsupported;
    setValue(std::move(state));
    return false;
}

void PhoneAuthNotifier::reset()
{
    setValue({});
}
