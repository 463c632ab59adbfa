#pragma once
// The rounds of a ratio benchmark: the program's side and its bare twin run by turns (which goes
// first changes every round), so that both meet the machine in the same state. Each round gives
// one ratio; their median is the figure to go by on a machine whose speed changes between runs.
//
//     benchsupport::PairedRounds rounds;
//     for (int round = 0; round < benchsupport::roundsWanted(); ++round) {
//         double layer = 0, bare = 0;
//         if (rounds.layerFirst()) layer = ...;
//         bare = ...;
//         if (!rounds.layerFirst()) layer = ...;
//         rounds.add(layer, bare);
//     }
//     std::printf("... ratio %.2fx (median; %.2fx-%.2fx)\n", rounds.median(), rounds.lowest(),
//     rounds.highest());

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace benchsupport {

// The rounds a ratio benchmark runs: FQ_BENCH_ROUNDS, or fallback unless set.
inline int roundsWanted(int fallback = 5)
{
    return qEnvironmentVariableIsSet("FQ_BENCH_ROUNDS")
               ? std::max(1, qEnvironmentVariableIntValue("FQ_BENCH_ROUNDS"))
               : fallback;
}

// The sizes a benchmark of sizes runs, in thousands of observations: FQ_BENCH_SIZES (a list such
// as "200,1000"), or 200 and 1,000 unless set.
inline std::vector<int> sizesWanted()
{
    std::vector<int> list;
    for (const QString& part : qEnvironmentVariable("FQ_BENCH_SIZES").split(QLatin1Char(',')))
        if (part.trimmed().toInt() > 0)
            list.push_back(part.trimmed().toInt());
    if (list.empty())
        list = {200, 1000};
    return list;
}

class PairedRounds {
public:
    struct Range {
        double low = 0;
        double high = 0;
    };

    // Whether the program's side goes first in the next round.
    bool layerFirst() const { return m_ratios.size() % 2 == 0; }
    // The seconds of one round: the program's side and its bare twin.
    void add(double layer, double bare)
    {
        m_layers.push_back(layer);
        m_bares.push_back(bare);
        m_ratios.push_back(layer / bare);
    }
    std::size_t size() const { return m_ratios.size(); }
    // The rounds' ratios (layer over bare): their median (of an even number of rounds, the mean of
    // the middle two), lowest and highest. Rounds must have run.
    double median() const
    {
        const std::vector<double> v = sorted();
        const std::size_t middle = v.size() / 2;
        return v.size() % 2 == 1 ? v[middle] : (v[middle - 1] + v[middle]) / 2;
    }
    double lowest() const { return *std::min_element(m_ratios.begin(), m_ratios.end()); }
    double highest() const { return *std::max_element(m_ratios.begin(), m_ratios.end()); }
    // The seconds of each side, fastest and slowest.
    Range layers() const { return rangeOf(m_layers); }
    Range bares() const { return rangeOf(m_bares); }

private:
    std::vector<double> sorted() const
    {
        std::vector<double> v = m_ratios;
        std::sort(v.begin(), v.end());
        return v;
    }
    static Range rangeOf(const std::vector<double>& v)
    {
        const auto [low, high] = std::minmax_element(v.begin(), v.end());
        return {*low, *high};
    }

    std::vector<double> m_layers, m_bares, m_ratios;
};

} // namespace benchsupport
