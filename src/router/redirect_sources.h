#pragma once
#include <QObject>
#include <QString>
#include <functional>

// What the redirect decision reads of the services that own the sign-in state, the operator
// list, the store choice, the PIN staff session, the member record and the permission centre.
// Each is read, not watched; the change signals make the router decide again.
class RedirectSources : public QObject
{
    Q_OBJECT
public:
    struct SignIn
    {
        bool isLoading = false;
        bool signedIn = false;
        bool isDemo = false;
        bool isEmailVerified = false;
        bool isShopSetupComplete = false;
        bool requiresShopSetup = false;
        QString desktopLoginUrl;
        QString email; // the identity user's
        QString uid;
    };
    struct Operators
    {
        bool isSuperAdmin = false;
        bool listLoading = false;
    };
    struct Store
    {
        QString chosenStoreId;
        bool entryIsOwner = false; // the chosen store's entry is present and names the owner role
    };
    // A principal the permission centre answers for: the PIN staff member or the member record.
    struct Access
    {
        enum class State { Loading, Absent, Present };
        State state = State::Absent;
        std::function<bool(const QString& path)> canView;
        std::function<QString()> homeRoute;
    };

    explicit RedirectSources(QObject* parent = nullptr) : QObject(parent) {}

    virtual SignIn signIn() const = 0;
    virtual Operators operators() const = 0;
    virtual Store store() const = 0;
    virtual Access staff() const = 0;
    virtual Access member() const = 0;

signals:
    void signInChanged();
    void operatorListChanged();
    void memberChanged();
};
