#pragma once
#include "core/services/callable_function.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>
#include <functional>

class Clock;
class IdentityAdmin;
class ObjectStorage;
class Outbox;
class RemoteStore;

// Who called: a signed-in user whose ID token the server checked, or nobody.
struct FunctionCaller
{
    QString uid;             // empty: anonymous
    QVariantMap claims;      // the token's claims ("email", "email_verified", custom claims)

    bool isAnonymous() const { return uid.isEmpty(); }
};

// What a handler may use: it runs with the server's authority, not the caller's.
struct FunctionAuthority
{
    Clock& clock;
    IdentityAdmin& identity;
    Outbox& outbox;
    // The store of record, without the rules clients are held to.
    RemoteStore& store;
    ObjectStorage& storage;
};

struct FunctionCall
{
    QString name;
    QJsonValue data;
    FunctionCaller caller;
    // The address the call came from, which guesses and sends are counted by.
    QString client = {};
};

// The callable functions by name: one table, filled before the server starts answering. The
// cloud's own are registered under the function contract's names.
class FunctionRegistry
{
public:
    // Gives the function's result, or throws FunctionError to refuse.
    using Handler = std::function<QCoro::Task<QJsonValue>(FunctionCall call, FunctionAuthority& authority)>;

    // A second handler under a name already taken replaces nothing: it is a programming error.
    void add(const CallableFunction& function, Handler handler);
    const Handler* find(const QString& name) const;
    // Every registered name, sorted.
    QStringList names() const;

private:
    QHash<QString, Handler> m_handlers;
};
