// The OCR engine of the recognition context: one Tesseract instance behind a lock.
//
// Tesseract keeps the image, the page layout and the results of the last recognition inside the
// instance, so every call holds the lock from the image handover to the copy of the text.

#include "recognition/OcrEngine.h"

#include <dlfcn.h>
#include <tesseract/baseapi.h>

#include <clocale>

#include "internal/GreyConversion.h"
#include "internal/ImageChecks.h"

namespace {

constexpr const char* kLanguage = "eng";
// Where the engine writes its diagnostics (failed initialisation, "empty page" notes).
constexpr const char* kDiagnosticsSink = "/dev/null";

// Lets the OpenMP runtime give the engine fewer threads than it asks for while this thread
// recognises, and restores the thread's setting afterwards.
//
// The engine's recogniser asks for a fixed team of threads in many short parallel sections. On a
// busy machine (pages recognised on every core, parallel builds) each section waits for all of its
// threads to be scheduled, and one word takes seconds instead of milliseconds (measured: 3.6 s
// for a 1 x 1 crop at a load of 20 on 8 cores, 2.5 ms with dynamic adjustment). With dynamic
// adjustment the runtime sizes each team by the free cores. The functions are looked up at run
// time: an engine built without OpenMP needs nothing.
class DynamicOpenMpTeams {
public:
    DynamicOpenMpTeams() {
        if (Functions().set == nullptr || Functions().get == nullptr) return;
        saved_ = Functions().get();
        Functions().set(1);
        active_ = true;
    }
    ~DynamicOpenMpTeams() {
        if (active_) Functions().set(saved_);
    }
    DynamicOpenMpTeams(const DynamicOpenMpTeams&) = delete;
    DynamicOpenMpTeams& operator=(const DynamicOpenMpTeams&) = delete;

private:
    struct Api {
        void (*set)(int) = nullptr;
        int (*get)() = nullptr;
    };
    static const Api& Functions() {
        static const Api api = [] {
            Api found;
            found.set = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "omp_set_dynamic"));
            found.get = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_dynamic"));
            return found;
        }();
        return api;
    }

    int saved_ = 0;
    bool active_ = false;
};

}  // namespace

OcrEngine::OcrEngine() = default;

OcrEngine::~OcrEngine() {
    if (api_) api_->End();
}

void OcrEngine::Initialise(const std::string& dataDirectory) {
    std::lock_guard<std::mutex> guard(lock_);
    ready_ = false;
    try {
        std::setlocale(LC_ALL, "C");
        std::setlocale(LC_CTYPE, "C");
        std::setlocale(LC_NUMERIC, "C");
        api_ = std::make_unique<tesseract::TessBaseAPI>();
        api_->SetVariable("debug_file", kDiagnosticsSink);
        // An empty data path would make the engine fall back to the system's language data;
        // the data must come from the program's own tree, so no folder means no engine.
        if (dataDirectory.empty()) return;
        ready_ = api_->Init(dataDirectory.c_str(), kLanguage, tesseract::OEM_DEFAULT) == 0;
    } catch (...) {
        ready_ = false;
    }
}

bool OcrEngine::IsReady() const {
    std::lock_guard<std::mutex> guard(lock_);
    return ready_;
}

bool OcrEngine::ReadSingleWord(const cv::Mat& image, std::string& text, int& confidence) {
    if (algorithm::IsEmptyImage(image) || image.dims != 2) return false;
    if (image.depth() != CV_8U) return false;
    cv::Mat grey;
    try {
        // The engine copies the pixels it is given, so a grey image is handed over as it is.
        if (!algorithm::MakeBlueFirstGrey(image, grey)) return false;
    } catch (...) {
        return false;
    }

    std::lock_guard<std::mutex> guard(lock_);
    if (!ready_) return false;
    try {
        api_->SetImage(grey.data, grey.cols, grey.rows, 1, static_cast<int>(grey.step[0]));
        api_->SetPageSegMode(tesseract::PSM_SINGLE_WORD);
        const DynamicOpenMpTeams teams;
        if (api_->Recognize(nullptr) != 0) {
            api_->Clear();
            return false;
        }
        std::unique_ptr<char[]> utf8(api_->GetUTF8Text());
        const int meanConfidence = api_->MeanTextConf();
        api_->Clear();
        text = utf8 ? std::string(utf8.get()) : std::string();
        confidence = meanConfidence;
        return true;
    } catch (...) {
        api_->Clear();
        return false;
    }
}
