#pragma once
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <algorithm>

// The six-digit code of the newest text message to the number in the outbox folder; empty
// when there is none.
inline QString textedCode(const QString& outboxFolder, const QString& phone)
{
    QDir outbox(outboxFolder);
    QStringList names = outbox.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    std::reverse(names.begin(), names.end());
    for (const QString& name : names) {
        QFile file(outbox.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject message = QJsonDocument::fromJson(file.readAll()).object();
        if (message.value(QStringLiteral("to")).toString() == phone)
            return QRegularExpression(QStringLiteral("^(\\d{6}) ")).match(message.value(QStringLiteral("text")).toString()).captured(1);
    }
    return {};
}

// The six-digit code of the newest e-mail to the address in the outbox folder; empty when
// there is none.
inline QString mailedCode(const QString& outboxFolder, const QString& email)
{
    QDir outbox(outboxFolder);
    for (const QString& name : outbox.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Time)) {
        QFile file(outbox.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        if (text.contains(QStringLiteral("To: ") + email))
            return QRegularExpression(QStringLiteral("code is (\\d{6})")).match(text).captured(1);
    }
    return {};
}
