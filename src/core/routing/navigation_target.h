#pragma once
#include <QObject>
#include <QString>
#include <QVariant>

// What moves an engine's pages: the application's router. Screens reach it through the
// `Navigator` (core.routing), never by name.
class NavigationTarget : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Replaces every page with the one the location resolves to.
    virtual void go(const QString& location, const QVariant& extra = {}) = 0;
    // Puts the page above the current one.
    virtual void push(const QString& location, const QVariant& extra = {}) = 0;
    // False when only one page is left.
    virtual bool pop() = 0;
    virtual bool canPop() const = 0;
    virtual QString location() const = 0;

signals:
    void changed();
};
