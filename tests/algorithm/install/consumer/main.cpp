// Uses the installed library through its umbrella header: an empty page must be refused.

#include <Algorithm.h>

int main() {
    cv::Mat empty;

    CImageAlgorithmDeskew deskew;
    if (deskew.Excute(empty)) return 1;
    if (deskew.GetSkewAngle() != 0.0f) return 2;

    CImageAlgorithmFindNoise noise(2480, 3508);
    cv::Rect excluded;
    if (noise.Excute(empty, excluded, DENOISE_DOCUMENT)) return 3;
    if (!noise.GetNoiseRegions().empty()) return 4;

    return 0;
}
