// A level of 10,000 sources: filling the list and its suggestion source, and one suggestion pass,
// each against a plain baseline of the same run.
#include "ratioreporter.h"

#include "screens/sourcelistmodel.h"
#include "search/qorautocomplete.h"
#include "search/trtoen.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

static QJsonArray level()
{
    static const QJsonArray nodes = [] {
        const QStringList words{
            QStringLiteral("Çözümlü"), QStringLiteral("Sorular"),  QStringLiteral("Fizik"),
            QStringLiteral("Kimya"),   QStringLiteral("İŞLEM"),    QStringLiteral("Geometri"),
            QStringLiteral("Türkçe"),  QStringLiteral("Öğretmen"), QStringLiteral("Sınav")};
        QJsonArray out;
        for (int i = 0; i < 10000; ++i) {
            const QString nm = words.at(i % words.size()) + QLatin1Char(' ') +
                               words.at((i / 7) % words.size()) + QStringLiteral(" Kitabı ") +
                               QString::number(i);
            out.append(QJsonObject{{QStringLiteral("id"), i},
                                   {QStringLiteral("nm"), nm},
                                   {QStringLiteral("parent"), QStringLiteral("true")},
                                   {QStringLiteral("cover"), QStringLiteral("http://h/c%1.png").arg(i)},
                                   {QStringLiteral("cover_filesize"), 2048}});
        }
        return out;
    }();
    return nodes;
}

// Baseline: only taking the names out of the reply.
static void BM_CopyNames(benchmark::State &state)
{
    const QJsonArray nodes = level();
    for (auto _ : state) {
        QStringList names;
        names.reserve(nodes.size());
        for (const QJsonValue &v : nodes)
            names.append(v.toObject().value(QLatin1String("nm")).toString());
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(BM_CopyNames)->Unit(benchmark::kMillisecond);

// The list filled and made searchable (goal: under 50 ms).
static void BM_FillLevel(benchmark::State &state)
{
    const QJsonArray nodes = level();
    SourceListModel model;
    QORAutoComplete field;
    for (auto _ : state) {
        model.setNodes(nodes);
        field.setSource(model.names());
    }
}
BENCHMARK(BM_FillLevel)->Unit(benchmark::kMillisecond);

// Baseline: a pass that folds every candidate again, as the match rule reads.
static void BM_SuggestFoldingEachPass(benchmark::State &state)
{
    const QStringList names = [] {
        SourceListModel m;
        m.setNodes(level());
        return m.names();
    }();
    const QString typed = QStringLiteral("cozum");
    for (auto _ : state) {
        int hits = 0;
        for (const QString &n : names)
            hits += searchMatch(n, typed) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_SuggestFoldingEachPass)->Unit(benchmark::kMillisecond);

// One suggestion pass of the field over its folded source (goal: under 5 ms).
static void BM_SuggestionPass(benchmark::State &state)
{
    SourceListModel model;
    model.setNodes(level());
    QORAutoComplete field;
    field.setSource(model.names());
    const QString typed = QStringLiteral("cozum");
    for (auto _ : state)
        benchmark::DoNotOptimize(field.match(typed));
}
BENCHMARK(BM_SuggestionPass)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(
        {{"BM_FillLevel", "BM_CopyNames"}, {"BM_SuggestionPass", "BM_SuggestFoldingEachPass"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
