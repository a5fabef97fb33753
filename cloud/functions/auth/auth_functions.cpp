#include "auth/auth_functions.h"
#include "auth/account_functions.h"
#include "auth/desktop_login_functions.h"
#include "auth/email_code_functions.h"
#include "auth/restaurant_functions.h"

void addAuthFunctions(FunctionRegistry& registry)
{
    addAccountFunctions(registry);
    addEmailCodeFunctions(registry);
    addDesktopLoginFunctions(registry);
    addRestaurantFunctions(registry);
}
