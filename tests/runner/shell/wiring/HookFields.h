// The fields of the runner's services and hook records as the wiring guard sees them: where each lies,
// what kind it is and what it holds. AllRecords() is generated from the headers (hook_fields.py).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace hookguard {

// Function pointers, std::functions and object pointers are hooks; numbers, enums and texts are data;
// a record held by value is looked into.
enum class Kind { Hook, Data, Record };

// What a hook holds: enough to tell null, and whether two readings hold the same thing.
struct Holding {
  bool null = true;
  uintptr_t bits = 0;                  // the function or object address, when known
  const std::type_info* type = nullptr;  // a std::function's target type
  bool operator==(const Holding& o) const {
    return null == o.null && bits == o.bits && (type == o.type || (type && o.type && *type == *o.type));
  }
};

struct FieldInfo {
  std::string path;    // g_ShellServices.startUp.frame.doStep
  std::string member;  // FrameHooks::doStep
  std::string where;   // header:line
  Kind kind = Kind::Data;
  size_t offset = 0, size = 0, align = 1;
  Holding holding;
};

struct RecordInfo {
  std::string path;  // g_ShellServices.startUp, or the global's name for a standalone hook
  std::string type;
  std::string where;
  bool standalone = false;  // a global that is itself one hook: no record around it
  size_t size = 0, align = 1;
  std::vector<FieldInfo> fields;
};

// Generated: every record and standalone hook as it is at the moment of the call.
std::vector<RecordInfo> AllRecords();

// The hooks allowed to be empty after the program's wiring (EmptyHooks.cpp).
enum class Until {
  Never,        // stays empty in the running game
  StartUp,      // filled during start-up: checked once the game runs
  BeingFilled,  // work in progress elsewhere: may be filled, empty or gone
};
struct EmptyHook {
  const char* field;  // its path, as FieldInfo::path
  Until until;
  const char* reason;
};
const std::vector<EmptyHook>& EmptyHooks();

template <class T>
struct IsStdFunction : std::false_type {};
template <class S>
struct IsStdFunction<std::function<S>> : std::true_type {};

template <class T>
constexpr bool kIsFunctionPointer = std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>;
template <class T>
constexpr bool kIsHook = std::is_pointer_v<T> || IsStdFunction<T>::value;
template <class T>
constexpr bool kIsData = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string>;

template <class R, class... A>
Holding Hold(const std::function<R(A...)>& f) {
  Holding h;
  h.null = !f;
  if (h.null) return h;
  h.type = &f.target_type();
  if (auto* p = f.template target<R (*)(A...)>()) std::memcpy(&h.bits, p, sizeof *p);
  return h;
}

template <class T>
Holding Hold(T* const& p) {
  static_assert(sizeof p == sizeof(uintptr_t));
  Holding h;
  h.null = p == nullptr;
  std::memcpy(&h.bits, &p, sizeof p);
  return h;
}

template <class Rec>
RecordInfo Record(const char* path, const char* type, const char* where, const Rec&) {
  RecordInfo info;
  info.path = path;
  info.type = type;
  info.where = where;
  info.size = sizeof(Rec);
  info.align = alignof(Rec);
  return info;
}

template <class Rec, class T>
FieldInfo Place(const char* path, const char* member, const char* where, const Rec& r, const T& f) {
  FieldInfo info;
  info.path = path;
  info.member = member;
  info.where = where;
  info.offset = size_t(reinterpret_cast<const char*>(std::addressof(f)) - reinterpret_cast<const char*>(std::addressof(r)));
  info.size = sizeof(T);
  info.align = alignof(T);
  return info;
}

// A field that is not a record. A member of another kind (an array, a class the generator did not
// look into) stops the build here: teach hook_fields.py about it.
template <class Rec, class T>
FieldInfo Leaf(const char* path, const char* member, const char* where, const Rec& r, const T& f) {
  static_assert(kIsHook<T> || kIsData<T>,
                "a record member that is neither a hook (function pointer, std::function, pointer) nor plain data "
                "(number, enum, std::string): see the field named in the line that instantiates this");
  FieldInfo info = Place(path, member, where, r, f);
  if constexpr (kIsHook<T>) {
    info.kind = Kind::Hook;
    info.holding = Hold(f);
  }
  return info;
}

template <class Rec, class T>
FieldInfo Nested(const char* path, const char* member, const char* where, const Rec& r, const T& f) {
  static_assert(std::is_class_v<T> && !IsStdFunction<T>::value && !std::is_same_v<T, std::string>);
  FieldInfo info = Place(path, member, where, r, f);
  info.kind = Kind::Record;
  return info;
}

template <class T>
RecordInfo Standalone(const char* name, const char* where, const T& f) {
  static_assert(kIsHook<T>, "a standalone hook global must be a function pointer or std::function");
  RecordInfo rec;
  rec.path = name;
  rec.where = where;
  rec.standalone = true;
  FieldInfo info;
  info.path = name;
  info.member = name;
  info.where = where;
  info.kind = Kind::Hook;
  info.holding = Hold(f);
  rec.fields.push_back(info);
  return rec;
}

}  // namespace hookguard
