#pragma once
#include <QString>
#include <exception>

// The one exception every database engine throws, through the call or its task. The kind says
// what went wrong in the caller's terms; the message is shown to users as is.
class DatabaseError : public std::exception
{
public:
    enum class Kind {
        Argument,          // the call itself is wrong (bad path, bad limit)
        State,             // the call does not fit the current state (closed, committed, missing)
        Unsupported,       // the engine does not offer this operation
        NotFound,
        PermissionDenied,
        Unavailable,       // the engine cannot reach its store right now
        Aborted,           // a transaction lost a race
        DeadlineExceeded,
        Internal,
    };

    DatabaseError(Kind kind, QString message);

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

    static DatabaseError argument(const QString& message) { return {Kind::Argument, message}; }
    static DatabaseError state(const QString& message) { return {Kind::State, message}; }
    static DatabaseError unsupported(const QString& message) { return {Kind::Unsupported, message}; }

private:
    Kind m_kind;
    QString m_message;
    QByteArray m_what;
};

// A failure as the screens show it by its text: a state error reads "Bad state: " and its
// message, an argument error "Invalid argument(s): " and its message, anything else its message.
QString shownErrorText(const std::exception_ptr& error);
