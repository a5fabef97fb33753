#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <initializer_list>
#include <utility>

// Route → allowed action keys. Routes keep the order in which they were first put in: the
// merging rules depend on it ("first appearance first", "role keys, then the assigned map's
// new keys"), and documents are written from it.
class PermissionMap
{
public:
    using Entry = std::pair<QString, QStringList>;

    PermissionMap() = default;
    PermissionMap(std::initializer_list<Entry> entries);

    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    bool contains(const QString& route) const;
    // The actions of the route; empty when the route is absent.
    QStringList value(const QString& route) const;
    QStringList routes() const;

    // Replaces the route's list in place, or appends the route.
    void insert(const QString& route, const QStringList& actions);
    // Adds the actions the route lacks, in their order; appends the route when it is new.
    void unite(const QString& route, const QStringList& actions);
    void remove(const QString& route);

    QList<Entry>::const_iterator begin() const { return m_entries.cbegin(); }
    QList<Entry>::const_iterator end() const { return m_entries.cend(); }

    // The stored form: a map of string to array of strings.
    QVariantMap toVariantMap() const;

    // Same routes in the same order with the same lists.
    friend bool operator==(const PermissionMap&, const PermissionMap&) = default;

private:
    qsizetype indexOf(const QString& route) const;
    QList<Entry> m_entries;
};
