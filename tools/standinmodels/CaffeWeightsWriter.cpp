/*
 * Encodes the weighted layers into one NetParameter message and writes it as the .caffemodel file.
 * Each layer becomes a nested message of name, type and blobs. Each blob becomes a nested shape
 * message followed by its packed float data. The messages are built inside out with separate
 * ProtoWriter instances, because a length-delimited field needs its finished body.
 */
#include "CaffeWeightsWriter.h"

#include <fstream>

#include "ProtoWriter.h"

namespace standin {

namespace {

// Field numbers of Caffe's NetParameter, LayerParameter, BlobProto and BlobShape.
constexpr int kNetName = 1;
constexpr int kNetLayer = 100;
constexpr int kLayerName = 1;
constexpr int kLayerType = 2;
constexpr int kLayerBlobs = 7;
constexpr int kBlobData = 5;
constexpr int kBlobShape = 7;
constexpr int kShapeDim = 1;

}  // namespace

bool WriteCaffeWeights(const std::string& path, const std::string& netName,
                       const std::vector<CaffeWeightedLayer>& layers) {
    ProtoWriter net;
    net.Bytes(kNetName, netName);
    for (const CaffeWeightedLayer& layer : layers) {
        ProtoWriter out;
        out.Bytes(kLayerName, layer.name);
        out.Bytes(kLayerType, layer.type);
        for (const CaffeBlob& blob : layer.blobs) {
            ProtoWriter dims;
            dims.PackedVarints(kShapeDim, blob.shape);
            ProtoWriter proto;
            proto.Message(kBlobShape, dims);
            proto.PackedFloats(kBlobData, blob.data);
            out.Message(kLayerBlobs, proto);
        }
        net.Message(kNetLayer, out);
    }
    // trunc replaces any earlier file; a failed open or write leaves the stream failed, and the
    // return value reports that.
    std::ofstream weights(path, std::ios::binary | std::ios::trunc);
    weights << net.Data();
    return static_cast<bool>(weights);
}

}  // namespace standin
