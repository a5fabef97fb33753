#pragma once
#include <QString>
#include <QStringList>

// One callable function as the function contract names it: its name and the fields of its
// request and of its reply. The client calls it by this value and the local cloud registers
// its handler under it, so neither side spells the name.
struct CallableFunction
{
    QString name;
    QStringList input;    // what the request may carry
    QStringList output;   // what the reply may carry
};
