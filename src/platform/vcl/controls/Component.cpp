/*
 * Keeps component ownership, two-way free notification and the class registry keyed by name. Each
 * owner holds its components in unique_ptrs, and InsertComponent and RemoveComponent move
 * components between owners while keeping FOwner in step, reporting each change through the
 * owner's Notification. A destructor first tells every linked component, then destroys its owned
 * components last-first, then leaves its own owner. Component names and registry keys are compared
 * after Key folds them.
 */
#include "platform/vcl/controls/Component.h"

#include <algorithm>
#include <map>

namespace tabrix {

namespace {

// Folds only ASCII a to z to upper case, so "button1" and "BUTTON1" match while every other
// character is compared as it is.
UnicodeString Key(const UnicodeString& name) {
  UnicodeString k = name;
  for (auto& c : k)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return k;
}

// A function-local static is built on first use, so RegisterClass calls made from other files'
// static initialisers find the map ready.
std::map<UnicodeString, TComponentClass>& Registry() {
  static std::map<UnicodeString, TComponentClass> registry;
  return registry;
}

}  // namespace

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  BeginDestroy();
  // Everyone holding a link hears of it first.
  const std::vector<TComponent*> notifies = FFreeNotifies;
  for (TComponent* c : notifies) {
    c->Notification(this, TOperation::opRemove);
    auto& back = c->FFreeNotifies;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
  }
  DestroyComponents();
  // RemoveComponent releases the owner's unique_ptr without deleting, so a component deleted
  // directly is not destroyed a second time. DestroyComponents has already cleared FOwner on
  // components it frees, so they skip this step.
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::BeginDestroy() {
  if (FDestroying) return;
  FDestroying = true;
  // Recurses through the whole ownership tree, so every owned component reports Destroying()
  // before any destructor body runs.
  for (auto& c : FComponents) c->BeginDestroy();
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) return nullptr;
  return FComponents[static_cast<std::size_t>(index)].get();
}

TComponent* TComponent::FindComponent(const UnicodeString& name) const {
  if (name.empty()) return nullptr;
  const UnicodeString key = Key(name);
  for (const auto& c : FComponents)
    if (Key(c->FName) == key) return c.get();
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (!component || component->FOwner == this) return;
  if (component->FOwner) component->FOwner->RemoveComponent(component);
  // Empty names never clash; a duplicate name throws before the component is added to this list.
  if (!component->FName.empty() && FindComponent(component->FName))
    throw EComponentError(u"A component named " + component->FName + u" already exists");
  FComponents.emplace_back(component);
  component->FOwner = this;
  Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  auto it = std::find_if(FComponents.begin(), FComponents.end(), [&](const auto& p) { return p.get() == component; });
  if (it == FComponents.end()) return;
  Notification(component, TOperation::opRemove);
  it->release();  // the caller (or the component's own destructor) owns it now
  FComponents.erase(it);
  component->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    // Taken out of the list first, so the component's destructor finds no owner.
    std::unique_ptr<TComponent> last = std::move(FComponents.back());
    FComponents.pop_back();
    last->FOwner = nullptr;
    Notification(last.get(), TOperation::opRemove);
    last.reset();
  }
}

void TComponent::SetName(const UnicodeString& name) {
  if (name == FName) return;
  // Names are checked only among an owner's components. `other != this` lets a rename that changes
  // only case, such as Edit1 to EDIT1, pass.
  if (FOwner && !name.empty()) {
    TComponent* other = FOwner->FindComponent(name);
    if (other && other != this) throw EComponentError(u"A component named " + name + u" already exists");
  }
  FName = name;
}

// Adds each component to the other's list at most once, so destroying either side notifies the
// other.
void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end())
    FFreeNotifies.push_back(component);
  if (std::find(component->FFreeNotifies.begin(), component->FFreeNotifies.end(), this) ==
      component->FFreeNotifies.end())
    component->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), component), FFreeNotifies.end());
  auto& back = component->FFreeNotifies;
  back.erase(std::remove(back.begin(), back.end(), this), back.end());
}

void TComponent::Notification(TComponent* component, TOperation operation) {}

void RegisterClass(const UnicodeString& name, TComponentFactory create) {
  Registry()[Key(name)] = TComponentClass{name, std::move(create)};
}

void UnRegisterClass(const UnicodeString& name) { Registry().erase(Key(name)); }

const TComponentClass* GetClass(const UnicodeString& name) {
  auto it = Registry().find(Key(name));
  return it == Registry().end() ? nullptr : &it->second;
}

const TComponentClass& FindClass(const UnicodeString& name) {
  if (const TComponentClass* c = GetClass(name)) return *c;
  throw EClassNotFound(u"Class " + name + u" not found");
}

}  // namespace tabrix
