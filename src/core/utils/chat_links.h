#pragma once
#include <QString>
#include <QUrl>

// The addresses that open a chat or a call with a customer. Numbers go in as digits only and
// every query value is encoded, so nothing typed in a phone field can add to an address.
namespace ChatLinks {

// The phone's digits, nothing else.
QString digitsOf(const QString& phone);
// WhatsApp's click-to-chat page on `host` ("https://wa.me", a deployment setting) for the
// number, with the message as its "text" when there is one.
QUrl whatsAppWeb(const QString& host, const QString& number, const QString& message = {});
// The WhatsApp program's own "whatsapp://send" link for the number and message.
QUrl whatsAppApp(const QString& number, const QString& message);
// "tel:" and the number, a leading "+" kept.
QUrl dialler(const QString& number);

}  // namespace ChatLinks
