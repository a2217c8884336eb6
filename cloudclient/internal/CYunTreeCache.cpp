/*
 * A single-entry, process-wide cache of one folder's tree answer. All three operations lock the
 * same mutex, so Find never sees a half-written folder id and body pair.
 */
#include "internal/CYunTreeCache.h"

#include <mutex>

namespace vornelyun {
namespace {

struct Cached {
    std::mutex mutex;
    // Separates "nothing kept" from a kept answer whose body is empty.
    bool present = false;
    std::wstring folderId;
    std::string body;
};

Cached& TheCache() {
    static Cached cache;
    return cache;
}

}  // namespace

bool CYunTreeCache::Find(const std::wstring& folderId, std::string& body) {
    Cached& cache = TheCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (!cache.present || cache.folderId != folderId) return false;
    // Copies the body out while the lock is held, so a concurrent Keep or Clear cannot change it
    // mid-copy.
    body = cache.body;
    return true;
}

void CYunTreeCache::Keep(const std::wstring& folderId, const std::string& body) {
    Cached& cache = TheCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.present = true;
    cache.folderId = folderId;
    cache.body = body;
}

void CYunTreeCache::Clear() {
    Cached& cache = TheCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.present = false;
    cache.folderId.clear();
    cache.body.clear();
    // Asks the string to release the memory of a possibly large body; clear alone keeps the
    // capacity.
    cache.body.shrink_to_fit();
}

}  // namespace vornelyun
