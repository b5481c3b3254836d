#include "pdf/PdfStreamSealer.h"

#include <sched.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "pdf/PdfObjects.h"

namespace tabrix {

namespace {

// The processors this process may run on: a process pinned to a few
// cores (taskset, a container's CPU set) gets no more workers than those,
// whatever the machine has.
unsigned UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  return std::thread::hardware_concurrency();
}

// One processor stays for the thread that makes the streams; a few workers
// keep up with it, more would only compete with it on a busy machine.
unsigned DefaultThreads() {
  const unsigned processors = UsableProcessors();
  return processors > 1 ? processors - 1 : 0;
}

}  // namespace

TPdfStreamSealer::TPdfStreamSealer(unsigned threads)
    : FThreadCount(std::min(threads != kDefaultThreads ? threads : DefaultThreads(), kMaxThreads)) {}

TPdfStreamSealer::~TPdfStreamSealer() {
  {
    std::unique_lock<std::mutex> lock(FLock);
    FProgress.wait(lock, [this] { return FQueue.empty() && FBusy == 0; });
    FStopping = true;
  }
  FWorkReady.notify_all();
  for (std::thread& t : FThreads) t.join();
}

void TPdfStreamSealer::StartThreads() {
  // Threads come with the first stream: a document that never seals any
  // costs none.
  if (FStarted) return;
  FStarted = true;
  if (FThreadCount == 0) return;
  FThreads.reserve(FThreadCount);
  try {
    for (unsigned i = 0; i < FThreadCount; ++i) FThreads.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked for (none: the callers seal themselves).
  }
  FThreadCount = static_cast<unsigned>(FThreads.size());
}

void TPdfStreamSealer::Enqueue(TPdfStream* stream, bool bounded) {
  if (!stream) return;
  bool queued = false;
  {
    std::unique_lock<std::mutex> lock(FLock);
    StartThreads();
    if (FThreadCount > 0) {
      if (bounded) FProgress.wait(lock, [this] { return FQueue.size() < kQueuedPerThread * FThreadCount; });
      FQueue.push_back(stream);
      queued = true;
    }
  }
  if (queued) {
    FWorkReady.notify_one();
    return;
  }
  // Without a worker the stream is sealed here, its failure kept for Wait.
  try {
    stream->Seal();
  } catch (...) {
    std::lock_guard<std::mutex> lock(FLock);
    if (!FFailure) FFailure = std::current_exception();
  }
}

void TPdfStreamSealer::SealLater(TPdfStream* stream) { Enqueue(stream, /*bounded=*/true); }

void TPdfStreamSealer::SealAll(const std::vector<TPdfStream*>& streams) {
  for (TPdfStream* s : streams) Enqueue(s, /*bounded=*/false);
  Wait();
}

void TPdfStreamSealer::Wait() {
  std::unique_lock<std::mutex> lock(FLock);
  FProgress.wait(lock, [this] { return FQueue.empty() && FBusy == 0; });
  if (FFailure) std::rethrow_exception(std::exchange(FFailure, nullptr));
}

void TPdfStreamSealer::Work() {
  std::unique_lock<std::mutex> lock(FLock);
  for (;;) {
    FWorkReady.wait(lock, [this] { return FStopping || !FQueue.empty(); });
    if (FQueue.empty()) return;  // stopping, nothing left
    TPdfStream* stream = FQueue.front();
    FQueue.pop_front();
    ++FBusy;
    FProgress.notify_all();  // room in the queue
    lock.unlock();
    std::exception_ptr failure;
    try {
      stream->Seal();
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    --FBusy;
    if (failure && !FFailure) FFailure = failure;
    FProgress.notify_all();
  }
}

}  // namespace tabrix
