/*
 * Gathers the auth function groups behind one call, so whoever sets up a registry needs a single
 * entry point. Each helper adds its own functions to the registry passed in; nothing is kept here.
 */
#include "functions/auth/auth_functions.h"
#include "functions/auth/account_functions.h"
#include "functions/auth/desktop_login_functions.h"
#include "functions/auth/email_code_functions.h"
#include "functions/auth/phone_verification_functions.h"
#include "functions/auth/referral_functions.h"
#include "functions/auth/restaurant_functions.h"
#include "functions/auth/shop_account_functions.h"

void addAuthFunctions(FunctionRegistry& registry)
{
    addAccountFunctions(registry);
    addEmailCodeFunctions(registry);
    addPhoneVerificationFunctions(registry);
    addDesktopLoginFunctions(registry);
    addRestaurantFunctions(registry);
    addShopAccountFunctions(registry);
    addReferralFunctions(registry);
}
