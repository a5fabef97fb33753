#pragma once
#include "core/data/db/database.h"

#include <QCoroTask>
#include <functional>

// Runs `step` as one transaction on the store of record. False when the engine could not reach
// it and sent nothing: the caller then judges on the device's copy. Every other failure,
// a refusal of the step's own included, reaches the caller.
QCoro::Task<bool> transactOnStoreOfRecord(Database database, std::function<QCoro::Task<>(Transaction&)> step);
