#include "pdf/PdfStreamSealer.h"

#include <algorithm>
#include <utility>

#include "pdf/PdfObjects.h"

namespace tabrix {

TPdfStreamSealer::TPdfStreamSealer(unsigned threads)
    : FThreadCount(std::clamp(threads != 0 ? threads : std::thread::hardware_concurrency(), 1u, kMaxThreads)) {}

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
  if (!FThreads.empty()) return;
  FThreads.reserve(FThreadCount);
  for (unsigned i = 0; i < FThreadCount; ++i) FThreads.emplace_back([this] { Work(); });
}

void TPdfStreamSealer::Enqueue(TPdfStream* stream, bool bounded) {
  if (!stream) return;
  {
    std::unique_lock<std::mutex> lock(FLock);
    StartThreads();
    if (bounded) FProgress.wait(lock, [this] { return FQueue.size() < kQueuedPerThread * FThreadCount; });
    FQueue.push_back(stream);
  }
  FWorkReady.notify_one();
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
