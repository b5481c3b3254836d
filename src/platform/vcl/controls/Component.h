#pragma once
// TComponent: ownership and free notification of the class library, and the
// class registry by name.
//
// Ownership: a component made with an owner is owned by it: the owner holds
// it (a unique_ptr) and destroys its components, last made first, when it is
// destroyed itself. Deleting a component directly is allowed too: it leaves
// its owner's list first. Links to other components are plain pointers; a
// component that keeps one asks for FreeNotification and clears the link in
// Notification(opRemove), called before the other is destroyed.
//
// The registry makes components from a class name (GetClass/FindClass) for
// the classes registered with RegisterClass only: an explicit list, so that
// nothing else can be made from a name read from a document.

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/SysTypes.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Persistent.h"

namespace tabrix {

TABRIX_DECLARE_EXCEPTION(EComponentError, Exception);
TABRIX_DECLARE_EXCEPTION(EClassNotFound, Exception);

enum class TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // The class library's class name ("TComponent", "TForm", ...).
  virtual UnicodeString ClassName() const { return u"TComponent"; }

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const;
  // Case-insensitive; null when none of the owned components has the name.
  TComponent* FindComponent(const UnicodeString& name) const;
  // Takes `component` from its owner (if any) into this one.
  void InsertComponent(TComponent* component);
  // Gives `component` up without destroying it (the caller owns it then).
  void RemoveComponent(TComponent* component);
  // Destroys every owned component, last first.
  void DestroyComponents();

  const UnicodeString& Name() const { return FName; }
  // A name must be empty or unique among its owner's components
  // (EComponentError "A component named %s already exists").
  void SetName(const UnicodeString& name);
  int Tag = 0;

  // `component` is told (Notification(this, opRemove)) before this one is
  // destroyed; the link goes both ways.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);
  bool Destroying() const { return FDestroying; }

 protected:
  // Told of components inserted into or removed from the owner, and of
  // free notifications.
  virtual void Notification(TComponent* component, TOperation operation);
  // Marks this component and its owned ones as being destroyed (called
  // first thing by destructors of classes that must know it early).
  void BeginDestroy();

 private:
  TComponent* FOwner = nullptr;
  std::vector<std::unique_ptr<TComponent>> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  UnicodeString FName;
  bool FDestroying = false;
};

// The registry of classes that may be made by name.
using TComponentFactory = std::function<TComponent*(TComponent* owner)>;
struct TComponentClass {
  UnicodeString Name;
  TComponentFactory Create;
};
// Registers (or replaces) a class by its name.
void RegisterClass(const UnicodeString& name, TComponentFactory create);
void UnRegisterClass(const UnicodeString& name);
// Case-insensitive; null when the name is not registered.
const TComponentClass* GetClass(const UnicodeString& name);
// As GetClass, but raises EClassNotFound "Class %s not found".
const TComponentClass& FindClass(const UnicodeString& name);

}  // namespace tabrix
