#pragma once
#include <QString>
#include <stdexcept>

// A refusal of the order service's own checks (a missing order, a billed or cancelled one).
// Its text, which screens show, reads "Exception: " and the message.
class OrderRefusal : public std::runtime_error
{
public:
    explicit OrderRefusal(const QString& message);

    QString message() const { return m_message; }

private:
    QString m_message;
};

// A wait of the order service that passed its limit, worded for the one who waited.
class OrderTimeout : public std::runtime_error
{
public:
    explicit OrderTimeout(const QString& message) : std::runtime_error(message.toStdString()) {}
};
