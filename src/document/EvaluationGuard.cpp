#include "document/EvaluationGuard.h"

#include "platform/vcl/Format.h"
#include "platform/win/CodePages.h"

namespace tabrix {
namespace {

thread_local int gDepth = 0;

}  // namespace

UnicodeString CircularReferenceMessage() {
  return Format(U("Циклическая ссылка: вычисление превысило глубину вложенности %d"), {kMaxEvaluationDepth});
}

TEvaluationGuard::TEvaluationGuard() : FOutermost(gDepth == 0) {
  if (gDepth >= kMaxEvaluationDepth) throw ECircularReference(CircularReferenceMessage());
  ++gDepth;
}

TEvaluationGuard::~TEvaluationGuard() { --gDepth; }

int TEvaluationGuard::Depth() { return gDepth; }

}  // namespace tabrix
