#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The layers of the tree as their CMakeLists declare them (app_layer: name, folders, what it
// depends on) and the order they must keep: core <- domain <- models <- features <- app <- host,
// with cloud beside core, on core and the domain (only the host uses it). An include is judged by the layers of the file
// and of the header it names.
struct LayerDeclaration
{
    QString name;
    QStringList paths;     // folders or files, relative to the project's root
    QStringList depends;   // other layers' names
};

struct IncludeEdge;

class LayerRules
{
public:
    enum class Verdict { Allowed, Tolerated, Refused };
    struct Judgement
    {
        Verdict verdict;
        QString reason;
    };

    explicit LayerRules(QList<LayerDeclaration> layers);
    // The declarations the build wrote (one layer a line: name, paths and dependencies,
    // tab-separated, lists separated by ';'); none for a file that cannot be read.
    static QList<LayerDeclaration> read(const QString& path);

    // The layer holding a path relative to the root (the longest declared path that holds
    // it); empty outside every layer.
    QString layerOf(const QString& path) const;
    // Whether a layer named so may depend on another, by the order alone.
    static bool orderAllows(const QString& from, const QString& to);
    // An include of `header` (resolved, relative to the root) from `file`.
    Judgement judge(const QString& file, const QString& header) const;
    // Declared dependencies the order refuses, undeclared layers and cycles among features.
    QStringList declarationFaults() const;
    // The tolerated upward includes no edge of the tree makes any more, so their entry can go.
    QStringList staleTolerances(const QList<IncludeEdge>& edges) const;

private:
    const LayerDeclaration* declaration(const QString& name) const;

    QList<LayerDeclaration> m_layers;
};

// Every quoted include of the C++ files under src/, host/ and cloud/ of `root`, resolved to a
// path relative to the root as the compiler would find it: beside the file, then in the include
// folders (src/, host/, host/plugins/, cloud/). Names under src/'s own folders count as src/
// headers even when generated; others found nowhere (Qt's, the system's) are left out.
struct IncludeEdge
{
    QString file;
    QString header;
    int line;
};
QList<IncludeEdge> includeEdges(const QString& root);

// A view-model's files: every `*_model.cpp/h` under src/features/, src/shared/ and src/app/, and
// every C++ file of a feature's or the shared screens/ and widgets/ folders (their helpers).
bool isViewModelFile(const QString& path);

// The services a view-model file builds itself instead of asking the set: `std::make_unique<`,
// `std::make_shared<` or `new` of a type named `…Service`, and a local, member or temporary of
// one by value. Each as "line: text"; comments are left out.
QStringList constructedServices(const QString& text);

// constructedServices() of every view-model file under `root`, each as "path:line: text".
QStringList servicesBuiltInViewModels(const QString& root);
