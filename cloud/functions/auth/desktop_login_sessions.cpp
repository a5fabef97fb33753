/*
 * Keeps the desktop sign-in hand-offs in a map keyed by link code. A session moves from Waiting to
 * Ready when complete records the browser's account, and from Ready to Used when redeem hands that
 * account out; it never moves back. Completing takes the code alone, while redeeming and
 * cancelling also need the secret, checked by open. Refusals are thrown as FunctionError, so a
 * method that returns has succeeded. Times are passed in by the caller in milliseconds.
 */
#include "functions/auth/desktop_login_sessions.h"
#include "functions/function_error.h"

#include <QRegularExpression>
#include <sodium.h>

namespace {

// No 0, 1, I or O: a code read aloud or typed from the screen cannot be mistaken.
constexpr char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

[[noreturn]] void refuse(const char* status, const char* message)
{
    throw FunctionError(QString::fromLatin1(status), QString::fromLatin1(message));
}

}

bool DesktopLoginSessions::isLinkCode(const QString& text)
{
    // The character class must stay in step with the alphabet above, and the length with
    // linkCodeLength, or newly made codes would be refused by find.
    static const QRegularExpression pattern(QStringLiteral("^[A-HJ-NP-Z2-9]{8}$"));
    return pattern.match(text).hasMatch();
}

bool DesktopLoginSessions::isSecret(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    return pattern.match(text).hasMatch();
}

QString DesktopLoginSessions::newLinkCode()
{
    QString code;
    // sizeof counts the terminating null, so one is taken off: indexes run from 0 to 31 over 32
    // characters. randombytes_uniform picks among them without bias.
    for (int i = 0; i < linkCodeLength; ++i)
        code.append(QLatin1Char(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]));
    return code;
}

DesktopLoginSessions::Created DesktopLoginSessions::create(const QString& secret, const QString& desktopUid, qint64 nowMs)
{
    if (!isSecret(secret))
        refuse("INVALID_ARGUMENT", "The hand-off secret must be 64 hexadecimal digits.");
    dropStale(nowMs);
    QString code = newLinkCode();
    // A code already in the map is drawn again, as inserting under it would overwrite another
    // desktop's session.
    while (m_sessions.contains(code))
        code = newLinkCode();
    m_sessions.insert(code, Session{m_digest.of(secret), desktopUid, {}, nowMs + lifetimeMs, Stage::Waiting});
    return {code, nowMs + lifetimeMs};
}

// The reference points into the map, so it must not be used after an insert or removal.
DesktopLoginSessions::Session& DesktopLoginSessions::find(const QString& linkCode)
{
    if (!isLinkCode(linkCode))
        refuse("INVALID_ARGUMENT", "Sign-in failed: invalid link code.");
    const auto found = m_sessions.find(linkCode);
    if (found == m_sessions.end())
        refuse("NOT_FOUND", "Desktop sign-in session not found.");
    return *found;
}

DesktopLoginSessions::Session& DesktopLoginSessions::open(const QString& linkCode, const QString& secret)
{
    Session& session = find(linkCode);
    // A wrong secret is told apart from a missing session by nothing, not even time.
    if (!SecretDigest::same(session.secretDigest, m_digest.of(secret)))
        refuse("NOT_FOUND", "Desktop sign-in session not found.");
    return session;
}

void DesktopLoginSessions::complete(const QString& linkCode, const QString& uid, qint64 nowMs)
{
    Session& session = find(linkCode);
    // Ready is refused as well as Used, so a second browser cannot replace the account already
    // recorded.
    if (session.stage != Stage::Waiting)
        refuse("FAILED_PRECONDITION", "This sign-in code has already been used.");
    if (nowMs > session.expiresAtMs)
        refuse("DEADLINE_EXCEEDED", "The desktop sign-in session expired.");
    if (!session.desktopUid.isEmpty() && session.desktopUid != uid)
        refuse("PERMISSION_DENIED", "Use the same account that is signed in on the desktop.");
    session.readyUid = uid;
    session.stage = Stage::Ready;
}

// Returns the account once, or an empty string while the browser has yet to finish. The secret is
// checked before the stage and expiry, so a caller with only the code learns neither here.
QString DesktopLoginSessions::redeem(const QString& linkCode, const QString& secret, qint64 nowMs)
{
    Session& session = open(linkCode, secret);
    if (session.stage == Stage::Used)
        refuse("FAILED_PRECONDITION", "This sign-in code has already been used.");
    // The expiry moment itself still counts as in time. A Ready session expires too if the desktop
    // polls too late.
    if (nowMs > session.expiresAtMs)
        refuse("DEADLINE_EXCEEDED", "The desktop sign-in session expired.");
    if (session.stage == Stage::Waiting)
        return {};
    // Marked before returning, so the next poll is refused and one sign-in yields one account
    // hand-over.
    session.stage = Stage::Used;
    return session.readyUid;
}

void DesktopLoginSessions::cancel(const QString& linkCode, const QString& secret)
{
    // Called for its checks alone: it throws on an unknown code or wrong secret, so the removal
    // below is reached only by the secret's holder. Stage and expiry do not matter here.
    open(linkCode, secret);
    m_sessions.remove(linkCode);
}

// Runs at each create, which keeps the map from growing without end. A session made at time 0 with
// lifetime L expires after L and is erased by the first create after 2L.
void DesktopLoginSessions::dropStale(qint64 nowMs)
{
    // Used and expired hand-offs stay a while, so a late call is told what became of them.
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = nowMs > it->expiresAtMs + lifetimeMs ? m_sessions.erase(it) : std::next(it);
}
