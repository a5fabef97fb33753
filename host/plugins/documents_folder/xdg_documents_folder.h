#pragma once
#include "core/platform/documents_folder.h"

// The XDG documents folder (XDG_DOCUMENTS_DIR, else ~/Documents).
class XdgDocumentsFolder final : public DocumentsFolder
{
    Q_OBJECT
public:
    using DocumentsFolder::DocumentsFolder;

    QString path() const override;
};
