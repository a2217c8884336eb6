// Prints the recognisers' answers on one steered page, for tests that run this program from a
// folder with a partial model tree (the models are looked up beside the running program).
//
// Output, one line: ocr=<0|1> type=<int> rotation=<int> stamp=<0|1>:<count> body=<x,y,w,h>
// lazy=<loads>

#include <opencv2/imgproc.hpp>

#include <iostream>
#include <string>
#include <vector>

#include "Algorithm.h"
#include "StandInCodes.h"
#include "recognition/OcrWordReader.h"

int main() {
    const bool loaded = RecognitionContext::Exists();
    // Class 2 at score 0.9 for the classifiers; scenario 2 for the detectors.
    cv::Mat page(400, 300, CV_8UC3, cv::Scalar::all(255));
    cv::rectangle(page, cv::Rect(100, 150, 60, 60),
                  cv::Scalar(standin::ClassBlue(2), standin::ScoreGreen(standin::ScoreLevel(0.9f)), 0),
                  cv::FILLED);

    cv::Mat word(80, 120, CV_8UC1, cv::Scalar(255));
    cv::putText(word, "7", cv::Point(30, 65), cv::FONT_HERSHEY_SIMPLEX, 2.0, cv::Scalar(0), 5, cv::LINE_8);
    std::string text;
    int confidence = 0;
    const bool ocr = algorithm::ReadSingleWord(word, text, confidence);

    const int type = CImageRecognizeTool::RecognizeImageType(page);
    const int rotation = CImageRecognizeTool::RecognizeTextRotation(page);
    std::vector<cv::Mat> stamps;
    const bool stamp = CImageRecognizeTool::RecognizeStamp(page, stamps);
    const cv::Rect body = CImageRecognizeTool::RecognizeMainBody(page);
    std::cout << "loaded=" << loaded << " ocr=" << ocr << " type=" << type << " rotation=" << rotation
              << " stamp=" << stamp << ":" << stamps.size() << " body=" << body.x << "," << body.y << ","
              << body.width << "," << body.height
              << " lazy=" << RecognitionContext::Instance().LazyLoadCount() << std::endl;
    return 0;
}
