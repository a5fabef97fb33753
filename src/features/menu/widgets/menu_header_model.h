#pragma once
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What a menu header draws from its five inputs: which images it tries and the template's
// colours, radii and heading font.
class MenuHeaderModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title MEMBER m_title NOTIFY inputsChanged)
    Q_PROPERTY(QString logoPath MEMBER m_logoPath NOTIFY inputsChanged)
    Q_PROPERTY(QString heroImage MEMBER m_heroImage NOTIFY inputsChanged)
    Q_PROPERTY(QString templateKey MEMBER m_templateKey NOTIFY inputsChanged)
    Q_PROPERTY(bool showsHero READ showsHero NOTIFY inputsChanged)
    Q_PROPERTY(bool triesLogo READ triesLogo NOTIFY inputsChanged)
    Q_PROPERTY(bool glows READ glows NOTIFY inputsChanged)
    Q_PROPERTY(QVariantMap palette READ palette NOTIFY inputsChanged)
public:
    using QObject::QObject;

    bool showsHero() const { return !m_heroImage.trimmed().isEmpty(); }
    bool triesLogo() const { return !m_logoPath.trimmed().isEmpty(); }
    // Only premium sets its title box in a gold glow.
    bool glows() const;
    QVariantMap palette() const;

signals:
    void inputsChanged();

private:
    QString m_title;
    QString m_logoPath;
    QString m_heroImage;
    QString m_templateKey;
};
