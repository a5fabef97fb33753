#pragma once
#include <QVariantMap>
#include <optional>

// What the "Getting Started" card shows of a profile document: nothing until the document has
// been read (or with nobody signed in), nothing once dismissed or complete, else the three steps.
struct OnboardingProgress
{
    bool read = false;
    bool dismissed = false;
    bool firstProductAdded = false;
    bool firstBillCreated = false;
    bool firstCustomerAdded = false;

    // The profile's fields (nothing for a missing document); a missing or non-map
    // "onboarding" reads as an empty map.
    static OnboardingProgress fromProfile(const std::optional<QVariantMap>& profile);

    int doneCount() const { return int(firstProductAdded) + int(firstBillCreated) + int(firstCustomerAdded); }
    bool shows() const { return read && !dismissed && doneCount() < 3; }

    friend bool operator==(const OnboardingProgress&, const OnboardingProgress&) = default;
};
