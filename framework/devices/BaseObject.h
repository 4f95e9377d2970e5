// The root of the framework's classes. Objects that must run virtual
// operations before they go away do so in `destroy`, which then deletes the
// object: a C++ destructor cannot dispatch to the derived class.
#pragma once

namespace qv {

class BaseObject {
public:
  BaseObject() = default;
  BaseObject(const BaseObject&) = delete;
  BaseObject& operator=(const BaseObject&) = delete;
  virtual ~BaseObject() = default;

  // Ends the object's life; overrides do their own work first and then call the base.
  virtual void destroy() { delete this; }
};

// Destroys `object` through its virtual `destroy`; none is allowed. Inside a
// member function of a view (or of the application) a plain `destroy(d)` does
// not compile: the class's own `destroy()` hides this function. Write
// `qv::destroy(d)` there, or `d->destroy()` when d cannot be none.
inline void destroy(BaseObject* object) {
  if (object != nullptr) {
    object->destroy();
  }
}

} // namespace qv
