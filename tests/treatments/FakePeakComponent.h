#pragma once
// A peak-search component that answers from a script: the peaks it reports, and a background on
// a grid of its own. It records what it was handed last.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/DocumentRecords.h"
#include "engines/PeakSearchDLLWrapper.h"
#include "engines/PeakSearchEngine.h"

namespace qv::test {

class ScriptedPeakComponent : public CPeakSearch {
public:
    std::vector<TPeaksInfo> peaks;
    double backgroundStart = 0, backgroundStep = 1;
    std::vector<double> background;
    // What the last search was handed.
    bool useBackground = false;
    bool noKAlpha2 = false;
    float significance = 0;
    double maxBaseWidth = 0;
    std::int32_t locationType = -1;
    std::vector<double> counts;
    std::vector<double> suppliedBackground;
    int searches = 0;

    void SetMinSignificance(float v) override { significance = v; }
    void SetMinTipWidth(double) override {}
    void SetMaxTipWidth(double) override {}
    void SetMinBaseWidth(double) override {}
    void SetMaxBaseWidth(double v) override { maxBaseWidth = v; }
    void SetPeakLocationType(std::int32_t v) override { locationType = v; }
    void SetScanDescription(double&, double&, double&, float&, float&, std::int32_t& n) override {
        counts.assign(static_cast<std::size_t>(n), 0);
        suppliedBackground.clear();
    }
    void SetUseBackground(bool v) override { useBackground = v; }
    void SetNoKAlpha2(bool v) override { noKAlpha2 = v; }
    void SetIntensity(std::int32_t& i, double c) override { counts.at(static_cast<std::size_t>(i)) = c; }
    void SetBackgroundIntensity(std::int32_t&, double c) override { suppliedBackground.push_back(c); }
    void GetBackgroundDescription(double& s, double& e, double& st, float& mx, float& mn, std::int32_t& n) override {
        s = backgroundStart;
        st = backgroundStep;
        e = backgroundStart + backgroundStep * static_cast<double>(background.size());
        mx = mn = 0;
        n = static_cast<std::int32_t>(background.size());
    }
    void ExecuteSearch() override { ++searches; }
    void GetPeak(std::int32_t& k, std::int32_t& first, float& h, float& s, float& x, double& t) override {
        const TPeaksInfo& p = peaks.at(static_cast<std::size_t>(k - 1));
        first = p.FirstValue, h = p.Height, s = p.Significance, x = p.Position, t = p.TipWidth;
    }
    void GetPeakCount(std::int32_t& n) override { n = static_cast<std::int32_t>(peaks.size()); }
    void GetBackgroundIntensity(std::int32_t& i, double& v) override { v = background.at(static_cast<std::size_t>(i)); }
};

// A wrapper around a scripted component; the component stays reachable.
struct ScriptedWrapper {
    ScriptedWrapper() {
        auto fake = std::make_unique<ScriptedPeakComponent>();
        component = fake.get();
        wrapper = std::make_unique<TPeakSearchDLLWrapper>(std::move(fake));
    }
    ScriptedPeakComponent* component = nullptr;
    std::unique_ptr<TPeakSearchDLLWrapper> wrapper;
};

}  // namespace qv::test
