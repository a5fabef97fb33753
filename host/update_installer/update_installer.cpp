#include "update_installer.h"

#include "core/services/update/update_signature.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QThread>
#include <QUuid>
#include <archive.h>
#include <archive_entry.h>
#include <csignal>
#include <memory>

namespace {

const QString programName = QStringLiteral("quelmohotels");

void report(const QString& line)
{
    qInfo().noquote() << line;
}

// The archive's bytes: the file up to its signature, read in chunks.
struct ArchiveSource
{
    QFile file;
    qint64 left = 0;
    QByteArray buffer;
};

la_ssize_t readSource(struct archive*, void* data, const void** block)
{
    auto* source = static_cast<ArchiveSource*>(data);
    if (source->left <= 0)
        return 0;
    source->buffer = source->file.read(qMin<qint64>(source->left, 1 << 20));
    if (source->buffer.isEmpty())
        return -1;
    source->left -= source->buffer.size();
    *block = source->buffer.constData();
    return source->buffer.size();
}

// A relative path whose parts never climb: no leading "/", no "..", no empty name.
bool isContainedPath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
        return false;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

// A symbolic link's target, read from the link's own folder, stays inside the root.
bool linkStaysInside(const QString& entryPath, const QString& target)
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')))
        return false;
    int depth = int(entryPath.split(QLatin1Char('/'), Qt::SkipEmptyParts).size()) - 1;
    for (const QString& part : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        depth += part == QLatin1String("..") ? -1 : 1;
        if (depth < 0)
            return false;
    }
    return true;
}

QList<qint64> runningProcesses(const QString& programFolder)
{
    QList<qint64> found;
    const QString program = QFileInfo(QDir(programFolder).filePath(programName)).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == QCoreApplication::applicationPid())
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != programName.toUtf8())
            continue;
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (program.isEmpty() || exe == program)
            found.append(pid);
    }
    return found;
}

bool waitUntilEnded(const QString& programFolder, int limitMs)
{
    QElapsedTimer waited;
    waited.start();
    while (UpdateInstaller::programRunning(programFolder)) {
        if (waited.elapsed() > limitMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

}

namespace UpdateInstaller {

bool parse(const QStringList& arguments, Options& options)
{
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--very-silent") || argument == QLatin1String("--suppress-msgboxes") ||
            argument == QLatin1String("--no-restart"))
            continue;
        if (argument == QLatin1String("--close-applications"))
            options.closeApplications = true;
        else if (argument == QLatin1String("--restart-applications"))
            options.restartApplications = true;
        else if (argument.startsWith(QLatin1String("--")) || !options.package.isEmpty())
            return false;
        else
            options.package = argument;
    }
    return !options.package.isEmpty();
}

bool programRunning(const QString& programFolder)
{
    return !runningProcesses(programFolder).isEmpty();
}

bool unpack(const QString& package, const QString& target, QString* reason)
{
    ArchiveSource source;
    source.file.setFileName(package);
    if (!source.file.open(QIODevice::ReadOnly) || source.file.size() <= UpdateSignature::signatureSize) {
        *reason = QStringLiteral("the package cannot be read");
        return false;
    }
    source.left = source.file.size() - UpdateSignature::signatureSize;

    const std::unique_ptr<struct archive, decltype(&archive_read_free)> reader(archive_read_new(), &archive_read_free);
    archive_read_support_format_tar(reader.get());
    const std::unique_ptr<struct archive, decltype(&archive_write_free)> writer(archive_write_disk_new(), &archive_write_free);
    // Entries are written at absolute paths under the root, which the checks below keep them to;
    // libarchive also refuses to write through a link or a "..".
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    if (archive_read_open(reader.get(), &source, nullptr, &readSource, nullptr) != ARCHIVE_OK) {
        *reason = QStringLiteral("the package is not an archive");
        return false;
    }
    const QString root = QFileInfo(target).canonicalFilePath();
    if (root.isEmpty()) {
        *reason = QStringLiteral("the folder to unpack into is missing");
        return false;
    }
    struct archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        const QString path = QString::fromUtf8(archive_entry_pathname(entry));
        const mode_t type = archive_entry_filetype(entry);
        if (!isContainedPath(path)) {
            *reason = QStringLiteral("the entry \"%1\" leads outside the program's folder").arg(path);
            return false;
        }
        if (const char* hardlink = archive_entry_hardlink(entry)) {
            const QString linked = QString::fromUtf8(hardlink);
            if (!isContainedPath(linked)) {
                *reason = QStringLiteral("the link \"%1\" leads outside the program's folder").arg(path);
                return false;
            }
            archive_entry_set_hardlink(entry, QDir(root).filePath(linked).toUtf8().constData());
        } else if (type == AE_IFLNK) {
            if (!linkStaysInside(path, QString::fromUtf8(archive_entry_symlink(entry)))) {
                *reason = QStringLiteral("the link \"%1\" leads outside the program's folder").arg(path);
                return false;
            }
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            *reason = QStringLiteral("the entry \"%1\" is neither a file, a folder nor a link").arg(path);
            return false;
        }
        archive_entry_set_pathname(entry, QDir(root).filePath(path).toUtf8().constData());
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            *reason = QString::fromUtf8(archive_error_string(writer.get()));
            return false;
        }
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int read = ARCHIVE_OK;
        while ((read = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
            if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK) {
                *reason = QString::fromUtf8(archive_error_string(writer.get()));
                return false;
            }
        }
        if (read != ARCHIVE_EOF || archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
            *reason = QStringLiteral("the package is damaged");
            return false;
        }
    }
    if (status != ARCHIVE_EOF) {
        *reason = QStringLiteral("the package is damaged");
        return false;
    }
    return archive_write_close(writer.get()) == ARCHIVE_OK;
}

Result install(const Options& options)
{
    const QFileInfo package(options.package);
    QLockFile lock(package.absoluteDir().filePath(QStringLiteral("install.lock")));
    if (!lock.tryLock(0)) {
        report(QStringLiteral("⚠️ Another install is running"));
        return busy;
    }
    if (!UpdateSignature::verifyFile(package.absoluteFilePath(), options.publicKey)) {
        report(QStringLiteral("❌ The update package's signature is not valid; nothing was installed"));
        return refused;
    }

    const QString folder = QDir(options.programFolder).absolutePath();
    if (!waitUntilEnded(folder, options.waitForExitMs)) {
        if (!options.closeApplications)
            return stillRunning;
        for (const qint64 pid : runningProcesses(folder))
            ::kill(pid_t(pid), SIGTERM);
        if (!waitUntilEnded(folder, 10000))
            return stillRunning;
    }

    const QFileInfo program(folder);
    const QString parent = program.absolutePath();
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString staging = QDir(parent).filePath(QStringLiteral(".%1.update-%2").arg(program.fileName(), suffix));
    const QString old = QDir(parent).filePath(QStringLiteral(".%1.old-%2").arg(program.fileName(), suffix));
    if (!QDir().mkdir(staging)) {
        report(QStringLiteral("❌ Cannot make %1").arg(staging));
        return failed;
    }
    QString reason;
    if (!unpack(package.absoluteFilePath(), staging, &reason)) {
        QDir(staging).removeRecursively();
        report(QStringLiteral("❌ The update package was refused: ") + reason);
        return refused;
    }
    if (!QFile::exists(QDir(staging).filePath(programName))) {
        QDir(staging).removeRecursively();
        report(QStringLiteral("❌ The update package holds no program"));
        return refused;
    }
    // This machine's own settings stay with the program.
    const QString settings = QDir(folder).filePath(QStringLiteral("deployment.json"));
    const QString newSettings = QDir(staging).filePath(QStringLiteral("deployment.json"));
    if (QFile::exists(settings) && !QFile::exists(newSettings))
        QFile::copy(settings, newSettings);

    if (!QDir().rename(folder, old)) {
        QDir(staging).removeRecursively();
        report(QStringLiteral("❌ The program's folder cannot be moved"));
        return failed;
    }
    if (!QDir().rename(staging, folder)) {
        QDir().rename(old, folder);
        QDir(staging).removeRecursively();
        report(QStringLiteral("❌ The new program cannot be put in place"));
        return failed;
    }
    QDir(old).removeRecursively();
    report(QStringLiteral("✅ Update installed in %1").arg(folder));
    if (options.restartApplications)
        QProcess::startDetached(QDir(folder).filePath(programName), {}, folder);
    return installed;
}

}
