#include "document/EvaluationGuard.h"

#include "platform/vcl/format/Format.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

thread_local int gDepth = 0;
thread_local std::int64_t gSteps = 0;
thread_local std::int64_t gStepLimit = kDefaultEvaluationStepLimit;

}  // namespace

UnicodeString CircularReferenceMessage() {
  return Format(U("Циклическая ссылка: вычисление превысило глубину вложенности %d"), {kMaxEvaluationDepth});
}

UnicodeString EvaluationTooLongMessage() {
  return Format(U("Слишком долгое вычисление: превышено число шагов %d"), {gStepLimit});
}

std::int64_t SetEvaluationStepLimit(std::int64_t limit) {
  const std::int64_t previous = gStepLimit;
  gStepLimit = limit;
  return previous;
}

TEvaluationGuard::TEvaluationGuard() : FOutermost(gDepth == 0) {
  if (FOutermost) gSteps = 0;
  if (gDepth >= kMaxEvaluationDepth) throw ECircularReference(CircularReferenceMessage());
  if (++gSteps > gStepLimit) throw EEvaluationTooLong(EvaluationTooLongMessage());
  ++gDepth;
}

TEvaluationGuard::~TEvaluationGuard() { --gDepth; }

int TEvaluationGuard::Depth() { return gDepth; }

}  // namespace tabrix
