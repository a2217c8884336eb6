// Noise by document kind: picks the strategy for the page's kind and keeps its findings.

#include "denoise/CImageAlgorithmFindNoise.h"

#include <utility>

#include "denoise/CDocDenoise.h"
#include "denoise/CDrawingSheetDenoise.h"
#include "denoise/CLicenceDenoise.h"
#include "denoise/COtherDenoise.h"
#include "denoise/CTableDenoise.h"
#include "internal/InputCheck.h"
#include "internal/PageScale.h"

namespace {

std::map<Denoise_Type, std::unique_ptr<IDenoise>> MakeStrategies() {
    std::map<Denoise_Type, std::unique_ptr<IDenoise>> table;
    table[DENOISE_DOCUMENT] = std::make_unique<CDocDenoise>();
    table[DENOISE_TABLE] = std::make_unique<CTableDenoise>();
    table[DENOISE_LICENCE] = std::make_unique<CLicenceDenoise>();
    table[DENOISE_DRAWING_SHEET] = std::make_unique<CDrawingSheetDenoise>();
    table[DENOISE_OTHER] = std::make_unique<COtherDenoise>();
    return table;
}

}  // namespace

CImageAlgorithmFindNoise::CImageAlgorithmFindNoise(int sideA, int sideB)
    : strategies(MakeStrategies()),
      scale(algorithm::PageScaleFromSides(sideA, sideB, algorithm::SideFactorChoice::NearerToOne)) {}

CImageAlgorithmFindNoise::~CImageAlgorithmFindNoise() = default;

CImageAlgorithmFindNoise::CImageAlgorithmFindNoise(const CImageAlgorithmFindNoise& other)
    : strategies(MakeStrategies()), noiseRegions(other.noiseRegions), scale(other.scale) {}

CImageAlgorithmFindNoise& CImageAlgorithmFindNoise::operator=(const CImageAlgorithmFindNoise& other) {
    if (this != &other) {
        strategies = MakeStrategies();
        noiseRegions = other.noiseRegions;
        scale = other.scale;
    }
    return *this;
}

bool CImageAlgorithmFindNoise::Excute(cv::Mat& image, cv::Rect& excluded, Denoise_Type type) {
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) == algorithm::InputFit::Empty) return false;
    const auto found = strategies.find(type);
    if (found == strategies.end() || !found->second) return false;
    IDenoise& strategy = *found->second;
    // A failing strategy must not take the host down: its error is caught, the findings of the
    // previous run stay and the run answers false, as it does when the strategy could not look.
    try {
        strategy.SetExcludedRegion(excluded);
        std::vector<cv::Rect> findings = strategy.Denoise(image, scale);
        if (!strategy.Succeeded()) return false;
        noiseRegions = std::move(findings);
    } catch (...) {
        return false;
    }
    return true;
}

std::vector<cv::Rect> CImageAlgorithmFindNoise::GetNoiseRegions() const { return noiseRegions; }
