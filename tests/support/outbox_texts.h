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
