#pragma once
#include <QString>
#include <functional>
#include <optional>

class AppDatabase;

// Which store is active and where its documents lie. Evaluated afresh at every call, so a
// store switch, a sign-out or a demo takes effect at the next operation.
class ActiveStoreManager
{
public:
    // The uid of the cloud's signed-in user; nothing while the cloud client is not set up or
    // nobody is signed in.
    using SignedInUser = std::function<std::optional<QString>()>;

    static constexpr auto demoStoreId = "demo_restaurant";

    explicit ActiveStoreManager(const AppDatabase& database);

    void setSignedInUser(SignedInUser signedInUser) { m_signedInUser = std::move(signedInUser); }

    // The store opened from the store list; store selection sets and clears it.
    const std::optional<QString>& chosenStoreId() const { return m_chosenStoreId; }
    void setChosenStoreId(std::optional<QString> storeId) { m_chosenStoreId = std::move(storeId); }

    // The demo store during a demo, else the chosen store, else the signed-in user's own.
    std::optional<QString> storeId() const;
    // "users/<store id>", or empty when there is no store: services then read nothing and
    // write nothing.
    QString basePath() const;

private:
    const AppDatabase& m_database;
    SignedInUser m_signedInUser;
    std::optional<QString> m_chosenStoreId;
};
