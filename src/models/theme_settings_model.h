#pragma once
#include "domain/records/read_result.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

// The user's choice of colour, font, text scale and light or dark mode, kept as the setting
// "theme_settings". A default-constructed value is the default theme and the value of a reset.
struct ThemeSettingsModel
{
    Q_GADGET
    Q_PROPERTY(QString primaryColorHex MEMBER primaryColorHex)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily)
    Q_PROPERTY(double fontSizeScale MEMBER fontSizeScale)
    Q_PROPERTY(bool useDarkMode MEMBER useDarkMode)
    Q_PROPERTY(bool useSystemTheme MEMBER useSystemTheme)
    Q_PROPERTY(QColor primaryColor READ primaryColor)
public:
    QString primaryColorHex = QStringLiteral("#10B981");
    QString fontFamily = QStringLiteral("Inter");
    // Not bounded here: the theme holder clamps it when it is set.
    double fontSizeScale = 1.0;
    bool useDarkMode = false;
    bool useSystemTheme = false;

    struct Changes
    {
        std::optional<QString> primaryColorHex = std::nullopt;
        std::optional<QString> fontFamily = std::nullopt;
        std::optional<double> fontSizeScale = std::nullopt;
        std::optional<bool> useDarkMode = std::nullopt;
        std::optional<bool> useSystemTheme = std::nullopt;
    };

    QVariantMap toJson() const;
    static ReadResult<ThemeSettingsModel> fromJson(const QVariantMap& json);
    ThemeSettingsModel copyWith(const Changes& changes) const;

    // Six digits give an opaque colour, eight (AARRGGBB) keep their alpha; text that does not
    // parse gives the default green.
    QColor primaryColor() const;

    friend bool operator==(const ThemeSettingsModel&, const ThemeSettingsModel&) = default;
};

Q_DECLARE_METATYPE(ThemeSettingsModel)
