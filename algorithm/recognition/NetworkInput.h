#pragma once

// How images go into the recognition networks and how their answers are read.
//
// Every network is fed the same way: an 8-bit BGR image (grey expanded to three channels) becomes
// a 4-dimensional float blob with the network's size, value scale and mean; the holder runs it
// under its lock; the answer is read outside the lock.

#include <opencv2/core.hpp>

#include <vector>

namespace algorithm {

// Blob parameters of one network.
struct BlobSpec {
    cv::Size size;     // width x height of the blob
    double scale;      // multiplies each sample after the mean is subtracted
    cv::Scalar mean;   // per channel, in blob channel order
    bool swapRedBlue;  // blob channels red, green, blue instead of the stored blue, green, red
    bool centreCrop;   // resize keeping the aspect ratio, then cut the centre
};

// Three-channel BGR view or copy of an 8-bit image: grey is expanded, BGRA loses its alpha,
// BGR is returned as it is (shared pixels). Other images are returned unchanged and make the
// blob step fail, which the recognisers answer with their neutral result.
cv::Mat AsBgr(const cv::Mat& image);

// Blob of an image for a network (the image is expanded to BGR first).
cv::Mat MakeBlob(const cv::Mat& image, const BlobSpec& input);

// Best class of a classifier answer: the output read as one row of scores.
struct ClassScore {
    int classIndex = -1;  // -1 for an empty answer
    float score = 0.0f;
};
ClassScore BestClass(const cv::Mat& scores);

// One row of a detector answer (1 x 1 x N x 7: image id, class id, score, left, top, right,
// bottom, the box as fractions of the input's width and height).
struct DetectionRow {
    int classId;  // truncated towards zero
    float score;
    float left;
    float top;
    float right;
    float bottom;
};
std::vector<DetectionRow> ReadDetectionRows(const cv::Mat& detections);

}  // namespace algorithm
