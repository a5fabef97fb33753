#pragma once

class FunctionRegistry;

// Every account function of the local cloud: sign-in token exchange, e-mail codes and
// verification sync, the desktop sign-in hand-off, store creation and status.
void addAuthFunctions(FunctionRegistry& registry);
