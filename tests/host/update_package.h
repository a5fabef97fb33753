/*
 * Turns a list of described entries into a signed tar file through libarchive. Entries are written
 * in list order and without checks on their paths or targets, so a caller can describe odd
 * archives as easily as a plain program folder. The signature comes last, since it has to cover
 * the finished file.
 */
#pragma once
#include "core/services/update/update_signature.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMetaType>
#include <QString>
#include <archive.h>
#include <archive_entry.h>

// Tar archives made entry by entry, hostile ones included, signed as packages are.
struct PackageEntry
{
    enum Kind { file, folder, symlink, hardlink, fifo };
    QString path;
    Kind kind = file;
    QByteArray content = {};   // a file's bytes, a link's target
    // Used for every kind but a folder, which is always given 0755.
    int mode = 0644;
};
Q_DECLARE_METATYPE(QList<PackageEntry>)

inline bool writePackage(const QString& path, const QList<PackageEntry>& entries, const QByteArray& secretKey)
{
    struct archive* writer = archive_write_new();
    archive_write_set_format_pax_restricted(writer);
    if (archive_write_open_filename(writer, path.toUtf8().constData()) != ARCHIVE_OK)
        return false;
    for (const PackageEntry& item : entries) {
        struct archive_entry* entry = archive_entry_new();
        // The path goes in as given, with no cleaning, so "../x" reaches the archive unchanged.
        archive_entry_set_pathname(entry, item.path.toUtf8().constData());
        archive_entry_set_perm(entry, item.mode);
        switch (item.kind) {
        case PackageEntry::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            // The header carries the size, so it must be set before the header is written and must
            // match the bytes that follow.
            archive_entry_set_size(entry, item.content.size());
            break;
        case PackageEntry::folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            // Replaces the mode set above: the default 0644 has no search bit, and a folder
            // without it cannot be entered.
            archive_entry_set_perm(entry, 0755);
            break;
        case PackageEntry::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, item.content.constData());
            break;
        case PackageEntry::hardlink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, item.content.constData());
            break;
        case PackageEntry::fifo:
            archive_entry_set_filetype(entry, AE_IFIFO);
            break;
        }
        archive_write_header(writer, entry);
        // Only a regular file has a body; for links the content has already gone into the header
        // as the target.
        if (item.kind == PackageEntry::file)
            archive_write_data(writer, item.content.constData(), size_t(item.content.size()));
        archive_entry_free(entry);
    }
    // Closing writes out the end of the archive, so signing before it would cover an incomplete
    // file.
    archive_write_close(writer);
    archive_write_free(writer);
    return UpdateSignature::signFile(path, secretKey);
}

// What a program folder holds, enough for the installer: the program, its installer, data/.
inline QList<PackageEntry> programEntries(const QByteArray& build)
{
    // The build text goes into each file's content, so packages of two builds differ. The link
    // target is relative to its own folder: data/assets leads to data/libapp.so.
    return {{"quelmohotels", PackageEntry::file, "#!/bin/sh\necho " + build + "\n", 0755},
            {"quelmohotels-update", PackageEntry::file, "installer " + build, 0755},
            {"data", PackageEntry::folder},
            {"data/libapp.so", PackageEntry::file, "logic " + build},
            {"data/assets", PackageEntry::symlink, "libapp.so"}};
}
