// The model tree is looked up below the running program's folder (not the library's): a program
// copied into a folder with part of the tree finds exactly that part, the library still loads,
// and each recogniser whose files are missing answers its neutral result while the others work.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Folders of the model tree, relative to the program folder.
const char* const kModelFolders[] = {"PluginsConfig/AdvancedPlugin/CaffeModel",
                                     "PluginsConfig/AdvancedPlugin/CaffeType",
                                     "PluginsConfig/AdvancedPlugin/SSD",
                                     "PluginsConfig/OCRPlugin/tessdata",
                                     "system/SSDMainBody",
                                     "system/SSDHandWritten",
                                     "system/MobieNetRotate"};

class ProgramFolder {
public:
    // A fresh folder holding a copy of the probe program and links to every model folder of the
    // build except the omitted ones.
    explicit ProgramFolder(const std::set<std::string>& omitted) {
        char pattern[] = "/tmp/recognition-tree-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) return;
        root_ = made;
        fs::copy_file(RECOGNITION_PROBE_PATH, root_ / "probe");
        for (const char* folder : kModelFolders) {
            if (omitted.count(folder) != 0) continue;
            const fs::path link = root_ / folder;
            fs::create_directories(link.parent_path());
            fs::create_directory_symlink(fs::path(MODEL_TREE_ROOT) / folder, link);
        }
    }
    ~ProgramFolder() {
        std::error_code ignored;
        if (!root_.empty()) fs::remove_all(root_, ignored);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // Runs the probe and returns its answers by key; empty when it did not run to its end.
    std::map<std::string, std::string> RunProbe() const {
        std::map<std::string, std::string> answers;
        const std::string command = (root_ / "probe").string() + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return answers;
        std::string output;
        std::array<char, 512> buffer{};
        while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr)
            output += buffer.data();
        const int status = pclose(pipe);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return answers;
        // Everything the program and the library wrote, standard error included: one line.
        answers["lines"] = std::to_string(std::count(output.begin(), output.end(), '\n'));
        size_t start = 0;
        while (start < output.size()) {
            size_t end = output.find_first_of(" \n", start);
            if (end == std::string::npos) end = output.size();
            const std::string item = output.substr(start, end - start);
            const size_t equals = item.find('=');
            if (equals != std::string::npos) answers[item.substr(0, equals)] = item.substr(equals + 1);
            start = end + 1;
        }
        return answers;
    }

    bool ok() const { return !root_.empty(); }

private:
    fs::path root_;
};

// The steered probe page with every model present: class 2 for both classifiers, the stamp
// detector's right-edge scenario (one stamp) and a main body from the main-body scenario 2.
TEST(RecognitionModelTree, CompleteTreeBesideTheProgramIsFound) {
    ProgramFolder folder({});
    ASSERT_TRUE(folder.ok());
    const auto answers = folder.RunProbe();
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.at("loaded"), "1");
    EXPECT_EQ(answers.at("ocr"), "1");
    EXPECT_EQ(answers.at("type"), "2");
    EXPECT_EQ(answers.at("rotation"), "2");
    EXPECT_EQ(answers.at("stamp"), "1:1");
    EXPECT_NE(answers.at("body"), "0,0,0,0");
    EXPECT_EQ(answers.at("lazy"), "1");  // the rotation classifier; handwriting was never asked for
}

TEST(RecognitionModelTree, MissingMainBodyFolderGivesTheEmptyBodyAndNothingElseChanges) {
    ProgramFolder folder({"system/SSDMainBody"});
    ASSERT_TRUE(folder.ok());
    const auto answers = folder.RunProbe();
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.at("loaded"), "1");
    EXPECT_EQ(answers.at("body"), "0,0,0,0");
    EXPECT_EQ(answers.at("ocr"), "1");
    EXPECT_EQ(answers.at("type"), "2");
    EXPECT_EQ(answers.at("rotation"), "2");
    EXPECT_EQ(answers.at("stamp"), "1:1");
}

TEST(RecognitionModelTree, MissingImageTypeFolderGivesMinusOne) {
    ProgramFolder folder({"PluginsConfig/AdvancedPlugin/CaffeType"});
    ASSERT_TRUE(folder.ok());
    const auto answers = folder.RunProbe();
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.at("type"), "-1");
    EXPECT_EQ(answers.at("rotation"), "2");
}

// Without language data the engine is not initialised (and does not fall back to the system's
// data); every read answers false. Without any model every recogniser is neutral.
TEST(RecognitionModelTree, EmptyFolderLeavesEveryRecogniserNeutral) {
    ProgramFolder folder({std::begin(kModelFolders), std::end(kModelFolders)});
    ASSERT_TRUE(folder.ok());
    const auto answers = folder.RunProbe();
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.at("loaded"), "1");
    EXPECT_EQ(answers.at("lines"), "1");  // the engine's failed start-up is not reported on stderr
    EXPECT_EQ(answers.at("ocr"), "0");
    EXPECT_EQ(answers.at("type"), "-1");
    EXPECT_EQ(answers.at("rotation"), "0");
    EXPECT_EQ(answers.at("stamp"), "0:0");
    EXPECT_EQ(answers.at("body"), "0,0,0,0");
}

}  // namespace
