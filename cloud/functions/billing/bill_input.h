#pragma once
#include "functions/function_error.h"

#include "core/utils/clock.h"
#include "domain/records/bill_model.h"

#include <QJsonObject>
#include <QString>

// How the functions that book bills read them from a call: document ids, and bills in their
// transfer form ("id" first, the creation time as ISO text). A wrong value refuses the call
// with INVALID_ARGUMENT.
namespace BillInput {

FunctionError invalid(const QString& message);
// The bill `sent` as the record it stores; `name` says which in a refusal ("bill").
BillModel requireBill(const QJsonObject& sent, const QString& name, const Clock& clock);

}  // namespace BillInput
