/*
 * Judges which source folders may include from which. Layer declarations are read from a
 * tab-separated file, each path is mapped to the layer with the longest matching prefix, and an
 * include is then tested against the tolerances, a fixed tier order and the including layer's
 * declared dependencies. The declarations are themselves checked against that order and for
 * circles. Separate text scans gather the include edges of a tree and the places where view-models
 * build services.
 */
#include "layer_rules.h"
#include "source_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

// Upward includes the tree still has, each with what removes it. Nothing else may go up.
struct Tolerance
{
    QString file;     // path prefix of the including file
    QString header;   // path prefix of the included header
    QString why;
};

const QList<Tolerance>& tolerances()
{
    const QString stored = QStringLiteral("they store or read records, and move above the records with the storage split");
    static const QList<Tolerance> list{
        {QStringLiteral("src/core/data/"), QStringLiteral("src/models/"), stored},
        {QStringLiteral("src/core/services/"), QStringLiteral("src/models/"), stored},
        {QStringLiteral("src/core/data/"), QStringLiteral("src/domain/records/"), stored},
        {QStringLiteral("src/core/services/"), QStringLiteral("src/domain/records/"), stored},
        {QStringLiteral("src/core/data/"), QStringLiteral("src/domain/permissions/permission_action.h"),
         QStringLiteral("the storage's write guard asks for an action by its name, and moves with the storage split")},
    };
    return list;
}

// How high a layer sits; -1 for a name the order does not know.
int tierOf(const QString& layer)
{
    // Core and cloud share the lowest tier, but orderAllows() settles every pair with cloud in it
    // before it compares tiers.
    if (layer == QLatin1String("core") || layer == QLatin1String("cloud"))
        return 0;
    if (layer == QLatin1String("domain"))
        return 1;
    if (layer == QLatin1String("models"))
        return 2;
    // Features and shared share a tier, the only one in which different layers may use each other.
    if (layer.startsWith(QLatin1String("features.")) || layer == QLatin1String("shared"))
        return 3;
    if (layer == QLatin1String("app"))
        return 4;
    if (layer == QLatin1String("host"))
        return 5;
    return -1;
}

// A prefix matches the path itself or a whole folder: "src/app" holds "src/app/x.h" but not
// "src/apple/x.h", because a slash is added before comparing.
bool holds(const QString& prefix, const QString& path)
{
    return path == prefix || path.startsWith(prefix.endsWith(u'/') ? prefix : prefix + u'/');
}

}  // namespace

LayerRules::LayerRules(QList<LayerDeclaration> layers) : m_layers(std::move(layers)) {}

// Reads one layer per line: a name and two lists parted by semicolons, with tabs between the
// three. A file that cannot be opened gives an empty list, just as an empty file does.
QList<LayerDeclaration> LayerRules::read(const QString& path)
{
    QList<LayerDeclaration> layers;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return layers;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(u'\t');
        // Empty fields count, so a layer whose last list is empty still needs its second tab;
        // without it the line has two fields and is skipped.
        if (fields.size() != 3)
            continue;
        layers.append({fields.at(0), fields.at(1).split(u';', Qt::SkipEmptyParts),
                       fields.at(2).split(u';', Qt::SkipEmptyParts)});
    }
    return layers;
}

// The pointer leads into m_layers and holds only as long as that list is unchanged; null means no
// such layer is declared.
const LayerDeclaration* LayerRules::declaration(const QString& name) const
{
    for (const LayerDeclaration& layer : m_layers) {
        if (layer.name == name)
            return &layer;
    }
    return nullptr;
}

// The longest prefix wins, so a layer at "src/a/b" takes its files from one at "src/a", whatever
// their order in the list. Of two equal prefixes the first declared wins, and a path under none
// gives an empty name.
QString LayerRules::layerOf(const QString& path) const
{
    QString best;
    qsizetype bestLength = -1;
    for (const LayerDeclaration& layer : m_layers) {
        for (const QString& prefix : layer.paths) {
            if (holds(prefix, path) && prefix.size() > bestLength) {
                best = layer.name;
                bestLength = prefix.size();
            }
        }
    }
    return best;
}

// Tells whether the order alone permits a dependency, apart from whether it is declared. Domain
// (1) may use core (0), but core may not use domain; a feature may use shared, since both are at
// 3.
bool LayerRules::orderAllows(const QString& from, const QString& to)
{
    if (from == to)
        return true;
    // Cloud stands beside core: it uses core and the domain, and only the host uses it.
    if (to == QLatin1String("cloud"))
        return from == QLatin1String("host");
    // Must come before the tiers: cloud is at 0 and domain at 1, so the comparison below would
    // refuse a use that is meant to be allowed.
    if (from == QLatin1String("cloud"))
        return to == QLatin1String("core") || to == QLatin1String("domain");
    const int fromTier = tierOf(from);
    const int toTier = tierOf(to);
    // Without this, an unknown name at -1 would count as lying below every layer, and any of them
    // could use it.
    if (fromTier < 0 || toTier < 0)
        return false;
    // Features may use each other where they declare it; declarationFaults() refuses cycles.
    return toTier < fromTier || (toTier == fromTier && fromTier == tierOf(QStringLiteral("shared")));
}

// The order of the tests decides the verdict: the view-model rule cannot be tolerated away, and
// tolerances come before the order because the includes they cover would fail it.
LayerRules::Judgement LayerRules::judge(const QString& file, const QString& header) const
{
    // Before any tolerance: a view-model takes its services from the set alone.
    if (isViewModelFile(file) && holds(QStringLiteral("src/app/app_context.h"), header))
        return {Verdict::Refused, QStringLiteral("a view-model takes its services from the service set, never the composition root")};
    const QString from = layerOf(file);
    const QString to = layerOf(header);
    // Files outside every declared layer are not judged, and a layer may include freely from
    // itself.
    if (from.isEmpty() || to.isEmpty() || from == to)
        return {Verdict::Allowed, QString()};
    for (const Tolerance& tolerance : tolerances()) {
        if ((tolerance.file.isEmpty() || holds(tolerance.file, file)) && holds(tolerance.header, header))
            return {Verdict::Tolerated, tolerance.why};
    }
    if (!orderAllows(from, to))
        return {Verdict::Refused, QStringLiteral("%1 may not include from %2, a layer above or beside it").arg(from, to)};
    // Being lower is not enough: the including layer must also name the other one, so each new
    // dependency shows up in the declarations.
    const LayerDeclaration* declared = declaration(from);
    if (!declared || !declared->depends.contains(to))
        return {Verdict::Refused, QStringLiteral("%1 does not name %2 among what it depends on").arg(from, to)};
    return {Verdict::Allowed, QString()};
}

// Lists tolerances that no include needs any longer, so they can be removed. It matches file and
// header the way judge() does, and counts an edge only if it crosses layers, since one within a
// layer needs no tolerance.
QStringList LayerRules::staleTolerances(const QList<IncludeEdge>& edges) const
{
    QStringList stale;
    for (const Tolerance& tolerance : tolerances()) {
        const bool used = std::any_of(edges.begin(), edges.end(), [&](const IncludeEdge& edge) {
            return (tolerance.file.isEmpty() || holds(tolerance.file, edge.file)) && holds(tolerance.header, edge.header)
                   && layerOf(edge.file) != layerOf(edge.header);
        });
        if (!used)
            stale.append(QStringLiteral("%1 -> %2").arg(tolerance.file, tolerance.header));
    }
    return stale;
}

// Checks the declarations alone, without looking at any source. A name outside the order, a
// dependency nobody declares, one the order forbids and a circle each add a line; an empty result
// means none was found.
QStringList LayerRules::declarationFaults() const
{
    QStringList faults;
    for (const LayerDeclaration& layer : m_layers) {
        if (tierOf(layer.name) < 0)
            faults.append(QStringLiteral("%1 is no layer of the order").arg(layer.name));
        for (const QString& dependency : layer.depends) {
            if (!declaration(dependency))
                faults.append(QStringLiteral("%1 depends on %2, which no folder declares").arg(layer.name, dependency));
            else if (!orderAllows(layer.name, dependency))
                faults.append(QStringLiteral("%1 may not depend on %2").arg(layer.name, dependency));
        }
    }
    // A cycle among the features: walk their declared dependencies depth first.
    QHash<QString, int> state;   // 1 on the walk's path, 2 done
    // The path is passed by value, so each branch extends its own copy. A std::function is used
    // because the lambda has to call itself.
    std::function<void(const QString&, QStringList)> walk = [&](const QString& name, QStringList path) {
        path.append(name);
        state.insert(name, 1);
        if (const LayerDeclaration* layer = declaration(name)) {
            for (const QString& next : layer->depends) {
                // A circle of permitted dependencies has to stay within one tier: they lead
                // downwards, except cloud's on domain, and domain may not use cloud in return.
                if (tierOf(next) != tierOf(name))
                    continue;
                // Meeting a name still on the path closes a circle. With path x, a, b and next a,
                // the lead-in x is cut off and the fault reads "a -> b -> a". A layer that names
                // itself is caught here too, as "a -> a".
                if (state.value(next) == 1)
                    faults.append(QStringLiteral("features depend on each other in a circle: %1 -> %2")
                                      .arg(path.mid(path.indexOf(next)).join(QStringLiteral(" -> ")), next));
                else if (state.value(next) == 0)
                    walk(next, path);
            }
        }
        // Done layers are not walked again, which keeps the walk short and stops a circle from
        // being reported anew from each layer that leads to it.
        state.insert(name, 2);
    };
    // Every layer has to be tried as a start, since a circle need not be reachable from the first.
    for (const LayerDeclaration& layer : m_layers) {
        if (state.value(layer.name) == 0)
            walk(layer.name, {});
    }
    return faults;
}

QList<IncludeEdge> includeEdges(const QString& root)
{
    // Only quoted includes are taken; those in angle brackets name system and library headers and
    // have no layer.
    static const QRegularExpression includeLine(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
    static const QSet<QString> srcFolders{"core", "domain", "models", "features", "shared", "app", "router", "l10n"};
    const QDir top(root);
    const QStringList includeFolders{QStringLiteral("src"), QStringLiteral("host"), QStringLiteral("host/plugins"),
                                     QStringLiteral("cloud")};
    QList<IncludeEdge> edges;
    const QStringList folders{QStringLiteral("src"), QStringLiteral("host"), QStringLiteral("cloud")};
    for (const SourceFile& file : sourceFiles(root, folders, {QStringLiteral("*.h"), QStringLiteral("*.cpp")})) {
        // The folder of the including file is searched first, as a compiler does for a quoted
        // include.
        const QString besideFolder = QFileInfo(file.path).path();
        int number = 0;
        for (const QString& line : file.text.split(u'\n')) {
            ++number;
            const QRegularExpressionMatch match = includeLine.match(line);
            if (!match.hasMatch())
                continue;
            const QString name = match.captured(1);
            QString found;
            for (const QString& base : QStringList{besideFolder} + includeFolders) {
                // Cleaning resolves "..", so "src/app/../core/x.h" becomes "src/core/x.h" and can
                // be compared with the layers' prefixes.
                const QString candidate = QDir::cleanPath(base + u'/' + name);
                if (QFileInfo::exists(top.filePath(candidate))) {
                    found = candidate;
                    break;
                }
            }
            // A header that is not on disk still gives an edge if its first folder is a known one
            // under src: "core/x.h" counts as "src/core/x.h". Any other unresolved name is
            // dropped, as it belongs to no layer.
            if (found.isEmpty() && srcFolders.contains(name.section(u'/', 0, 0)))
                found = QStringLiteral("src/") + name;
            if (!found.isEmpty())
                edges.append({file.path, found, number});
        }
    }
    return edges;
}

bool isViewModelFile(const QString& path)
{
    // Takes in everything under a feature's screens/ or widgets/ and under shared/widgets/, and
    // elsewhere in features, shared and app only names ending in _model. So "src/app/a_model.h"
    // matches and "src/app/a.h" does not.
    static const QRegularExpression viewModel(
        QStringLiteral(R"re(^src/(features/[^/]+/(screens|widgets)/.*\.(cpp|h)|shared/widgets/.*\.(cpp|h)|(features|shared|app)/.*_model\.(cpp|h))$)re"));
    return viewModel.match(path).hasMatch();
}

QStringList constructedServices(const QString& text)
{
    // A type named ...Service made on the heap, or declared by value (a local, a member, a
    // temporary); `Service::` (its statics) and references or pointers to one are not.
    static const QRegularExpression built(QStringLiteral(
        R"re(std::make_(unique|shared)<\s*(const\s+)?\w+Service\s*>|\bnew\s+\w+Service\b|)re"
        R"re((^|[^\w:<&*~])[A-Z]\w*Service\s*(\{|\()|(^|[^\w:<])(const\s+)?[A-Z]\w*Service\s+\w+\s*(;|=|\{|\())re"));
    QStringList found;
    int number = 0;
    bool inComment = false;
    for (QString line : text.split(u'\n')) {
        ++number;
        // Inside a block comment lines are dropped until the closing mark, and the code after that
        // mark is still examined.
        if (inComment) {
            const qsizetype end = line.indexOf(QLatin1String("*/"));
            if (end < 0)
                continue;
            line = line.mid(end + 2);
            inComment = false;
        }
        // Only a comment left open at the end of the line changes the state; the code before it is
        // kept for the match below.
        if (const qsizetype start = line.indexOf(QLatin1String("/*")); start >= 0 && line.indexOf(QLatin1String("*/"), start) < 0) {
            line = line.left(start);
            inComment = true;
        }
        line = line.section(QLatin1String("//"), 0, 0);
        if (line.trimmed().startsWith(u'#'))
            continue;
        if (built.match(line).hasMatch())
            found.append(QStringLiteral("%1: %2").arg(number).arg(line.trimmed()));
    }
    return found;
}

// Applies constructedServices() only to view-model files, since other code, such as the
// composition root, may build services. Each finding reads "path:line: text".
QStringList servicesBuiltInViewModels(const QString& root)
{
    QStringList found;
    for (const SourceFile& file : sourceFiles(root, {QStringLiteral("src")}, {QStringLiteral("*.h"), QStringLiteral("*.cpp")})) {
        if (!isViewModelFile(file.path))
            continue;
        for (const QString& line : constructedServices(file.text))
            found.append(file.path + u':' + line);
    }
    return found;

}
