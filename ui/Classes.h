#pragma once
// The object model of our form library: TObject, TComponent (owner, Name, Tag,
// the owned components in creation order), properties that run a setter when
// assigned, and the event types.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TObject;
class TComponent;

// A property: reads through a getter and writes through a setter of its
// owner, so `image->Left = 10;` moves the control and repaints it.
// Pass a property to a variadic function (printf-style) through Get() or a
// cast, never as it is.
template <class Owner, class T>
class Property {
 public:
  using Getter = T (Owner::*)() const;
  using Setter = void (Owner::*)(T);

  Property(Owner* owner, Getter get, Setter set) : owner_(owner), get_(get), set_(set) {}
  Property(const Property&) = delete;

  T Get() const { return (owner_->*get_)(); }
  operator T() const { return Get(); }
  T operator()() const { return Get(); }

  Property& operator=(T value) {
    (owner_->*set_)(std::move(value));
    return *this;
  }
  Property& operator=(const Property& other) { return *this = other.Get(); }
  template <class U>
  Property& operator+=(const U& d) { return *this = T(Get() + d); }
  template <class U>
  Property& operator-=(const U& d) { return *this = T(Get() - d); }

 private:
  Owner* owner_;
  Getter get_;
  Setter set_;
};

// A property that can only be read.
template <class Owner, class T>
class ReadOnlyProperty {
 public:
  using Getter = T (Owner::*)() const;
  ReadOnlyProperty(Owner* owner, Getter get) : owner_(owner), get_(get) {}
  ReadOnlyProperty(const ReadOnlyProperty&) = delete;
  T Get() const { return (owner_->*get_)(); }
  operator T() const { return Get(); }
  T operator()() const { return Get(); }

 private:
  Owner* owner_;
  Getter get_;
};

// An indexed property that can only be read: `Components[i]` (or `Components(i)`).
template <class Owner, class T>
class IndexedReadOnlyProperty {
 public:
  using Getter = T (Owner::*)(int) const;
  IndexedReadOnlyProperty(Owner* owner, Getter get) : owner_(owner), get_(get) {}
  IndexedReadOnlyProperty(const IndexedReadOnlyProperty&) = delete;
  T operator[](int index) const { return (owner_->*get_)(index); }
  T operator()(int index) const { return (owner_->*get_)(index); }

 private:
  Owner* owner_;
  Getter get_;
};

// Declares property `Name` of class `Owner` over GetName/SetName.
#define VEL_PROPERTY(Owner, T, Name) Property<Owner, T> Name{this, &Owner::Get##Name, &Owner::Set##Name}
#define VEL_READONLY_PROPERTY(Owner, T, Name) ReadOnlyProperty<Owner, T> Name{this, &Owner::Get##Name}

template <class O, class T>
bool operator==(const Property<O, T>& a, const T& b) { return a.Get() == b; }
template <class O>
bool operator==(const Property<O, std::wstring>& a, const wchar_t* b) { return a.Get() == b; }

// A window message as the form library hands it to WndProc and Dispatch.
struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

class TObject {
 public:
  virtual ~TObject() = default;
  // The class name as the programs compare it ("TImage", "TLabel", ...).
  virtual const wchar_t* ClassName() const { return L"TObject"; }
};

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const wchar_t* ClassName() const override { return L"TComponent"; }

  std::wstring Name;
  int Tag = 0;

  VEL_READONLY_PROPERTY(TComponent, TComponent*, Owner);
  VEL_READONLY_PROPERTY(TComponent, int, ComponentCount);
  // The owned components in creation order.
  IndexedReadOnlyProperty<TComponent, TComponent*> Components{this, &TComponent::GetComponent};
  TComponent* FindComponent(const std::wstring& name) const;
  int ComponentIndex() const;

  // Runs after the most derived constructor has finished (the library's
  // creation helpers call it; see New below). Forms fire OnCreate here.
  virtual void AfterConstruction() {}
  // Runs when a form table has set the component's row and bindings, so the
  // component can settle (auto-sizing with its final settings).
  virtual void Loaded() {}
  // Runs before any destructor: forms fire OnDestroy here.
  virtual void BeforeDestruction() {}
  // BeforeDestruction, then delete. Owners free what they own this way,
  // last created first.
  void Free();

  // Frees every owned component, last created first.
  void DestroyComponents();

  // While a form table sets a component up, auto-sizing waits for Loaded.
  bool Loading() const { return loading_; }
  void SetLoading(bool loading) { loading_ = loading; }

 protected:
  bool Destroying() const { return destroying_; }
  TComponent* GetOwner() const { return owner_; }
  int GetComponentCount() const { return (int)components_.size(); }
  TComponent* GetComponent(int index) const { return components_.at(index); }

 private:
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  bool destroying_ = false;
  bool loading_ = false;
};

// Creates a component and runs its AfterConstruction, as the platform does
// for every object.
template <class T, class... Args>
T* New(Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  try {
    object->AfterConstruction();
  } catch (...) {
    object->Free();
    throw;
  }
  return object;
}
