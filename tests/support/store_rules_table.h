#pragma once
#include <QList>
#include <QString>
#include <QVariantMap>
#include <utility>

// The callers, paths and expected answers of the store of record's rules, shared by every test
// that runs them against a front of the store (in process, over the network).
namespace StoreRulesTable {

struct Caller
{
    QString name;
    QString uid;     // empty: anonymous
    QString email;
};

struct Path
{
    QString name;
    QString document;      // "{self}" stands for the caller's uid
    QString newDocument;   // where a create goes, beside it
};

// The operator list the rules are given.
QString operatorEmail();
// The owner of the store "ownerA" whose records the table reaches.
const QList<Caller>& callers();
const QList<Path>& paths();
// The documents every case starts from.
QList<std::pair<QString, QVariantMap>> seed();
// Every path a case may touch, to compare the store before and after.
QStringList watchedPaths();

// The operations allowed: letters of "gqlcud" (get, query, listen, create, update, delete).
QString allowed(const QString& caller, const QString& path);

QString resolved(const QString& path, const Caller& caller);

const Caller& callerNamed(const QString& name);
const Path& pathNamed(const QString& name);

// One QtTest row per caller, path and operation, with whether the table allows it: columns
// "caller", "path", "operation" (a letter of "gqlcud") and "allowed".
void addRows();

}  // namespace StoreRulesTable
