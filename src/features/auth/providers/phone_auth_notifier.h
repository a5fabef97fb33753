#pragma once
#include "core/providers/provider.h"

#include <QMetaType>
#include <QString>
#include <optional>

enum class PhoneAuthStatus { initial, codeSent, verifying, verified, error };

// The phone-code state. On the desktop no code is ever sent: phones are verified in the browser.
struct PhoneAuthState
{
    PhoneAuthStatus status = PhoneAuthStatus::initial;
    std::optional<QString> verificationId;
    std::optional<int> resendToken;
    std::optional<QString> phoneNumber;
    std::optional<QString> error;
    int resendCountdown = 0;
    bool canResend = false;

    friend bool operator==(const PhoneAuthState&, const PhoneAuthState&) = default;
};
Q_DECLARE_METATYPE(PhoneAuthState)

// The phone-code holder: it only answers that phone codes are not supported here.
class PhoneAuthNotifier : public Provider<PhoneAuthState>
{
public:
    static inline const QString unsupported = QStringLiteral(
        "Phone OTP is not supported on Windows desktop. Use web or mobile for phone verification.");

    // Nothing is sent; the state shows the refusal.
    bool verifyAndLinkPhone(const QString& code);
    void reset();

protected:
    PhoneAuthState build(ProviderRef ref) override;
};
