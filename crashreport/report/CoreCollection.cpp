/*
 * Runs the core service's complete-information task and polls it until it yields its result paths
 * or the time limit passes. JoinFileList turns those paths into the '$'-separated list that the
 * report's extra-file field uses.
 */
#include "report/CoreCollection.h"

#include <thread>

namespace crashreport {

std::vector<std::string> CollectCoreInformationFiles(tarnsoft::ITarnCoreService& service,
                                                     std::chrono::milliseconds limit) {
    std::vector<std::string> paths;
    tarnsoft::ITaskRunner* runner = service.GetTaskRunner();
    if (!runner) return paths;
    // The runner is prepared before the task is made and bound, and it is released only after
    // results arrive.
    runner->Prepare();
    const std::string name = tarnsoft::kCompleteInformationTask;
    const std::string id = service.GetTaskId(name);
    std::unique_ptr<tarnsoft::ICoreTask> task = service.CreateTask();
    if (!task) return paths;
    service.BindTask(*task, name, id);
    // A negative status right after binding means the task cannot run, so it is not started.
    if (task->Status(0) < 0) return paths;
    runner->Start(*task);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<std::string> results;
    // Results stays false until the task is done; with the 100 ms poll, a 5-second limit allows
    // about 50 looks.
    while (!task->Results(results)) {
        if (std::chrono::steady_clock::now() >= deadline) return paths;
        std::this_thread::sleep_for(kCollectionPoll);
    }
    paths = results;
    runner->Release();
    return paths;
}

std::string JoinFileList(const std::vector<std::string>& paths) {
    std::string joined;
    for (const auto& path : paths) {
        // The separator goes before every path except the first: {a, b, c} gives "a$b$c", and an
        // empty vector gives "".
        if (!joined.empty()) joined += '$';
        joined += path;
    }
    return joined;
}

}  // namespace crashreport
