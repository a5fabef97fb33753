#pragma once
#include <QCoroTask>
#include <QString>

// What a snack bar says of a write nobody waits for: the guard's refusal as it is, any other
// failure after "Error: "; empty when it went through.
QCoro::Task<QString> refusalText(QCoro::Task<> write);
