/*
 * Writes a small Caffe classifier, as prototxt text plus a weights file, whose output is fixed by
 * colour codes in its input rather than learned. A 1x1 convolution takes the negated blue and
 * green channels, and global max pooling keeps the darkest code of each. The decoder from
 * BuildCodeDecoder turns those two codes into one-hot class and score-level units. A pair layer
 * then fires for the one (class, level) combination present, and a score layer passes that level's
 * score to its class. The layer names in the text and in the weights list must match, in the same
 * order.
 */
#include "CaffeClassifierWriter.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "CaffeWeightsWriter.h"
#include "CodeDecoder.h"
#include "StandInCodes.h"

namespace standin {

namespace {

// Only two of the three input channels are read; red gets zero weight in pick.
constexpr int kCodeChannels = 2;  // negated blue, negated green
constexpr int kBlue = 0;
constexpr int kGreen = 1;

CaffeWeightedLayer DenseBlobsLayer(const std::string& name, const DenseLayer& dense) {
    return {name,
            "InnerProduct",
            {{{dense.outputs, dense.inputs}, dense.weights}, {{dense.outputs}, dense.bias}}};
}

std::string DenseText(const std::string& name, const std::string& bottom, int outputs) {
    std::ostringstream text;
    text << "layer {\n  name: \"" << name << "\"\n  type: \"InnerProduct\"\n  bottom: \"" << bottom
         << "\"\n  top: \"" << name << "\"\n  inner_product_param { num_output: " << outputs << " }\n}\n";
    return text.str();
}

std::string ActivationText(const std::string& name, const std::string& type, const std::string& blob) {
    return "layer {\n  name: \"" + name + "\"\n  type: \"" + type + "\"\n  bottom: \"" + blob +
           "\"\n  top: \"" + blob + "\"\n}\n";
}

}  // namespace

bool WriteCaffeClassifier(const std::string& prototxtPath, const std::string& weightsPath,
                          const ClassifierSpec& model) {
    // Windows: one per class on the blue code, one per score level on the green code.
    std::vector<LevelWindow> windows;
    // Windows are ordered classes first, then levels, so decoder unit c is class c and unit
    // classes + l is level l. The pair layer's column indices depend on this order.
    for (int cls = 0; cls < model.classes; ++cls) windows.push_back({kBlue, ClassBlue(cls)});
    for (int level = 0; level < kScoreLevels; ++level) windows.push_back({kGreen, ScoreGreen(level)});
    // The pooled value is the negated pixel, so the decoder is given -scale as its factor and mean
    // times scale as each channel's offset.
    const std::vector<double> offsets{model.mean[0] * model.scale, model.mean[1] * model.scale};
    const CodeDecoder decoder = BuildCodeDecoder(kCodeChannels, windows, -model.scale, offsets);
    const int count = static_cast<int>(windows.size());

    // pick: 3 -> 2 channels, output c = -(input channel c).
    std::vector<float> pickWeights(kCodeChannels * 3, 0.0f);
    // Weights are laid out [output][input]: output 0 is -1 times blue (input 0), output 1 is -1
    // times green (input 1), and both biases stay zero.
    pickWeights[kBlue * 3 + 0] = -1.0f;
    pickWeights[kGreen * 3 + 1] = -1.0f;

    // pair (class k, level l) = ReLU(one-hot class k + one-hot level l - 1).
    const int pairs = model.classes * kScoreLevels;
    // With class 1 and level 2 both at 1, pair 1 * kScoreLevels + 2 gets 1 + 1 - 1 = 1 after ReLU,
    // while a pair with only one of its two units on gets 0.
    DenseLayer pair(count, pairs);
    DenseLayer score(pairs, model.classes);
    for (int cls = 0; cls < model.classes; ++cls) {
        for (int level = 0; level < kScoreLevels; ++level) {
            const int p = cls * kScoreLevels + level;
            pair.At(p, cls) = 1.0f;
            pair.At(p, model.classes + level) = 1.0f;
            pair.bias[static_cast<size_t>(p)] = -1.0f;
            // Each score output sums its class's pairs, weighted by each level's score. With a
            // single pair on, the winning class gets exactly that level's score and every other
            // class gets 0.
            score.At(cls, p) = kScores[static_cast<size_t>(level)];
        }
    }

    std::ostringstream text;
    // The input shape fixes one 3-channel image of the model's height and width.
    text << "name: \"StandInClassifier\"\ninput: \"data\"\ninput_shape { dim: 1 dim: 3 dim: " << model.height
         << " dim: " << model.width << " }\n";
    text << "layer {\n  name: \"pick\"\n  type: \"Convolution\"\n  bottom: \"data\"\n  top: \"pick\"\n"
            "  convolution_param { num_output: 2 kernel_size: 1 }\n}\n";
    text << "layer {\n  name: \"darkest\"\n  type: \"Pooling\"\n  bottom: \"pick\"\n  top: \"darkest\"\n"
            "  pooling_param { pool: MAX global_pooling: true }\n}\n";
    // The activation layers work in place on their bottom blob and carry no weights, so only the
    // five weighted layers appear in the layers list.
    text << DenseText("distance", "darkest", decoder.distance.outputs)
         << ActivationText("distance_relu", "ReLU", "distance") << DenseText("window", "distance", count)
         << ActivationText("window_clip", "ReLU6", "window") << DenseText("unit", "window", count)
         << DenseText("pair", "unit", pairs) << ActivationText("pair_relu", "ReLU", "pair")
         << DenseText("score", "pair", model.classes);

    // Blob shapes follow Caffe: convolution weights are outputs x inputs x 1 x 1, inner-product
    // weights are outputs x inputs, and biases hold one value per output.
    const std::vector<CaffeWeightedLayer> layers{
        {"pick",
         "Convolution",
         {{{kCodeChannels, 3, 1, 1}, pickWeights},
          {{kCodeChannels}, std::vector<float>(kCodeChannels, 0.0f)}}},
        DenseBlobsLayer("distance", decoder.distance),
        DenseBlobsLayer("window", decoder.window),
        DenseBlobsLayer("unit", decoder.unit),
        DenseBlobsLayer("pair", pair),
        DenseBlobsLayer("score", score)};

    // The text is written, and the stream's state read, before the weights are written. The result
    // is true only when both files were written.
    std::ofstream prototxt(prototxtPath, std::ios::binary | std::ios::trunc);
    prototxt << text.str();
    const bool wroteText = static_cast<bool>(prototxt);
    return WriteCaffeWeights(weightsPath, "StandInClassifier", layers) && wroteText;
}

}  // namespace standin
