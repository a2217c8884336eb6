// A network and its lock. OpenCV's dnn::Net keeps per-run state (inputs, intermediate blobs), so
// one net never runs two inferences at once; the lock covers the input handover, the forward
// pass and the copy of the output.

#include "recognition/NetHolder.h"

bool NetHolder::Load(const std::string& weightsPath, const std::string& descriptionPath) {
    cv::dnn::Net loaded;
    try {
        loaded = cv::dnn::readNet(weightsPath, descriptionPath);
    } catch (...) {
        loaded = cv::dnn::Net();
    }
    std::lock_guard<std::mutex> guard(lock_);
    net_ = loaded;
    return !net_.empty();
}

bool NetHolder::IsEmpty() const {
    std::lock_guard<std::mutex> guard(lock_);
    return net_.empty();
}

cv::Mat NetHolder::Forward(const cv::Mat& blob) {
    std::lock_guard<std::mutex> guard(lock_);
    if (net_.empty()) return cv::Mat();
    try {
        net_.setInput(blob);
        return net_.forward().clone();
    } catch (...) {
        return cv::Mat();
    }
}
