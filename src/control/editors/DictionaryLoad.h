#pragma once
// When the editors' shared spell checker reads its dictionaries: at the
// first checked word (a program that never checks one, such as the
// converter, never pays for them), or from the module's start on a worker
// thread (a program a person types into from the start).

namespace tabrix {

enum class TDictionaryLoad { OnFirstWord, AtStartUp };

}  // namespace tabrix
