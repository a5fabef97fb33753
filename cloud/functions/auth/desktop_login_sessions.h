#pragma once
#include "functions/auth/function_input.h"

#include <QHash>
#include <QString>

// The desktop sign-in hand-offs, in the server's memory only. A hand-off is found by its link
// code and opened only with the secret the desktop chose, of which just a keyed digest is kept.
// It lives 10 minutes, turns ready when a signed-in browser completes it, and hands its custom
// token out once. Refusals are FunctionError with the phrases the bridge page recognises.
class DesktopLoginSessions
{
public:
    static constexpr qint64 lifetimeMs = 10 * 60 * 1000;
    static constexpr int linkCodeLength = 8;

    struct Created
    {
        QString linkCode;
        qint64 expiresAtMs = 0;
    };
    // `desktopUid`: for an onboarding hand-off, the account signed in on the desktop.
    Created create(const QString& secret, const QString& desktopUid, qint64 nowMs);
    // Completes the hand-off for the signed-in browser account `uid`.
    void complete(const QString& linkCode, const QString& uid, qint64 nowMs);
    // The uid to mint a token for once the hand-off is ready (it is then used up); empty while
    // it waits.
    QString redeem(const QString& linkCode, const QString& secret, qint64 nowMs);
    void cancel(const QString& linkCode, const QString& secret);

    static bool isLinkCode(const QString& text);
    static bool isSecret(const QString& text);

private:
    enum class Stage { Waiting, Ready, Used };
    struct Session
    {
        QByteArray secretDigest;
        QString desktopUid;
        QString readyUid;
        qint64 expiresAtMs = 0;
        Stage stage = Stage::Waiting;
    };

    Session& find(const QString& linkCode);
    Session& open(const QString& linkCode, const QString& secret);
    void dropStale(qint64 nowMs);
    static QString newLinkCode();

    SecretDigest m_digest;
    QHash<QString, Session> m_sessions;
};
