#pragma once
#include "router/redirect_decision.h"

#include <QObject>

// What the redirect decision reads of the services that own the sign-in state, the operator
// list, the store choice, the PIN staff session, the member record and the permission centre.
// Each is read, not watched; the change signals make the router decide again.
class RedirectSources : public QObject
{
    Q_OBJECT
public:
    explicit RedirectSources(QObject* parent = nullptr) : QObject(parent) {}

    // Fills the input's sign-in, operator, store and access fields; the router adds the rest.
    virtual void fill(RedirectInput& input) const = 0;
    // The sign-in state is still being resolved.
    bool isLoading() const
    {
        RedirectInput input;
        fill(input);
        return input.isLoading;
    }

signals:
    void signInChanged();
    void operatorListChanged();
    void memberChanged();
};
