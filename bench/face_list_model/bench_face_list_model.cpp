// The face list model of the recognition page at scale: N faces are set,
// checked all at once from the header, every row's roles are read, then the
// rows are unchecked one by one; a QStandardItemModel with the same
// checkable rows goes through the same steps in the same run. The figure is
// the ratio of the two times (median of the rounds), for 1,000 and N faces:
// the goal is under 3 and about the same for both sizes. With --scale S the
// large size is S times N (scripts/bench.sh adds a run at 16 times, 160,000
// faces), and the model's time per face at the large size is a work line.
//
//   bench_face_list_model [--faces N] [--rounds R] [--scale S]
#include "BenchFrames.h"
#include "KvFaceConfigModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QStandardItemModel>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr double kGoal = 3.0;

QList<QJsonObject> makeFaces(int count)
{
    QList<QJsonObject> faces;
    faces.reserve(count);
    for (int i = 0; i < count; ++i)
        faces << QJsonObject{{QStringLiteral("Name"), QStringLiteral("face %1").arg(i)},
                             {QStringLiteral("IdCode"), QStringLiteral("ID%1").arg(i * 7919 % 100000)},
                             {QStringLiteral("Phone"), QStringLiteral("555-%1").arg(i)}};
    return faces;
}

// Reads every role a view asks for; the sum keeps the reads alive.
long long readAll(const QAbstractItemModel &model, int checkRole)
{
    long long sum = 0;
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c) {
            const QModelIndex index = model.index(r, c);
            sum += model.data(index).toString().size();
            sum += model.data(index, Qt::TextAlignmentRole).toInt();
            sum += model.data(index, checkRole).toInt();
        }
    }
    return sum;
}

// The model's processor time of the last runOurs.
double g_oursCpu = 0;

qint64 runOurs(const QList<QJsonObject> &faces, long long &sum)
{
    const kvbench::ThreadClock cpu;
    QElapsedTimer t;
    t.start();
    KvFaceConfigModel model;
    model.setInfo(faces);
    model.headerViewStateToTable(2);
    sum += readAll(model, KvFaceConfigModel::kCheckRole);
    for (int r = 0; r < model.rowCount(); ++r)
        model.setData(model.index(r, 0), 0, KvFaceConfigModel::kCheckRole);
    sum += model.getChkLs().size();
    g_oursCpu = cpu.seconds();
    return t.nsecsElapsed();
}

qint64 runReference(const QList<QJsonObject> &faces, long long &sum)
{
    QElapsedTimer t;
    t.start();
    QStandardItemModel model(0, 5);
    for (const QJsonObject &face : faces) {
        QList<QStandardItem *> row;
        auto *check = new QStandardItem;
        check->setCheckable(true);
        row << check << new QStandardItem(face.value(QStringLiteral("Name")).toString())
            << new QStandardItem(face.value(QStringLiteral("IdCode")).toString())
            << new QStandardItem(face.value(QStringLiteral("Phone")).toString()) << new QStandardItem;
        model.appendRow(row);
    }
    for (int r = 0; r < model.rowCount(); ++r)
        model.item(r, 0)->setCheckState(Qt::Checked);
    sum += readAll(model, Qt::CheckStateRole);
    for (int r = 0; r < model.rowCount(); ++r)
        model.setData(model.index(r, 0), Qt::Unchecked, Qt::CheckStateRole);
    return t.nsecsElapsed();
}

// The median ratio of the rounds; the median time of the model in seconds in *ours.
double medianRatio(int count, int rounds, long long &sum, double *oursSeconds = nullptr)
{
    const QList<QJsonObject> faces = makeFaces(count);
    std::vector<double> ratios, times;
    for (int i = 0; i < rounds; ++i) {
        const qint64 ours = runOurs(faces, sum);
        const qint64 reference = runReference(faces, sum);
        ratios.push_back(double(ours) / double(std::max<qint64>(reference, 1)));
        times.push_back(g_oursCpu);
        std::printf("  %6d faces: model %8.2f ms, reference %8.2f ms\n", count, ours / 1e6, reference / 1e6);
    }
    if (oursSeconds)
        *oursSeconds = kvbench::medianOf(times);
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kvbench::warnIfUnoptimised("bench_face_list_model");
    int faces = 10000;
    int rounds = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--faces"))
            faces = std::max(1000, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--scale"))
            ++i;
    }
    const int scale = kvbench::workScale(argc, argv);
    faces *= scale;
    long long sum = 0;
    // The 1,000 faces are the same work at every scale: measured in the 1x run only.
    const double small = scale == 1 ? medianRatio(1000, rounds, sum) : 0;
    double seconds = 0;
    const double large = medianRatio(faces, rounds, sum, &seconds);
    kvbench::printWork("face_list_model set, check, read and uncheck, per face", scale, faces, seconds);
    std::printf("face list model / QStandardItemModel: %.2f at 1000 faces, %.2f at %d faces (goal under %.1f)%s\n",
                small, large, faces, kGoal, sum == 0 ? " (no reads?)" : "");
    const std::string goal = kvbench::format("< %.0f", kGoal);
    bool met = scale != 1 || kvbench::printJudged("face_list_model 1000 faces vs QStandardItemModel",
                                                  "model / reference time", small, goal);
    met = kvbench::printJudged(kvbench::format("face_list_model %d faces vs QStandardItemModel", faces),
                               "model / reference time", large, goal) &&
          met;
    return met && sum != 0 ? 0 : 3;
}
