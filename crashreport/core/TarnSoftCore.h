#pragma once

// The core library of the host as the crash-report tool sees it: a service that hands out a task
// runner and named tasks. The one task used here, "完整信息收集" (complete information
// collection), gathers diagnostic files beside a crash dump and yields their paths.
//
// The sequence a caller follows: LoadTarnSoftCore(); GetTarnCoreService(); the service's runner
// (prepared by its first call); the task id of the collection; a task object, bound to that
// name and id; Status(0) (negative: do not start); the runner starts it; poll Results() until it
// reports a list; release the runner.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tarnsoft {

// Name of the collection task.
extern const char* const kCompleteInformationTask;

class ICoreTask {
public:
    virtual ~ICoreTask() = default;
    // 0 when the task can run; negative when it cannot (unbound, unknown task).
    virtual int Status(int query) = 0;
    // False while the task is running; then true with the paths of the files it wrote.
    virtual bool Results(std::vector<std::string>& paths) = 0;
};

class ITaskRunner {
public:
    virtual ~ITaskRunner() = default;
    virtual void Prepare() = 0;
    virtual void Start(ICoreTask& task) = 0;
    virtual void Release() = 0;
};

class ITarnCoreService {
public:
    virtual ~ITarnCoreService() = default;
    virtual ITaskRunner* GetTaskRunner() = 0;
    virtual std::string GetTaskId(const std::string& taskName) = 0;
    virtual std::unique_ptr<ICoreTask> CreateTask() = 0;
    virtual bool BindTask(ICoreTask& task, const std::string& taskName, const std::string& taskId) = 0;
};

// What the collection gathers (read from the tool's settings).
struct CollectionSettings {
    std::vector<std::string> logPatterns;  // files or folder/*.ext patterns of the host's logs
    int logMaxAgeDays = 7;                 // only logs changed within this many days
    long logTailBytes = 2 * 1024 * 1024;   // the last bytes of each log are copied
    std::string outputFolder;              // where the files are written (a fresh temp folder)
};

// Initialises the core library; true when the service is available.
bool LoadTarnSoftCore(const CollectionSettings& settings);
// The process-wide service, or null before LoadTarnSoftCore.
ITarnCoreService* GetTarnCoreService();

}  // namespace tarnsoft
