#pragma once
#include <QString>
#include <QStringList>

// g++ 12 miscompiles a `co_await` whose full-expression goes on after it resumes: in the
// condition of an `if`, `while`, `for` or `switch`, as an operand of `!`, `&&`, `||`, `?:` or a
// comparison. Once the awaited task has really suspended, the coroutine resumes into a freed
// frame. The sound form awaits into a local first (`const bool ok = co_await t; if (!ok)`).

// Each such `co_await` of a C++ text, as "line: what holds it: the line"; comments and string
// literals are left out.
QStringList awaitsInsideExpressions(const QString& text);

// awaitsInsideExpressions() of every C++ file under src/, cloud/, host/, tests/ and bench/ of
// `root`, each as "path:line: ...".
QStringList awaitsInsideExpressionsUnder(const QString& root);
