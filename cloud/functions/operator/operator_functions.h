#pragma once
#include "functions/function_registry.h"

#include <memory>

class OperatorList;

// The operator console's functions, one table: each row's handler runs only after the gate has
// found the caller's verified address on the operator list; anyone else gets PERMISSION_DENIED
// before anything is read or written. The list's changes are the primary owner's alone.
void addOperatorFunctions(FunctionRegistry& registry, std::shared_ptr<const OperatorList> operators);
// The table's functions, in its order.
QList<const CallableFunction*> operatorFunctions();
