#pragma once
#include "functions/function_registry.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// What the account functions share: reading the call's data, who the caller is, and the
// secrets they keep only as keyed digests.
namespace FunctionInput {

// The text under `key` of the call's data; empty when absent or not a text.
QString text(const QJsonValue& data, const char* key);
bool flag(const QJsonValue& data, const char* key);
// The caller's uid; refuses an anonymous call with UNAUTHENTICATED.
QString requireCaller(const FunctionCaller& caller);
// An id that names one document below its collection: text, not empty, without a slash.
bool isDocumentId(const QString& id);
// The id under `key`; refuses anything else with INVALID_ARGUMENT.
QString documentId(const QJsonObject& data, const char* key);

}

// A random key made once per process: digests of codes and secrets cannot be reversed or
// guessed offline without it, and comparisons take the same time whatever matches.
class SecretDigest
{
public:
    SecretDigest();
    QByteArray of(const QString& secret) const;
    static bool same(const QByteArray& a, const QByteArray& b);

private:
    QByteArray m_key;
};
