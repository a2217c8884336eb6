/*
 * Implements the core service in process. LoadTarnSoftCore installs a CoreService holding a copy
 * of the settings, which hands out one TaskRunner and new CollectionTask objects. BindTask accepts
 * only the collection's name and id. The runner's Start runs the task, whose thread calls
 * WriteSystemReport and publishes the paths through a State shared with the task; Results reads
 * them once done is set.
 */
#include "core/TarnSoftCore.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "core/SystemReport.h"

namespace tarnsoft {

const char* const kCompleteInformationTask = "完整信息收集";

namespace {

constexpr const char* kCompleteInformationTaskId = "core.collect.complete";

// The collection runs on its own thread. Its state is shared with that thread, so a caller that
// gives up waiting may drop the task: the thread finishes on its own and nothing dangles.
class CollectionTask final : public ICoreTask {
public:
    explicit CollectionTask(const CollectionSettings& settings) : state_(std::make_shared<State>()) {
        state_->settings = settings;
    }
    // A thread still joinable at destruction would terminate the program, so it is joined when
    // finished and otherwise detached. The thread's own copy of state_ keeps State alive.
    ~CollectionTask() override {
        if (!worker_.joinable()) return;
        if (state_->done)
            worker_.join();
        else
            worker_.detach();
    }

    void Bind(bool known) { bound_ = known; }

    // The query is ignored; the result is 0 only after BindTask accepted the name and id.
    int Status(int) override { return bound_ ? 0 : -1; }

    bool Results(std::vector<std::string>& paths) override {
        // results is stored before done is set, both under the mutex, so once done reads true the
        // lock sees the full list.
        if (!state_->done) return false;
        std::lock_guard<std::mutex> lock(state_->mutex);
        paths = state_->results;
        return true;
    }

    void Run() {
        // A task starts only once. Run does not check the binding, which Status reports to the
        // caller.
        if (worker_.joinable()) return;
        worker_ = std::thread([state = state_] {
            std::vector<std::string> written;
            try {
                written = WriteSystemReport(state->settings);
            } catch (...) {
                // A collection that fails yields what it has: nothing.
            }
            std::lock_guard<std::mutex> lock(state->mutex);
            state->results = std::move(written);
            state->done = true;
        });
    }

private:
    struct State {
        CollectionSettings settings;
        std::atomic<bool> done{false};
        std::mutex mutex;
        std::vector<std::string> results;
    };
    std::shared_ptr<State> state_;
    bool bound_ = false;
    std::thread worker_;
};

class TaskRunner final : public ITaskRunner {
public:
    void Prepare() override {}
    void Start(ICoreTask& task) override {
        if (auto* collection = dynamic_cast<CollectionTask*>(&task)) collection->Run();
    }
    void Release() override {}
};

class CoreService final : public ITarnCoreService {
public:
    explicit CoreService(const CollectionSettings& settings) : settings_(settings) {}
    ITaskRunner* GetTaskRunner() override { return &runner_; }
    std::string GetTaskId(const std::string& taskName) override {
        // An unknown name gives an empty id, which BindTask never accepts.
        return taskName == kCompleteInformationTask ? kCompleteInformationTaskId : std::string();
    }
    std::unique_ptr<ICoreTask> CreateTask() override { return std::make_unique<CollectionTask>(settings_); }
    bool BindTask(ICoreTask& task, const std::string& taskName, const std::string& taskId) override {
        auto* collection = dynamic_cast<CollectionTask*>(&task);
        const bool known =
            collection && taskName == kCompleteInformationTask && taskId == kCompleteInformationTaskId;
        // Bind also runs when refused, so binding an already bound task to wrong names unbinds it.
        if (collection) collection->Bind(known);
        return known;
    }

private:
    CollectionSettings settings_;
    TaskRunner runner_;
};

// A new LoadTarnSoftCore replaces the service and destroys its runner, so a runner pointer from
// the old service must not be used afterwards.
std::unique_ptr<CoreService>& Service() {
    static std::unique_ptr<CoreService> service;
    return service;
}

}  // namespace

bool LoadTarnSoftCore(const CollectionSettings& settings) {
    Service() = std::make_unique<CoreService>(settings);
    return true;
}

ITarnCoreService* GetTarnCoreService() { return Service().get(); }

}  // namespace tarnsoft
