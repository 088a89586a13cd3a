#include "analysis/PHPCodeStructure.h"

#include "analysis/PHPTypeReference.h"
#include "util/tavik_functions.h"

#include <atomic>
#include <mutex>
#include <new>
#include <vector>

// Under AddressSanitizer the free blocks are poisoned, so that the sanitizer still reports a
// use of a freed model object (until its block is handed out again).
#if defined(__SANITIZE_ADDRESS__)
#define VINTREL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VINTREL_ASAN 1
#endif
#endif
#ifdef VINTREL_ASAN
#include <sanitizer/asan_interface.h>
#define VINTREL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VINTREL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VINTREL_POISON(p, n) ((void)(p), (void)(n))
#define VINTREL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace vintrel {

namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kMaxPooled = 512;  // larger objects use the global allocator
constexpr std::size_t kChunkSize = 64 * 1024;

struct TFreeBlock {
  TFreeBlock* Next;
};

/// The chunks of every thread, kept for the life of the program.
std::vector<void*>& Chunks() {
  static auto* chunks = new std::vector<void*>();
  return *chunks;
}
std::mutex& ChunksLock() {
  static auto* lock = new std::mutex();
  return *lock;
}

constexpr std::size_t kClasses = kMaxPooled / kGranule + 1;

/// Free lists left by threads that ended (the analysis threads of a snapshot), per size class:
/// a thread whose own list of a class is empty takes one of them before it cuts new blocks, so
/// that a program that starts analysis threads run after run does not grow by their memory.
struct TOrphanLists {
  std::vector<TFreeBlock*> Heads[kClasses];
};
TOrphanLists& Orphans() {
  static auto* orphans = new TOrphanLists();
  return *orphans;
}
std::atomic<bool> gHasOrphans{false};

struct TModelPool {
  TFreeBlock* Free[kClasses] = {};
  char* Next = nullptr;  ///< unused rest of the current chunk
  char* End = nullptr;

  TModelPool() = default;
  TModelPool(const TModelPool&) = delete;
  TModelPool& operator=(const TModelPool&) = delete;
  ~TModelPool() {
    std::lock_guard<std::mutex> guard(ChunksLock());
    for (std::size_t cls = 0; cls < kClasses; ++cls)
      if (Free[cls]) {
        Orphans().Heads[cls].push_back(Free[cls]);
        gHasOrphans.store(true, std::memory_order_relaxed);
      }
  }

  bool AdoptOrphans(std::size_t cls) {
    if (!gHasOrphans.load(std::memory_order_relaxed)) return false;
    std::lock_guard<std::mutex> guard(ChunksLock());
    std::vector<TFreeBlock*>& heads = Orphans().Heads[cls];
    if (heads.empty()) return false;
    Free[cls] = heads.back();
    heads.pop_back();
    return true;
  }

  void* Take(std::size_t size) {
    const std::size_t cls = (size + kGranule - 1) / kGranule;
    const std::size_t bytes = cls * kGranule;
    if (!Free[cls] && static_cast<std::size_t>(End - Next) < bytes) AdoptOrphans(cls);
    if (TFreeBlock* b = Free[cls]) {
      VINTREL_UNPOISON(b, bytes);
      Free[cls] = b->Next;
      return b;
    }
    if (static_cast<std::size_t>(End - Next) < bytes) {
      char* chunk = static_cast<char*>(::operator new(kChunkSize));
      {
        std::lock_guard<std::mutex> guard(ChunksLock());
        Chunks().push_back(chunk);
      }
      VINTREL_POISON(chunk, kChunkSize);
      Next = chunk;
      End = chunk + kChunkSize;
    }
    void* p = Next;
    Next += bytes;
    VINTREL_UNPOISON(p, bytes);
    return p;
  }
  void Give(void* ptr, std::size_t size) {
    const std::size_t cls = (size + kGranule - 1) / kGranule;
    auto* b = static_cast<TFreeBlock*>(ptr);
    b->Next = Free[cls];
    Free[cls] = b;
    VINTREL_POISON(b, cls * kGranule);
  }
};

thread_local TModelPool tModelPool;

}  // namespace

void* TCSObject::operator new(std::size_t size) {
  if (size > 0 && size <= kMaxPooled) return tModelPool.Take(size);
  return ::operator new(size);
}

void TCSObject::operator delete(void* ptr, std::size_t size) noexcept {
  if (!ptr) return;
  if (size > 0 && size <= kMaxPooled) {
    tModelPool.Give(ptr, size);
    return;
  }
  ::operator delete(ptr);
}

void TCSNameContext::AddImport(const std::string& path, const std::string& alias) {
  std::string target = path;
  if (!target.empty() && target[0] == '\\') target.erase(0, 1);
  if (target.empty()) return;
  std::string name = alias;
  if (name.empty()) {
    const std::size_t slash = target.rfind('\\');
    name = slash == std::string::npos ? target : target.substr(slash + 1);
  }
  Imports.emplace_back(tavik_lower(name), std::move(target));
}

std::string TCSNameContext::Resolve(const std::string& name) const {
  if (name.empty() || !IsClassNameReference(name)) return name;
  const std::string globalPrefix = std::string(CSGlobalNameSpace) + "\\";
  // A name of the global namespace gets the global prefix, so that it splits into the
  // namespace "-global-" and the name, as a declared type of the global namespace is stored.
  auto qualified = [&globalPrefix](std::string path) {
    return path.find('\\') == std::string::npos ? globalPrefix + path : path;
  };
  const bool global = NameSpace.empty() || NameSpace == CSGlobalNameSpace;
  auto inCurrent = [&](const std::string& relative) {
    return global ? qualified(relative) : NameSpace + "\\" + relative;
  };
  if (name[0] == '\\') return qualified(name.substr(1));
  const std::size_t slash = name.find('\\');
  const std::string first = tavik_lower(name.substr(0, slash));
  if (slash != std::string::npos && first == "namespace") return inCurrent(name.substr(slash + 1));
  for (const auto& [imported, path] : Imports) {
    if (imported != first) continue;
    return slash == std::string::npos ? qualified(path) : path + name.substr(slash);
  }
  return inCurrent(name);
}

std::string TCSSpace::GetSoucePathByName(const std::string& objectName) const {
  if (FContextImports != static_cast<std::size_t>(UseSourceList.Count()) || FContext.NameSpace != NameSpace) {
    FContext = NameContext();
    FContextImports = static_cast<std::size_t>(UseSourceList.Count());
  }
  return FContext.Resolve(objectName);
}

TCSNameContext TCSSpace::NameContext() const {
  TCSNameContext context;
  context.NameSpace = NameSpace;
  for (const TCSUseSource& use : UseSourceList)
    if (use.Kind.empty()) context.AddImport(use.Path, use.Alias);
  return context;
}

}  // namespace vintrel
