#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Everything one redirect decision reads, taken at the start of the decision.
struct RedirectInput
{
    // The sign-in state.
    bool isLoading = false;
    bool signedIn = false;
    bool isDemo = false;
    bool isEmailVerified = false;
    bool isShopSetupComplete = false;
    bool requiresShopSetup = false;
    QString desktopLoginUrl;   // set while a browser sign-in is under way
    QString email;             // the identity user's
    QString uid;

    // Operators.
    bool isSuperAdmin = false;       // the signed-in user is on an operator list
    bool operatorListLoading = false;
    QStringList builtInOperatorEmails;
    QString primaryOperatorEmail;

    // The chosen store.
    QString chosenStoreId;           // empty: none chosen
    bool chosenStoreEntryIsOwner = false; // the chosen store's entry is present and names the owner role

    // Who works the device. `canView` and `homeRoute` answer for the PIN staff member when one is
    // signed in, else for the member record.
    enum class Member { Loading, Absent, Present };
    bool staffSignedIn = false;
    Member member = Member::Absent;
    std::function<bool(const QString& path)> canView;
    std::function<QString()> homeRoute;

    // The location and the router's memory.
    QString path;                    // without query
    QString location;                // path and query
    std::optional<QString> pendingLocation;
    QString startLocation;
};

struct RedirectOutcome
{
    std::optional<QString> target;   // nothing: the location stands

    enum class Pending { Keep, Set, Clear };
    Pending pending = Pending::Keep;
    QString pendingValue;            // for Set

    bool record = false;             // remember the location as the last route (debounced)
    bool storeHotelsNow = false;     // remember "/hotels" as the last route at once
};

// The redirect decision: who may see which page. Pure; reads only its input.
RedirectOutcome decideRedirect(const RedirectInput& input);

bool isGuestPath(const QString& path);
