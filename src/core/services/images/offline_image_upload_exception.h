#pragma once
#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

// A product image that was not uploaded: kept as an offline draft (its id and bytes), or
// timed out (neither). Also a profile or logo picked while offline. Its text is the message.
class OfflineImageUploadException : public std::runtime_error
{
public:
    static inline const QString offlineDraftText = QStringLiteral(
        "You are offline. Image saved as draft. Tap ADD PRODUCT to save the item; image will sync "
        "automatically when internet is back.");
    static inline const QString timedOutText =
        QStringLiteral("Upload timed out. Please check internet and retry image upload.");
    static inline const QString connectFirstText = QStringLiteral("Connect to the internet before uploading an image.");

    OfflineImageUploadException(const QString& message, std::optional<QString> draftId = std::nullopt,
                                std::optional<QByteArray> draftBytes = std::nullopt)
        : std::runtime_error(message.toStdString()), m_message(message), m_draftId(std::move(draftId)),
          m_draftBytes(std::move(draftBytes))
    {
    }

    const QString& message() const { return m_message; }
    const std::optional<QString>& draftId() const { return m_draftId; }
    const std::optional<QByteArray>& draftBytes() const { return m_draftBytes; }

private:
    QString m_message;
    std::optional<QString> m_draftId;
    std::optional<QByteArray> m_draftBytes;
};
