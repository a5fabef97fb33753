#pragma once
#include "functions/function_registry.h"

// The shared image library's entries ("admin_image_library"), written only here: the operator
// gate stands before each. The photo itself is the operator's upload, which the storage rules
// hold to the same operators.
namespace LibraryFunctions {

// A new active entry under the id; refuses an id taken, an empty name, and a picture kept
// anywhere but under the entry's own name.
QCoro::Task<QJsonValue> create(FunctionCall call, FunctionAuthority& authority);
// The entry's texts, trimmed; NOT_FOUND when it is missing.
QCoro::Task<QJsonValue> update(FunctionCall call, FunctionAuthority& authority);
// The entry leaves the library (kept inactive); NOT_FOUND when it is missing.
QCoro::Task<QJsonValue> archive(FunctionCall call, FunctionAuthority& authority);
// A demo photo's entry ("demo_..."), made once: "created" is false when the id is taken.
QCoro::Task<QJsonValue> importDemo(FunctionCall call, FunctionAuthority& authority);

}
