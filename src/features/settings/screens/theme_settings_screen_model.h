#pragma once
#include "core/providers/provider.h"
#include "core/widgets/screen_model.h"
#include "features/settings/providers/theme_provider.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

// "/settings/theme": the theme settings with their controls; each change goes to the theme
// holder, which re-themes this page and the whole interface at once.
class ThemeSettingsScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList swatches READ swatches CONSTANT)
    Q_PROPERTY(QStringList fontFamilies READ fontFamilies CONSTANT)
    Q_PROPERTY(QString primaryColorHex READ primaryColorHex NOTIFY themeChanged)
    Q_PROPERTY(int markedSwatch READ markedSwatch NOTIFY themeChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY themeChanged)
    Q_PROPERTY(double sliderValue READ sliderValue NOTIFY themeChanged)
    Q_PROPERTY(QString sizeWord READ sizeWord NOTIFY themeChanged)
    Q_PROPERTY(bool useSystemTheme READ useSystemTheme NOTIFY themeChanged)
    Q_PROPERTY(bool useDarkMode READ useDarkMode NOTIFY themeChanged)
public:
    static constexpr double sliderFrom = 0.85;
    static constexpr double sliderTo = 1.15;

    explicit ThemeSettingsScreenModel(QObject* parent = nullptr);
    explicit ThemeSettingsScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    static QStringList swatches();
    static QStringList fontFamilies();
    ThemeSettingsModel settings() const;
    QString primaryColorHex() const { return settings().primaryColorHex; }
    // The swatch whose text is the stored colour exactly; -1 for none.
    int markedSwatch() const { return int(swatches().indexOf(primaryColorHex())); }
    QString fontFamily() const { return settings().fontFamily; }
    // A stored scale outside the slider's stops stands at its nearer end.
    double sliderValue() const;
    QString sizeWord() const;
    bool useSystemTheme() const { return settings().useSystemTheme; }
    bool useDarkMode() const { return settings().useDarkMode; }

    Q_INVOKABLE void setUseSystemTheme(bool follow);
    Q_INVOKABLE void setDarkMode(bool dark);
    Q_INVOKABLE void setPrimaryColor(const QString& hex);
    Q_INVOKABLE void setFontFamily(const QString& family);
    Q_INVOKABLE void setFontSizeScale(double scale);
    Q_INVOKABLE void reset();

signals:
    void themeChanged();

protected:
    void attach(const ServiceSet* services) override;

private:
    ProviderHandle<ThemeSettingsNotifier> m_theme;
};
