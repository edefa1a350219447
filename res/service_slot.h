// A type-erased, shared holder for an object made by a higher layer (a service that the boot
// sequence creates, the current game's record). The record that holds the slot needs no
// knowledge of the type; a reader asks for the type it expects and gets nothing on a mismatch.
#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>

namespace res {

class ServiceSlot {
  public:
    ServiceSlot() = default;

    template <class T>
    void set(std::shared_ptr<T> object) {
        type_ = object ? std::type_index(typeid(T)) : std::type_index(typeid(void));
        object_ = std::move(object);
    }

    // The held object when it was stored as a T; null when empty or of another type.
    template <class T>
    T* get() const {
        return object_ && type_ == std::type_index(typeid(T)) ? static_cast<T*>(object_.get())
                                                              : nullptr;
    }
    template <class T>
    std::shared_ptr<T> share() const {
        return get<T>() ? std::static_pointer_cast<T>(object_) : nullptr;
    }

    bool has() const { return object_ != nullptr; }
    void reset() {
        object_.reset();
        type_ = std::type_index(typeid(void));
    }

  private:
    std::shared_ptr<void> object_;
    std::type_index type_ = std::type_index(typeid(void));
};

}  // namespace res
