#pragma once

#include <cassert>
#include <memory>

namespace engine {

// Base of everything a game may hold a reference to across frames (scene objects and
// components). Each object carries a lifetime token; a Ref to it expires with the token,
// so a removed object reads as gone instead of dangling.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  std::weak_ptr<void> lifetime() const { return token_; }

 private:
  std::shared_ptr<char> token_ = std::make_shared<char>(0);
};

// A weak handle to an Object (or a class derived from it).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : object_(object) {
    if (object) token_ = object->lifetime();
  }
  Ref(T& object) : Ref(&object) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return token_.expired() ? nullptr : object_; }
  T* operator->() const {
    T* object = get();
    assert(object && "dereferencing a removed object");
    return object;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }
  void reset() { *this = Ref(); }

 private:
  T* object_ = nullptr;
  std::weak_ptr<void> token_;
};

}  // namespace engine
