#include "core/widgets/image_sources.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

bool ImageSources::supports(const QString& source)
{
    const Kind kind = kindOf(source);
    return kind == Asset || kind == Network;
}

ImageSources::Kind ImageSources::kindOf(const QString& source)
{
    if (source.isEmpty())
        return None;
    if (source.startsWith(QLatin1String("assets/")))
        return Asset;
    if (source.startsWith(QLatin1String("http")))
        return Network;
    return LocalFile;
}

QString ImageSources::dataFolder()
{
    static const QString folder = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&ImageSources::dataFolder), &info) == 0 || !info.dli_fname)
            return QString();
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    }();
    return folder;
}

QUrl ImageSources::urlFor(const QString& source)
{
    switch (kindOf(source)) {
    case None:
        return {};
    case Asset: {
        // The path stays inside the data folder: no "..", no absolute part.
        const QString clean = QDir::cleanPath(source);
        if (!clean.startsWith(QLatin1String("assets/")))
            return {};
        const QString file = QDir(dataFolder()).filePath(clean);
        return QFileInfo::exists(file) ? QUrl::fromLocalFile(file) : QUrl();
    }
    case Network:
        return QUrl(source);
    case LocalFile:
        return QFileInfo::exists(source) ? QUrl::fromLocalFile(source) : QUrl();
    }
    return {};
}

QUrl ImageSources::defaultLogo()
{
    return urlFor(QStringLiteral("assets/images/restaurant_logo.png"));
}
